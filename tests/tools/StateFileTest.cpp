/*
 * Checks how StateFile judges a block of bytes as a Vesk state and how it loads one from a path.
 * Every check in StateFile::problemWith reads the envelope first (the "VC2!" magic, then a stored
 * length, then the text), then whether the text is well-formed XML, then whether the root is
 * <VeskState> or <Parameters>. A block passes only when problemWith returns an empty string.
 * StateFile::load adds checks on the path itself (missing, directory, empty) and caps how much it
 * reads, so a pipe or an endless device stops at 64 MB.
 */
#include "PluginProcessor.h"
#include "support/Deadline.h"
#include "tools/RenderTestSupport.h"
#include "vesk-render/StateFile.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace
{
/** A state envelope: four magic bytes, a little-endian length, the text and a terminator. */
juce::MemoryBlock envelope (const char* magic, juce::uint32 storedLength, const juce::String& text)
{
    // JUCE's writeInt stores little-endian, and `<<` writes the text's UTF-8 bytes with no
    // terminator, so the explicit writeByte (0) below is the only terminator.
    juce::MemoryOutputStream stream;
    stream.write (magic, 4);
    // The length is stored apart from the text, so cases can lie about it: 0xffffffff cast to int
    // is -1, which is the "negative length" case.
    stream.writeInt ((int) storedLength);
    stream << text;
    stream.writeByte (0);
    return stream.getMemoryBlock();
}

// The honest envelope: the stored length is the text's UTF-8 byte count, not its character count.
juce::MemoryBlock envelope (const juce::String& text) { return envelope ("VC2!", (juce::uint32) text.getNumBytesAsUTF8(), text); }
} // namespace

TEST (StateFile, EnvelopeAndRootAreChecked)
{
    struct Case
    {
        const char* description;
        juce::MemoryBlock block;
        const char* expectedProblem; // empty: a Vesk state
    };
    const juce::String parametersXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                       "<Parameters><PARAM id=\"rsMix\" value=\"0.25\"/></Parameters>";
    const Case cases[] = {
        { "empty", {}, "too short" },
        { "header only", juce::MemoryBlock ("VC2!\x05\0\0\0", 8), "too short" },
        { "other magic", envelope ("VC3!", 13, "<Parameters/>"), "no \"VC2!\" header" },
        { "a WAV file", juce::MemoryBlock ("RIFF\x24\0\0\0WAVEfmt ", 16), "no \"VC2!\" header" },
        { "zero length", envelope ("VC2!", 0, "<Parameters/>"), "its header gives no length" },
        { "negative length", envelope ("VC2!", 0xffffffffu, "<Parameters/>"), "its header gives no length" },
        { "not XML", envelope ("this is not xml <<"), "no well-formed XML inside" },
        { "unclosed XML", envelope ("<VeskState><Parameters>"), "no well-formed XML inside" },
        { "cut short inside the root's start tag", envelope ("<VeskState><Parameters/></VeskState"), "no well-formed XML inside" },
        { "text that is not UTF-8", juce::MemoryBlock ("VC2!\x0f\0\0\0<Parameters/>\xf5\xf5", 23), "no well-formed XML inside" },
        { "foreign root", envelope ("<PluginState><Parameters/></PluginState>"),
          "its root element is <PluginState>, not <VeskState> or <Parameters>" },
        { "bare parameters", envelope (parametersXml), "" },
        { "full state", envelope ("<VeskState><Parameters/><CustomCurves rsPoints=\"0,0;1,1\" vsPoints=\"\"/></VeskState>"), "" },
    };
    for (const auto& c : cases)
    {
        // problemWith returns an empty string for an accepted block; otherwise it returns a
        // sentence that should contain the expected phrase.
        const auto problem = StateFile::problemWith (c.block);
        if (juce::String (c.expectedProblem).isEmpty())
            EXPECT_EQ (problem, "") << c.description;
        else
            EXPECT_TRUE (problem.contains (c.expectedProblem)) << c.description << " gave: " << problem;
    }
}

TEST (StateFile, TheProcessorsOwnStateIsAccepted)
{
    VeskAudioProcessor processor;
    juce::MemoryBlock block;
    // The checker must accept exactly what the processor itself writes, or a saved session could
    // never be rendered.
    processor.getStateInformation (block);
    EXPECT_EQ (StateFile::problemWith (block), "");
}

TEST (StateFile, LoadNamesMissingAndUnfitFiles)
{
    RenderTestSupport::ScratchFolder scratch;
    VeskAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    scratch.file ("good.vstate").replaceWithData (saved.getData(), saved.getSize());
    // A zero-byte file, which load must report as not a state rather than as missing.
    scratch.file ("empty.vstate").create();

    juce::MemoryBlock block;
    EXPECT_EQ (StateFile::load (scratch.file ("good.vstate"), block), "");
    // On success the block holds the file's bytes unchanged.
    EXPECT_EQ (block, saved);
    EXPECT_EQ (StateFile::load (scratch.file ("missing.vstate"), block), "no such file");
    EXPECT_EQ (StateFile::load (scratch.folder(), block), "is a directory, not a file");
    EXPECT_TRUE (StateFile::load (scratch.file ("empty.vstate"), block).contains ("not a Vesk state"));
}

TEST (StateFile, StreamsAreReadUpToTheLargestStateAndRefusedPastIt)
{
    VeskAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // What a shell's `--state <(cat saved.vstate)` names: a pipe another program writes into.
    const auto readFromPipe = [] (const juce::MemoryBlock& bytes, juce::MemoryBlock& block)
    {
        // The writer runs on its own thread because a pipe holds only a limited buffer: written
        // from this thread before load reads, a large block would block forever.
        int ends[2];
        if (::pipe (ends) != 0)
            return juce::String ("no pipe");
        std::thread writer ([&bytes, in = ends[1]]
                            {
                                for (size_t done = 0; done < bytes.getSize();)
                                {
                                    // write may take fewer bytes than asked, so the loop resumes
                                    // at `done`; on an error it stops and closes the write end,
                                    // which load sees as end of file.
                                    const auto written = ::write (in, static_cast<const char*> (bytes.getData()) + done, bytes.getSize() - done);
                                    if (written <= 0)
                                        break;
                                    done += (size_t) written;
                                }
                                ::close (in);
                            });
        // /dev/fd/N names the read end as a path, so load meets a stream whose size is not known
        // in advance and must count as it reads.
        const auto problem = StateFile::load (juce::File ("/dev/fd/" + juce::String (ends[0])), block);
        writer.join();
        ::close (ends[0]);
        return problem;
    };

    juce::MemoryBlock block;
    EXPECT_EQ (readFromPipe (saved, block), "");
    EXPECT_EQ (block, saved);

    // One byte past the largest state, which the reader stops at.
    juce::MemoryBlock endless (64 * 1024 * 1024 + 1, true);
    EXPECT_EQ (readFromPipe (endless, block), "too large to be a Vesk state (more than 64 MB)");
    // /dev/zero never ends, so only a reader that stops at the cap returns; the deadline turns a
    // reader without the cap into a failure instead of a hung suite.
    runWithDeadline ("Reading /dev/zero as a state", 20,
                     [&] { EXPECT_EQ (StateFile::load (juce::File ("/dev/zero"), block), "too large to be a Vesk state (more than 64 MB)"); });
}
