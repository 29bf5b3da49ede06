// vesk-render's files compared byte for byte with those of the last release, through a fingerprint
// of each: work on speed or structure must leave every output bit as it was. The cases cover both
// engines in every direction with pitch sweeps, band, colour and harmony, every latency mode, several
// block sizes, rates and channel counts, and fast hits that steal event slots whose rendering is
// unfinished. With VESK_RELEASE_RENDERER set to a release's vesk-render, its files are rendered too,
// compared byte for byte and their fingerprints printed (to renew the list after an intended change of the
// sound). scripts/compare-renders.sh runs a larger matrix against any other build.
#include "support/DrumLoop.h"
#include "tools/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace RenderTestSupport;

namespace
{
struct ReleaseCase
{
    bool fastHits; // a snare every 90 ms rather than a rock beat
    double rate;
    int channels;
    const char* block;
    const char* latency;
    std::vector<const char*> settings;
    const char* fingerprint; // of the release's file
};

const ReleaseCase releaseCases[] = {
    { false, 48000.0, 2, "64", "high",
      { "rsMode=Spectral", "rsDirection=Both", "rsLength=1400", "rsHarmony=Octave Stack", "rsPitch=24", "rsColor=0.5" }, "30837a934b1f57d8" },
    { false, 44100.0, 1, "512", "low", { "rsMode=Reverb", "rsDirection=Both", "rsPitch=-12", "rsColor=0.4", "rsLoHz=150", "rsHiHz=8000" }, "94496cd099756eae" },
    { false, 96000.0, 2, "4096", "medium", { "rsMode=Spectral", "rsDirection=After", "rsPitch=-7", "rsHarmony=Minor", "rsLength=900" }, "3363e4fc90a3c590" },
    { true, 48000.0, 2, "1", "low", { "minInterval=20", "rsMode=Reverb", "rsDirection=Before", "rsPitch=12", "rsLength=1400" }, "9068a3019f597ac6" },
    { true, 48000.0, 2, "128", "high", { "minInterval=20", "rsMode=Spectral", "rsDirection=Both", "rsLength=1400", "rsHarmony=Power", "rsPitch=12" }, "44c0cb852d5b784d" },
};

juce::AudioBuffer<float> inputFor (const ReleaseCase& c)
{
    auto audio = c.fastHits ? DrumLoop::fastSnares (c.rate, 24).audio : DrumLoop::rockPattern (c.rate, 2.5, 120.0).audio;
    audio.setSize (c.channels, audio.getNumSamples(), true);
    return audio;
}

juce::StringArray argumentsFor (const ReleaseCase& c, const juce::File& input, const juce::File& output)
{
    juce::StringArray arguments { input.getFullPathName(), output.getFullPathName(), "--block", c.block, "--latency", c.latency,
                                  "--seed", "7", "--bits", "32f", "--quiet", "--set", "rsEnable=on", "--set", "rsMix=1" };
    for (const auto* setting : c.settings)
        arguments.addArray ({ "--set", setting });
    return arguments;
}

/** The file's bytes hashed with 64-bit FNV-1a: a stable fingerprint to compare files by. */
juce::String fingerprintOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    juce::uint64 hash = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        hash = (hash ^ static_cast<juce::uint8> (bytes[i])) * 0x100000001b3ULL;
    return juce::String::toHexString ((juce::int64) hash);
}
} // namespace

TEST (ReleaseRender, EveryFileIsTheLastReleasesByteForByte)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";

    const char* releaseRenderer = std::getenv ("VESK_RELEASE_RENDERER");
    ScratchFolder scratch;
    for (size_t i = 0; i < std::size (releaseCases); ++i)
    {
        const auto& c = releaseCases[i];
        SCOPED_TRACE (::testing::Message() << "case " << i);
        const auto input = scratch.file ("input-" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeAudio (input, inputFor (c), c.rate));

        const auto output = scratch.file ("output-" + juce::String (i) + ".wav");
        const auto result = runVeskRender (argumentsFor (c, input, output), scratch.folder());
        ASSERT_EQ (result.exitCode, 0) << result.err;

        if (releaseRenderer != nullptr)
        {
            const auto released = scratch.file ("release-" + juce::String (i) + ".wav");
            juce::ChildProcess process;
            auto arguments = argumentsFor (c, input, released);
            arguments.insert (0, releaseRenderer);
            ASSERT_TRUE (process.start (arguments));
            process.waitForProcessToFinish (60000);
            ASSERT_EQ (process.getExitCode(), 0u);
            juce::MemoryBlock ours, theirs;
            ASSERT_TRUE (output.loadFileAsData (ours) && released.loadFileAsData (theirs));
            EXPECT_TRUE (ours == theirs) << "differs from " << releaseRenderer << "'s file";
            std::printf ("case %zu: release file %s\n", i, fingerprintOf (released).toRawUTF8());
        }
        EXPECT_EQ (fingerprintOf (output), juce::String (c.fingerprint));
    }
}
