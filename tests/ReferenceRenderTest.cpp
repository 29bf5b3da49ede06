#include "support/DrumLoop.h"
#include "support/ProcessorHarness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

/* Whole-processor renders of fixed, seeded settings on a real drum excerpt, compared with renders
   stored in tests/data. They pin down what the user hears through every engine path (detector, both
   swell engines in both directions with pitch sweep, harmony, colour and band target, the Volume Shape
   in full-band and band mode), so that work on speed cannot change the sound by more than float
   rounding. After an intended change of the sound, rewrite the files with
   VESK_WRITE_REFERENCE_RENDERS=1 build/tests/VeskTests --gtest_filter='ReferenceRender*'. */

namespace
{
constexpr double referenceRate = 22050.0;
constexpr int referenceBlock = 192; // not a power of two, so events and voices start mid-block
constexpr double excerptSeconds = 1.25;
constexpr float tolerance = 1.0e-6f; // -120 dB of full scale: float rounding, nothing audible

using Settings = std::vector<std::pair<const char*, float>>;

/** Settings for the first half of the excerpt, then changes that take effect from its middle on. */
struct ReferenceCase
{
    const char* file;
    Settings settings;
    Settings laterChanges;
};

const ReferenceCase referenceCases[] = {
    { "reference-spectral.wav",
      {
          { "latencyMode", 0.0f }, { "threshold", -30.0f }, { "sensitivity", 0.6f },  { "minInterval", 60.0f }, { "knee", 0.4f },
          { "loHz", 40.0f },       { "hiHz", 9000.0f },     { "probability", 0.85f }, { "mutation", 0.4f },     { "dynamics", 0.6f },
          { "rsMode", 1.0f },      { "rsDirection", 2.0f }, { "rsLength", 400.0f },   { "rsPitch", 12.0f },     { "rsHarmony", 4.0f },
          { "rsColor", 0.45f },    { "rsLoHz", 120.0f },    { "rsHiHz", 7000.0f },    { "rsMix", 0.8f },        { "rsPreset", 1.0f },
          { "vsPreset", 1.0f },    { "vsLength", 300.0f },  { "vsIntensity", 0.8f },  { "vsMix", 0.9f },        { "vsLoHz", 60.0f },
          { "vsHiHz", 3000.0f },
      },
      // No sweep, a chord below the sound, no colour.
      { { "rsPitch", 0.0f }, { "rsHarmony", 2.0f }, { "rsColor", 0.0f } } },
    { "reference-reverb.wav",
      {
          { "latencyMode", 0.0f },
          { "threshold", -28.0f },
          { "mutation", 0.3f },
          { "dynamics", 0.4f },
          { "rsMode", 0.0f },
          { "rsDirection", 2.0f },
          { "rsLength", 350.0f },
          { "rsReverb", 0.7f },
          { "rsPitch", -7.0f },
          { "rsColor", 0.3f },
          { "rsMix", 0.7f },
          { "rsPreset", 3.0f },
          { "vsPreset", 4.0f },
          { "vsLength", 250.0f },
          { "vsMix", 0.6f },
      },
      // Reads the reverb without a sweep; both modules switch to a target band.
      { { "rsPitch", 0.0f }, { "rsLoHz", 300.0f }, { "rsHiHz", 12000.0f }, { "vsLoHz", 100.0f } } },
};

juce::File referenceFile (const char* name) { return juce::File (VESK_TEST_DATA_DIR).getChildFile (name); }

/** Renders the case through the processor; returns the output and how much the modules did. */
struct Render
{
    juce::AudioBuffer<float> audio;
    int eventsBuilt = 0;
    int voicesStarted = 0;
};

Render renderCase (const ReferenceCase& c)
{
    ProcessorHarness h (referenceRate, 2, referenceBlock);
    for (const auto& [id, value] : c.settings)
        h.set (id, value);
    h.prepare();

    const auto input = DrumLoop::rockPattern (referenceRate, excerptSeconds, 120.0).channels();
    const size_t middle = (size_t) (input[0].size() / 2 / referenceBlock * referenceBlock);
    std::vector<std::vector<float>> firstHalf, secondHalf;
    for (const auto& channel : input)
    {
        firstHalf.emplace_back (channel.begin(), channel.begin() + (std::ptrdiff_t) middle);
        secondHalf.emplace_back (channel.begin() + (std::ptrdiff_t) middle, channel.end());
    }

    const auto before = h.render (firstHalf);
    for (const auto& [id, value] : c.laterChanges)
        h.set (id, value);
    const auto after = h.render (secondHalf);

    Render result;
    result.audio.setSize (2, (int) input[0].size());
    for (int ch = 0; ch < 2; ++ch)
    {
        result.audio.copyFrom (ch, 0, before[(size_t) ch].data(), (int) before[(size_t) ch].size());
        result.audio.copyFrom (ch, (int) middle, after[(size_t) ch].data(), (int) after[(size_t) ch].size());
    }
    result.eventsBuilt = h.processor.telemetry().swellEventsBuilt.load();
    result.voicesStarted = h.processor.telemetry().shapeVoicesStarted.load();
    return result;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), referenceRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
} // namespace

TEST (ReferenceRender, MatchesTheStoredRenders)
{
    if (! DrumLoop::isAvailable())
        GTEST_SKIP() << "drum kit not installed";

    const bool rewrite = std::getenv ("VESK_WRITE_REFERENCE_RENDERS") != nullptr;
    for (const auto& c : referenceCases)
    {
        const auto render = renderCase (c);
        // A reference in which the modules did nothing would pin down nothing.
        EXPECT_GE (render.eventsBuilt, 6) << c.file;
        EXPECT_GE (render.voicesStarted, 3) << c.file;

        const auto file = referenceFile (c.file);
        if (rewrite)
        {
            ASSERT_TRUE (writeWav (file, render.audio)) << file.getFullPathName();
            continue;
        }

        const auto reference = readWav (file);
        ASSERT_EQ (reference.getNumChannels(), render.audio.getNumChannels()) << file.getFullPathName();
        ASSERT_EQ (reference.getNumSamples(), render.audio.getNumSamples()) << file.getFullPathName();

        float worst = 0.0f;
        int worstChannel = 0, worstSample = 0;
        for (int ch = 0; ch < reference.getNumChannels(); ++ch)
            for (int i = 0; i < reference.getNumSamples(); ++i)
            {
                const float difference = std::abs (render.audio.getSample (ch, i) - reference.getSample (ch, i));
                const float measured = std::isnan (difference) ? std::numeric_limits<float>::infinity() : difference;
                if (measured > worst)
                {
                    worst = measured;
                    worstChannel = ch;
                    worstSample = i;
                }
            }
        EXPECT_LT (worst, tolerance) << c.file << ": channel " << worstChannel << ", sample " << worstSample << " renders "
                                     << render.audio.getSample (worstChannel, worstSample) << ", stored "
                                     << reference.getSample (worstChannel, worstSample);
    }
    if (rewrite)
        GTEST_SKIP() << "reference renders rewritten";
}
