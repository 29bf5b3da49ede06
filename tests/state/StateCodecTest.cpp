/*
 * Checks StateCodec from both ends. parameterTree builds a tree shaped as the parameter state's
 * copyState gives it. StateCodec::encode turns that tree and two curve lists into a block, and
 * decodeBlock or decodeXml read a block back into a DecodedState; each test compares its holds,
 * formatVersion, parameterTrees and curves. decodeXml passes hand-written XML through
 * writeStateXml first, so the text reaches decode in the same envelope that encode writes. Session
 * files in the test data folder hold states saved before the root named a version.
 */
#include "dsp/ParameterOrder.h"
#include "state/ParameterStore.h"
#include "state/StateCodec.h"
#include "state/StateXml.h"
#include "state/VeskStateKeys.h"
#include "support/StateSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = CurvePoint;
using Holds = StateCodec::DecodedState::Holds;
namespace Keys = VeskStateKeys;

/** A parameter tree as the parameter state's copyState gives it: one entry per parameter, in host order. */
juce::ValueTree parameterTree (const std::map<std::string, float>& values)
{
    juce::ValueTree tree (Keys::kApvts);
    // values.at throws std::out_of_range for any declared id the map lacks, so every map passed in
    // must name each parameter in allParameters; extra keys are ignored.
    for (const auto& declaration : allParameters)
        tree.appendChild (juce::ValueTree (Keys::kParameterEntry, { { Keys::kParameterId, declaration.id() },
                                                                    { Keys::kParameterValue, values.at (declaration.id()) } }),
                          nullptr);
    return tree;
}

float valueIn (const juce::ValueTree& tree, const char* id)
{
    // The property is a juce::var read as a double and narrowed to float; a double that came from
    // a float narrows back to that float exactly, which lets the tests compare with EXPECT_EQ.
    return (float) (double) tree.getChildWithProperty (Keys::kParameterId, id).getProperty (Keys::kParameterValue);
}

StateCodec::DecodedState decodeBlock (const juce::MemoryBlock& block) { return StateCodec::decode (block.getData(), (int) block.getSize()); }

StateCodec::DecodedState decodeXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    // parseXML gives null for text that is not well-formed XML, and the result is dereferenced
    // unchecked, so every caller passes well-formed XML.
    writeStateXml (*juce::parseXML (xml), block);
    return decodeBlock (block);
}

// Every coordinate holds four decimals exactly, so the curves come back bit for bit.
const CurvePoints unsortedSwell { P (0, 0), P (0.75f, 0.0625f), P (0.25f, 0.9375f), P (1, 1) };
const CurvePoints shape { P (0, 0.5f), P (0.125f, 0), P (1, 0.5f) };

// VESK_TEST_DATA_DIR comes from the build; the migration test reads each *.state file directly
// inside this folder.
const juce::File sessionsDir = juce::File (VESK_TEST_DATA_DIR).getChildFile ("sessions");
} // namespace

TEST (StateCodec, EncodeThenDecodeGivesBackEveryValueAndBothCurves)
{
    const auto& values = nonDefaultParameterValues();
    // Three curve cases: both lists drawn, an empty swell list beside a shape, and both empty. The
    // swell list is out of x order (0.75 before 0.25), and comparing it with == shows the codec
    // keeps points in the order given rather than sorting them. Even the all-empty case must
    // decode with curves present.
    for (const auto& curves : { CurveState::Lists { unsortedSwell, shape }, CurveState::Lists { {}, shape }, CurveState::Lists {} })
    {
        const auto decoded = decodeBlock (StateCodec::encode (parameterTree (values), curves));

        EXPECT_EQ (decoded.holds, Holds::wholeState);
        EXPECT_EQ (decoded.formatVersion, StateCodec::currentFormatVersion);
        ASSERT_EQ (decoded.parameterTrees.size(), 1u);
        const auto& tree = decoded.parameterTrees.front();
        // An equal child count shows encode neither drops nor adds entries; the loop below then
        // finds each id with its value.
        EXPECT_EQ (tree.getNumChildren(), (int) allParameters.size());
        for (const auto& declaration : allParameters)
            EXPECT_EQ (valueIn (tree, declaration.id()), values.at (declaration.id())) << declaration.id();
        ASSERT_TRUE (decoded.curves.has_value());
        EXPECT_EQ (decoded.curves->swell, curves.swell);
        EXPECT_EQ (decoded.curves->shape, curves.shape);
    }
}

TEST (StateCodec, TheRootNamesTheFormatVersion)
{
    const auto block = StateCodec::encode (parameterTree (nonDefaultParameterValues()), { unsortedSwell, shape });
    const auto xml = readStateXml (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VeskState"));
    // The attribute is compared as the text "2", and the next check pins currentFormatVersion to
    // the same number, so raising the format version fails this test until both are changed
    // together.
    EXPECT_EQ (xml->getStringAttribute ("version"), "2");
    EXPECT_EQ (StateCodec::currentFormatVersion, 2);
}

TEST (StateCodec, NonFiniteParametersAreWrittenAsTheirDefaults)
{
    auto values = nonDefaultParameterValues();
    // Each non-finite kind is used: NaN on three parameters and one infinity of each sign.
    values["threshold"] = std::numeric_limits<float>::quiet_NaN();
    values["outputGain"] = std::numeric_limits<float>::infinity();
    values["rsHarmony"] = -std::numeric_limits<float>::infinity();
    values["rsEnable"] = std::numeric_limits<float>::quiet_NaN();
    values["rsReverb"] = std::numeric_limits<float>::quiet_NaN();
    const auto decoded = decodeBlock (StateCodec::encode (parameterTree (values), {}));

    ASSERT_EQ (decoded.parameterTrees.size(), 1u);
    const auto& tree = decoded.parameterTrees.front();
    EXPECT_EQ (valueIn (tree, "threshold"), -24.0f);
    EXPECT_EQ (valueIn (tree, "outputGain"), 0.0f);
    // Negative infinity also comes out as the parameter's default, not as an extreme value.
    EXPECT_EQ (valueIn (tree, "rsHarmony"), 0.0f);
    EXPECT_EQ (valueIn (tree, "rsEnable"), 1.0f);
    // The default as the audio reads it, snapped to the step as the plug-in's parameter holds it.
    EXPECT_EQ (valueIn (tree, "rsReverb"), ParameterStore::restoredDefault (parameterPosition<SwellParameters::reverb>()));
    EXPECT_EQ (valueIn (tree, "knee"), values.at ("knee")); // the finite ones as they were
}

// Every session in tests/data/sessions was written before the root named a version.
TEST (StateCodec, AnUnversionedStateIsMigratedToTheCurrentFormat)
{
    // Passing false searches only the folder itself, not its subfolders.
    const auto sessions = sessionsDir.findChildFiles (juce::File::findFiles, false, "*.state");
    // Guards the loop: with no session files it would check nothing and pass.
    ASSERT_FALSE (sessions.isEmpty());
    for (const auto& file : sessions)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock saved;
        ASSERT_TRUE (file.loadFileAsData (saved));
        const auto old = decodeBlock (saved);
        EXPECT_EQ (old.holds, Holds::wholeState);
        // A root with no version attribute reads as format 1.
        EXPECT_EQ (old.formatVersion, 1);

        // The same state named as the current format: the migrated one must read exactly as it does.
        auto xml = readStateXml (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        ASSERT_FALSE (xml->hasAttribute ("version"));
        // The parsed document changes only in this attribute before decodeXml wraps it again, so
        // any difference between the two decodes comes from reading format 1.
        xml->setAttribute ("version", StateCodec::currentFormatVersion);
        const auto current = decodeXml (xml->toString());
        EXPECT_EQ (current.formatVersion, StateCodec::currentFormatVersion);

        ASSERT_EQ (old.parameterTrees.size(), 1u);
        ASSERT_EQ (current.parameterTrees.size(), 1u);
        // isEquivalentTo compares type, properties and children in order, so reading the old
        // format must keep the entry order as well.
        EXPECT_TRUE (old.parameterTrees.front().isEquivalentTo (current.parameterTrees.front()));
        ASSERT_TRUE (old.curves.has_value());
        ASSERT_TRUE (current.curves.has_value());
        EXPECT_EQ (old.curves->swell, current.curves->swell);
        EXPECT_EQ (old.curves->shape, current.curves->shape);
    }
}

TEST (StateCodec, ANewerFormatIsReadAsFarAsThisBuildUnderstandsIt)
{
    // Beyond what this build writes, the document adds an unknown root attribute, an extra
    // parameter id, an Automation element and a tilt attribute on the curves. Decode ignores each
    // of them and still reads version 3, the threshold and both curve lists. Points are x,y pairs
    // separated by semicolons; rsPoints gives swell and vsPoints gives shape.
    const juce::String newer = "<VeskState version=\"3\" layout=\"wide\"><Parameters><PARAM id=\"threshold\" value=\"-12\"/>"
                               "<PARAM id=\"sidechainGain\" value=\"5\"/></Parameters><Automation lane=\"1\"/>"
                               "<CustomCurves rsPoints=\"0,0;0.5,0.25;1,1\" vsPoints=\"0,0.5;1,0.5\" tilt=\"0.2\"/></VeskState>";
    const auto decoded = decodeXml (newer);
    EXPECT_EQ (decoded.holds, Holds::wholeState);
    EXPECT_EQ (decoded.formatVersion, 3);
    ASSERT_EQ (decoded.parameterTrees.size(), 1u);
    EXPECT_EQ (valueIn (decoded.parameterTrees.front(), "threshold"), -12.0f);
    ASSERT_TRUE (decoded.curves.has_value());
    EXPECT_EQ (decoded.curves->swell, (CurvePoints { P (0, 0), P (0.5f, 0.25f), P (1, 1) }));
    EXPECT_EQ (decoded.curves->shape, (CurvePoints { P (0, 0.5f), P (1, 0.5f) }));

    // A processor restores what it understands and keeps the rest of its settings.
    VeskAudioProcessor processor;
    // knee is absent from the document, so the value set here must survive the restore, while
    // threshold is present and must become -12. The curves' version reading 1 afterwards shows the
    // restore replaced the curves once.
    setParameter (processor, "knee", 0.25f);
    juce::MemoryBlock block;
    writeStateXml (*juce::parseXML (newer), block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (rawValue (processor, "threshold"), -12.0f);
    EXPECT_EQ (rawValue (processor, "knee"), 0.25f);
    EXPECT_EQ (processor.curves().copy (CurveKind::swell), decoded.curves->swell);
    EXPECT_EQ (processor.curves().copy (CurveKind::shape), decoded.curves->shape);
    EXPECT_EQ (processor.curves().version(), 1);
}

TEST (StateCodec, AVersionThatIsNotAWholeNumberReadsAsTheFirstFormat)
{
    struct Case
    {
        const char* version;
        int read;
    };
    // Only a plain run of digits naming a number of at least 1 is read as given; a sign, a space,
    // a decimal point, letters, an empty string or zero all give 1. Length counts too: nine digits
    // read as themselves, while 1234567890, which still fits an int, reads as 1, as does a
    // twenty-digit value.
    const Case cases[] = {
        { "2", 2 },   { "1", 1 },    { "17", 17 }, { "", 1 },           { "0", 1 },          { "-2", 1 },
        { "2.5", 1 }, { " 2", 1 },   { "two", 1 }, { "999999999", 999999999 }, { "1234567890", 1 }, { "99999999999999999999", 1 },
    };
    for (const auto& c : cases)
    {
        const auto decoded = decodeXml (juce::String ("<VeskState version=\"") + c.version + "\"><Parameters/></VeskState>");
        EXPECT_EQ (decoded.holds, Holds::wholeState) << c.version;
        EXPECT_EQ (decoded.formatVersion, c.read) << c.version;
    }
}

TEST (StateCodec, WhatABlockHolds)
{
    struct Case
    {
        const char* what;
        const char* xml;
        Holds holds;
        int formatVersion;
        std::vector<float> thresholds; // one per parameter tree read, in order
        bool curves;
        CurvePoints swell;
    };
    // Case by case: a root other than VeskState holds nothing and reads version 0; a bare
    // Parameters root is one parameter tree at version 1; an empty VeskState is a whole state with
    // no trees and no curves; every Parameters child is kept in document order; and with two
    // CustomCurves elements the last one wins, whatever lies between them.
    const Case cases[] = {
        { "another program's state", "<OtherPlugin><Parameters><PARAM id=\"threshold\" value=\"-1\"/></Parameters></OtherPlugin>", Holds::nothing, 0, {}, false, {} },
        { "bare parameter tree", "<Parameters><PARAM id=\"threshold\" value=\"-30\"/></Parameters>", Holds::parameterTree, 1, { -30.0f }, false, {} },
        { "empty state", "<VeskState/>", Holds::wholeState, 1, {}, false, {} },
        { "curves only", "<VeskState><CustomCurves rsPoints=\"0,0;1,1\"/></VeskState>", Holds::wholeState, 1, {}, true, { P (0, 0), P (1, 1) } },
        { "two parameter trees, in order",
          "<VeskState version=\"2\"><Parameters><PARAM id=\"threshold\" value=\"-10\"/></Parameters>"
          "<Parameters><PARAM id=\"threshold\" value=\"-20\"/></Parameters></VeskState>",
          Holds::wholeState, 2, { -10.0f, -20.0f }, false, {} },
        { "two curve lists: the last",
          "<VeskState><CustomCurves rsPoints=\"0,0;1,1\"/><Parameters><PARAM id=\"threshold\" value=\"-5\"/></Parameters>"
          "<CustomCurves rsPoints=\"0,1;1,0\"/></VeskState>",
          Holds::wholeState, 1, { -5.0f }, true, { P (0, 1), P (1, 0) } },
    };
    for (const auto& c : cases)
    {
        const auto decoded = decodeXml (c.xml);
        EXPECT_EQ (decoded.holds, c.holds) << c.what;
        EXPECT_EQ (decoded.formatVersion, c.formatVersion) << c.what;
        std::vector<float> thresholds;
        for (const auto& tree : decoded.parameterTrees)
            thresholds.push_back (valueIn (tree, "threshold"));
        EXPECT_EQ (thresholds, c.thresholds) << c.what;
        EXPECT_EQ (decoded.curves.has_value(), c.curves) << c.what;
        // The swell list is compared only when curves were read, since the expected list is empty
        // otherwise.
        if (decoded.curves.has_value())
            EXPECT_EQ (decoded.curves->swell, c.swell) << c.what;
    }

    // Four bytes with no length or XML after them decode as holding nothing, at version 0, the
    // same as a foreign root.
    const auto unreadable = StateCodec::decode ("VC2!", 4);
    EXPECT_EQ (unreadable.holds, Holds::nothing);
    EXPECT_EQ (unreadable.formatVersion, 0);
}

TEST (StateCodec, EntriesThatReadAsNaNAreLeftOut)
{
    // Only the entry whose value text parses as NaN is dropped; the rest of the tree stays, knee
    // with its value and vsLength without one.
    const auto decoded = decodeXml ("<VeskState><Parameters><PARAM id=\"threshold\" value=\"nan\"/><PARAM id=\"knee\" value=\"0.5\"/>"
                                    "<PARAM id=\"vsLength\"/></Parameters></VeskState>");
    ASSERT_EQ (decoded.parameterTrees.size(), 1u);
    const auto& tree = decoded.parameterTrees.front();
    EXPECT_FALSE (tree.getChildWithProperty (Keys::kParameterId, "threshold").isValid());
    EXPECT_EQ (valueIn (tree, "knee"), 0.5f);
    EXPECT_TRUE (tree.getChildWithProperty (Keys::kParameterId, "vsLength").isValid()); // no value is not NaN
}
