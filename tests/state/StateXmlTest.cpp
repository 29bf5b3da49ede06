#include "state/StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Hosts hand back the bytes JUCE's own writer gave, and older releases read what this one writes: the
// envelope must stay JUCE's, byte for byte.
TEST (StateXml, WritesTheEnvelopeAsJucesProcessorsDo)
{
    const char* const documents[] = {
        "<VeskState version=\"2\"><Parameters><PARAM id=\"threshold\" value=\"-24.0\"/></Parameters>"
        "<CustomCurves rsPoints=\"\" vsPoints=\"0.0000,0.5000;1.0000,0.5000\"/></VeskState>",
        "<Parameters note=\"caf\xc3\xa9 \xf0\x9f\x8e\xb5 &amp; &lt;tag&gt;\"/>",
        "<Empty/>",
    };
    for (const auto* document : documents)
    {
        const auto xml = juce::parseXML (juce::String::fromUTF8 (document));
        ASSERT_NE (xml, nullptr) << document;
        juce::MemoryBlock ours ("stale", 5), juces;
        writeStateXml (*xml, ours);
        juce::AudioProcessor::copyXmlToBinary (*xml, juces);
        EXPECT_EQ (ours, juces) << document;

        const auto readBack = readStateXml (ours.getData(), (int) ours.getSize());
        ASSERT_NE (readBack, nullptr) << document;
        EXPECT_TRUE (readBack->isEquivalentTo (xml.get(), false)) << document;
    }
}
