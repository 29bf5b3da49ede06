/*
 * Checks saving and restoring a processor's state. A saved block is an eight-byte header (four
 * magic bytes, then a little-endian length), one line of UTF-8 XML and a zero terminator; the XML
 * is a VeskState root with a Parameters child and a CustomCurves child. Helpers build blocks from
 * a live processor, from XML text or a ValueTree, or byte by byte with any header, so
 * setStateInformation gets both valid and broken input. Each restore is judged by StateSnapshot,
 * by the curve lists and version counter, or by HeardHit listening to rendered audio. A refused
 * block must leave the snapshot unchanged.
 */
#include "state/VeskStateKeys.h"
#include "support/HeardHit.h"
#include "support/ProcessorHarness.h"
#include "support/StateSnapshot.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using P = CurvePoint;

juce::MemoryBlock saveState (VeskAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The size is narrowed to int because that is what setStateInformation takes.
void restore (VeskAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

/** The XML text of a state block, read straight from the envelope. */
juce::String xmlText (const juce::MemoryBlock& block)
{
    // Skips the eight header bytes and drops the trailing zero: a 100-byte block gives 91 bytes of
    // text, the size - 9 that the header's length field holds. The block must be at least nine
    // bytes long.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

/** Wraps XML text in the state envelope, as the host would hand it back. */
juce::MemoryBlock blockFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    // The result has the same header, text and terminator layout as the processor's own blocks, so
    // these blocks pass the envelope check and only their XML is under test. parseXML must
    // succeed, because its result is dereferenced.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// Lets a hand-built ValueTree reach setStateInformation just as a saved block would.
juce::MemoryBlock blockFromTree (const juce::ValueTree& tree) { return blockFromXml (tree.toXmlString()); }

/** A header with the given magic and length followed by `text`, without any checks. */
juce::MemoryBlock rawBlock (juce::uint32 magic, juce::uint32 length, const std::string& text)
{
    // Nothing checks the length against the text, so the unreadable cases can claim a length of
    // zero, a short one or a huge one. writeInt stores each field as four little-endian bytes, the
    // layout the byte-by-byte test reads.
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    // Every real block ends with this zero, so only the header fields differ from a valid block.
    out.writeByte (0);
    return out.getMemoryBlock();
}

void applyNonDefaults (VeskAudioProcessor& processor)
{
    // Moves each listed parameter off its default, so a restore that falls back to defaults, or
    // keeps old values, can be seen.
    for (const auto& [id, value] : nonDefaultParameterValues())
        setParameter (processor, id, value);
}

const CurvePoints drawnSwell { P (0, 0), P (0.2f, 0.8f), P (0.6f, 0.1f), P (1, 1) };
const CurvePoints drawnShape { P (0, 1), P (0.3f, 0.05f), P (0.55f, 0.9f), P (1, 0.2f) };

/** A complete saved state: default parameters apart from the two templates, and two drawn curves. */
juce::MemoryBlock stateWithDrawnCurves (int swellTemplate, int shapeTemplate)
{
    // Everything else stays at its default, so this block differs from a fresh save only in the
    // two templates and the two drawn lists.
    VeskAudioProcessor source;
    setParameter (source, "rsPreset", (float) swellTemplate);
    setParameter (source, "vsPreset", (float) shapeTemplate);
    source.curves().replace (CurveKind::swell, drawnSwell);
    source.curves().replace (CurveKind::shape, drawnShape);
    return saveState (source);
}

// Renders silence for one block at the harness's block size; the curve tests use it to let the
// audio thread run between changes.
void renderOneBlock (ProcessorHarness& h) { h.renderMono (std::vector<float> ((size_t) h.blockSize, 0.0f)); }
} // namespace

TEST (ProcessorState, FreshProcessorSavesEmptyCurvesAndEveryParameter)
{
    VeskAudioProcessor processor;
    const auto xml = juce::parseXML (xmlText (saveState (processor)));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("VeskState"));
    // The root carries only a version attribute, and this build writes 2.
    ASSERT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("version"), "2");
    // There are exactly two children, Parameters first and then CustomCurves, and the index
    // lookups below rely on that order.
    ASSERT_EQ (xml->getNumChildElements(), 2);

    const auto* parameters = xml->getChildElement (0);
    EXPECT_TRUE (parameters->hasTagName ("Parameters"));
    // Each parameter in allParameters gets one PARAM, even when it is at its default.
    EXPECT_EQ (parameters->getNumChildElements(), (int) allParameters.size());
    for (const auto* param : parameters->getChildIterator())
    {
        EXPECT_TRUE (param->hasTagName ("PARAM"));
        EXPECT_TRUE (param->hasAttribute ("id"));
        EXPECT_TRUE (param->hasAttribute ("value"));
    }

    const auto* curves = xml->getChildElement (1);
    EXPECT_TRUE (curves->hasTagName ("CustomCurves"));
    ASSERT_EQ (curves->getNumAttributes(), 2);
    EXPECT_EQ (curves->getAttributeName (0), "rsPoints");
    EXPECT_EQ (curves->getAttributeName (1), "vsPoints");
    // A fresh processor has no drawn points: both attributes are present but empty, not missing.
    EXPECT_EQ (curves->getAttributeValue (0), "");
    EXPECT_EQ (curves->getAttributeValue (1), "");
}

TEST (ProcessorState, EnvelopeHeaderByteByByte)
{
    VeskAudioProcessor processor;
    // The drawn shape gives the text a known ending to check; the swell stays empty.
    processor.curves().replace (CurveKind::shape, { P (0, 0.5f), P (1, 0.5f) });
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();
    ASSERT_GT (size, 9u);

    EXPECT_EQ (bytes[0], 'V');
    EXPECT_EQ (bytes[1], 'C');
    EXPECT_EQ (bytes[2], '2');
    EXPECT_EQ (bytes[3], '!');
    // The length is read little-endian. Byte 7 is widened to 32 bits before the shift so that its
    // top bit does not land in an int's sign bit.
    const juce::uint32 length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((juce::uint32) bytes[7] << 24);
    // The length counts only the XML text: the whole block minus the eight header bytes and the
    // one terminator.
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);
    EXPECT_EQ (std::memchr (bytes + 8, 0, length), nullptr); // the terminator is the only zero byte

    const auto text = xmlText (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring (0, 60);
    // The whole document is written on one line.
    EXPECT_FALSE (text.containsChar ('\n'));
    // Each coordinate is written with four decimals, points are joined by ';' and x is separated
    // from y by ','. The empty swell saves as an empty string.
    EXPECT_TRUE (text.endsWith ("<CustomCurves rsPoints=\"\" vsPoints=\"0.0000,0.5000;1.0000,0.5000\"/></VeskState>")) << text;
}

TEST (ProcessorState, SecondInstanceReproducesEveryValueAndBothCurves)
{
    VeskAudioProcessor source;
    applyNonDefaults (source);
    // Coordinates with more than four decimals exercise the rounding on save.
    source.curves().replace (CurveKind::swell, { P (0, 0.1234567f), P (0.33333f, 0.98765f), P (1, 1) });
    // Two points share x 0.61803, and both are kept in their saved order, as the index-by-index
    // comparison below requires.
    source.curves().replace (CurveKind::shape, { P (0, 0.5f), P (0.61803f, 0.0001f), P (0.61803f, 0.9f), P (1, 0.25f) });
    const auto block = saveState (source);

    VeskAudioProcessor copy;
    restore (copy, block);

    for (const auto& [id, value] : nonDefaultParameterValues())
    {
        EXPECT_EQ (rawValue (copy, id), rawValue (source, id)) << id;
        EXPECT_NEAR (rawValue (copy, id), value, 1e-4f) << id;
    }

    // Curves are saved to four decimals, so a coordinate may move by up to half a last digit:
    // 0.1234567 saves as 0.1235, off by about 0.0000433, which is inside 0.00005.
    const auto expectSameToFourDecimals = [] (const CurvePoints& restored, const CurvePoints& saved)
    {
        ASSERT_EQ (restored.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i)
        {
            EXPECT_NEAR (restored[i].x, saved[i].x, 0.00005f) << i;
            EXPECT_NEAR (restored[i].y, saved[i].y, 0.00005f) << i;
        }
    };
    expectSameToFourDecimals (copy.curves().copy (CurveKind::swell), source.curves().copy (CurveKind::swell));
    expectSameToFourDecimals (copy.curves().copy (CurveKind::shape), source.curves().copy (CurveKind::shape));
    // One restore raises the curves version from 0 to 1.
    EXPECT_EQ (copy.curves().version(), 1);

    // Saving the copy again writes the same text.
    EXPECT_EQ (xmlText (saveState (copy)), xmlText (block));
}

TEST (ProcessorState, RestoringTwiceEqualsRestoringOnce)
{
    VeskAudioProcessor source;
    applyNonDefaults (source);
    source.curves().replace (CurveKind::swell, drawnSwell);
    const auto block = saveState (source);

    // The two are separate fresh processors, and only twice receives the block a second time.
    VeskAudioProcessor once, twice;
    restore (once, block);
    restore (twice, block);
    restore (twice, block);

    // A snapshot holds the parameter values, both point lists and the curves version.
    StateSnapshot a (once), b (twice);
    EXPECT_EQ (a.values, b.values);
    EXPECT_EQ (a.swellPoints, b.swellPoints);
    EXPECT_EQ (a.shapePoints, b.shapePoints);
    EXPECT_EQ (b.curvesVersion, 2); // one increment per restore

    // Saving after the double restore still gives one Parameters child with one entry per
    // parameter, with nothing duplicated.
    const auto xml = juce::parseXML (xmlText (saveState (twice)));
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("Parameters"));
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), (int) allParameters.size());
    EXPECT_TRUE (xml->getChildElement (1)->hasTagName ("CustomCurves"));
}

TEST (ProcessorState, UnreadableBlocksChangeNothing)
{
    VeskAudioProcessor source;
    // A valid block from a fresh source supplies real XML text, which the cases below pair with
    // broken headers.
    const auto valid = saveState (source);
    const auto validText = xmlText (valid).toStdString();

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };
    // Each case breaks one thing: the size, the magic, the stored length against the text that
    // follows, the text itself, or the root tag name. The lower-case case shows that the root name
    // is compared case-sensitively. Stored length 0 is refused even though the full text follows,
    // so the header's length is what counts.
    const Case cases[] = {
        { "empty block", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "header and terminator only", rawBlock (0x21324356, 0, "") },
        { "wrong magic", rawBlock (0x21324357, (juce::uint32) validText.size(), validText) },
        { "stored length 0", rawBlock (0x21324356, 0, validText) },
        { "negative stored length", rawBlock (0x21324356, 0xFFFFFFF0u, validText) },
        { "not XML", rawBlock (0x21324356, 11, "hello world") },
        { "binary garbage", rawBlock (0x21324356, 4, "\x01\x02\x03\x04") },
        { "other root", blockFromXml ("<OtherPlugin><Parameters/></OtherPlugin>") },
        { "lower-case root", blockFromXml ("<veskstate><Parameters/></veskstate>") },
    };

    // The target holds non-default values and two drawn curves, so a refused block that still
    // reset anything would differ from the snapshot.
    VeskAudioProcessor processor;
    applyNonDefaults (processor);
    processor.curves().replace (CurveKind::swell, drawnSwell);
    processor.curves().replace (CurveKind::shape, drawnShape);
    const StateSnapshot before (processor);

    for (const auto& c : cases)
    {
        restore (processor, c.block);
        // All cases run on the same processor against one snapshot, so a case that changed
        // anything also fails every later comparison.
        EXPECT_TRUE (StateSnapshot (processor) == before) << c.what;
    }
    // A null pointer with size zero must be refused the same way.
    processor.setStateInformation (nullptr, 0);
    EXPECT_TRUE (StateSnapshot (processor) == before) << "null data";
}

TEST (ProcessorState, TruncatedBlocksChangeNothing)
{
    // JUCE's parser accepts some cut texts (a root start tag without its ">", a closing tag cut short);
    // every cut that loses part of the XML must be refused.
    VeskAudioProcessor source;
    source.curves().replace (CurveKind::swell, drawnSwell);
    source.curves().replace (CurveKind::shape, drawnShape);
    const auto block = saveState (source);

    VeskAudioProcessor processor;
    applyNonDefaults (processor);
    // Only parameters are moved here and the target's curves are empty, so a cut that restored
    // even part of the drawn curves would change the snapshot.
    const StateSnapshot before (processor);

    const auto size = (int) block.getSize();
    // Every length from 0 to size - 2 drops the terminator and at least one byte of XML text.
    for (int length = 0; length < size - 1; ++length)
    {
        processor.setStateInformation (block.getData(), length);
        if (! (StateSnapshot (processor) == before))
        {
            ADD_FAILURE() << "a block cut to " << length << " of " << size << " bytes was restored";
            // Stops at the first restored cut, both to avoid hundreds of reports and because later
            // cuts would start from a changed baseline.
            break;
        }
    }

    // Only the terminator missing: the XML is whole, so the state is restored.
    processor.setStateInformation (block.getData(), size - 1);
    EXPECT_EQ (processor.curves().copy (CurveKind::swell).size(), drawnSwell.size());
    // Version 1 shows that this was the only restore that took effect: none of the shorter cuts
    // raised it.
    EXPECT_EQ (processor.curves().version(), 1);
}

TEST (ProcessorState, BareParameterTreeRestoresOnlyParameters)
{
    VeskAudioProcessor source;
    applyNonDefaults (source);
    // The root here is the parameter tree itself rather than a VeskState element, and the
    // parameters must still restore from it.
    const auto block = blockFromTree (source.parameters.copyState());

    VeskAudioProcessor processor;
    processor.curves().replace (CurveKind::swell, drawnSwell);
    processor.curves().replace (CurveKind::shape, drawnShape);
    restore (processor, block);

    for (const auto& [id, value] : nonDefaultParameterValues())
        EXPECT_EQ (rawValue (processor, id), rawValue (source, id)) << id;
    EXPECT_EQ (processor.curves().copy (CurveKind::swell), drawnSwell);
    EXPECT_EQ (processor.curves().copy (CurveKind::shape), drawnShape);
    // The curves are left alone and the version stays 0, which also shows that replace itself does
    // not raise it.
    EXPECT_EQ (processor.curves().version(), 0);
}

TEST (ProcessorState, MissingOrExtraChildrenRestoreWhatIsThere)
{
    VeskAudioProcessor reference;
    applyNonDefaults (reference);
    // Taken from non-default values, so a restored Parameters child can be told apart from a fresh
    // processor's defaults.
    const auto parameterTree = reference.parameters.copyState();
    // Builds a CustomCurves child; a null argument leaves that attribute out, which is not the
    // same as an empty string.
    const auto curves = [] (const char* rsPoints, const char* vsPoints)
    {
        juce::ValueTree tree (VeskStateKeys::kCustomCurves);
        if (rsPoints != nullptr)
            tree.setProperty (VeskStateKeys::kRsPoints, rsPoints, nullptr);
        if (vsPoints != nullptr)
            tree.setProperty (VeskStateKeys::kVsPoints, vsPoints, nullptr);
        return tree;
    };
    // Each processor holds the old curves before the restore; the new ones are what the point
    // strings parse to, for example "0,0;1,1" gives (0,0) and (1,1).
    const CurvePoints oldSwell { P (0, 0.3f), P (1, 0.3f) }, oldShape { P (0, 0.7f), P (1, 0.7f) };
    const CurvePoints newSwell { P (0, 0), P (1, 1) }, newShape { P (0, 0.5f), P (0.5f, 0), P (1, 0.5f) };

    struct Case
    {
        const char* what;
        std::vector<juce::ValueTree> children;
        bool parametersRestored;
        CurvePoints swell, shape;
    };
    // A missing child leaves that part as it was (defaults for a fresh processor, the old curves),
    // but a CustomCurves child missing one attribute clears that curve to an empty list. Child
    // order and unknown children make no difference.
    const Case cases[] = {
        { "no children", {}, false, oldSwell, oldShape },
        { "no Parameters child", { curves ("0,0;1,1", "0,0.5;0.5,0;1,0.5") }, false, newSwell, newShape },
        { "no CustomCurves child", { parameterTree }, true, oldSwell, oldShape },
        { "no rsPoints", { parameterTree, curves (nullptr, "0,0.5;0.5,0;1,0.5") }, true, {}, newShape },
        { "no vsPoints", { parameterTree, curves ("0,0;1,1", nullptr) }, true, newSwell, {} },
        { "curves before parameters", { curves ("0,0;1,1", "0,0.5;0.5,0;1,0.5"), parameterTree }, true, newSwell, newShape },
        { "unknown child ignored", { juce::ValueTree ("Editor"), parameterTree, curves ("0,0;1,1", "") }, true, newSwell, {} },
    };

    for (const auto& c : cases)
    {
        // Children are copied because one ValueTree cannot have two parents, and parameterTree is
        // reused across cases.
        juce::ValueTree root (VeskStateKeys::kRoot);
        for (const auto& child : c.children)
            root.appendChild (child.createCopy(), nullptr);

        // Each case gets a fresh processor whose parameters start at defaults, which is what the
        // cases without a Parameters child expect.
        VeskAudioProcessor processor;
        processor.curves().replace (CurveKind::swell, oldSwell);
        processor.curves().replace (CurveKind::shape, oldShape);
        restore (processor, blockFromTree (root));

        for (const auto& [id, value] : nonDefaultParameterValues())
        {
            const auto* parameter = processor.parameters.getParameter (id);
            // getDefaultValue gives the 0..1 position, and convertFrom0to1 turns it into the raw
            // value that rawValue reports, so both sides are compared in the same units.
            const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
            const float expected = c.parametersRestored ? rawValue (reference, id) : defaultValue;
            EXPECT_EQ (rawValue (processor, id), expected) << c.what << ": " << id;
        }
        EXPECT_EQ (processor.curves().copy (CurveKind::swell), c.swell) << c.what;
        EXPECT_EQ (processor.curves().copy (CurveKind::shape), c.shape) << c.what;
        // Any block with a VeskState root raises the version once, even one with no children.
        EXPECT_EQ (processor.curves().version(), 1) << c.what;
    }
}

TEST (ProcessorState, ParameterEntriesAreMatchedById)
{
    VeskAudioProcessor processor;
    applyNonDefaults (processor);
    // The root has no version attribute and no CustomCurves child and is still restored; the
    // unknown ID must not disturb the other entries.
    const auto block = blockFromXml ("<VeskState><Parameters>"
                                     "<PARAM id=\"threshold\" value=\"-12.5\"/>"
                                     "<PARAM id=\"noSuchParameter\" value=\"3\"/>"
                                     "<PARAM id=\"vsLength\"/>"
                                     "<PARAM id=\"rsHarmony\" value=\"3.0\"/>"
                                     "</Parameters></VeskState>");
    restore (processor, block);

    // The value attribute is a raw value, not a 0..1 position: -12.5 comes back as -12.5.
    EXPECT_EQ (rawValue (processor, "threshold"), -12.5f);
    EXPECT_EQ (rawValue (processor, "vsLength"), 200.0f); // an entry without a value gives the default
    EXPECT_EQ (rawValue (processor, "rsHarmony"), 3.0f);
    EXPECT_EQ (rawValue (processor, "mutation"), nonDefaultParameterValues().at ("mutation")); // no entry: kept
    EXPECT_EQ (rawValue (processor, "rsPitch"), nonDefaultParameterValues().at ("rsPitch"));
}

// The heard hit is what the curve tests below listen with: it must hear each module's whole curve,
// and nothing else a restore or a preset changes.
TEST (ProcessorState, TheHeardHitHearsEachCurveAndNothingElse)
{
    // Both tables are drawn over template 3, and reference gives the samples expected when both
    // modules use these two tables.
    const auto swell = HeardHit::drawn (CurveKind::swell, 3, drawnSwell);
    const auto shape = HeardHit::drawn (CurveKind::shape, 3, drawnShape);
    const auto heard = HeardHit::reference (swell, shape);
    // An empty reference would let every comparison below pass without checking anything.
    ASSERT_FALSE (heard.empty());

    // The same curves reached another way (points handed over, after every other parameter was changed
    // and more blocks played): the same samples, bit for bit.
    ProcessorHarness other;
    applyNonDefaults (other.processor);
    // After the non-default values, bypass goes back to 0 and both templates go to 3, the template
    // the reference tables were drawn for.
    setParameter (other.processor, "bypass", 0.0f);
    setParameter (other.processor, "rsPreset", 3.0f);
    setParameter (other.processor, "vsPreset", 3.0f);
    other.prepare();
    for (int i = 0; i < 5; ++i)
        renderOneBlock (other);
    // pushPoints hands the lists over without a template, and the next block picks them up.
    other.processor.curves().pushPoints (CurveKind::swell, drawnSwell);
    other.processor.curves().pushPoints (CurveKind::shape, drawnShape);
    renderOneBlock (other);
    const auto& telemetry = other.processor.telemetry();
    // The counters are read just before listening, so the differences below count only what listen
    // triggered.
    const auto eventsBefore = telemetry.swellEventsBuilt.load();
    const auto voicesBefore = telemetry.shapeVoicesStarted.load();
    // -1 means that no sample differs.
    EXPECT_EQ (HeardHit::firstDifference (HeardHit::listen (other.processor), heard), -1);
    EXPECT_GE (telemetry.swellEventsBuilt.load() - eventsBefore, 2) << "a riser and a tail for the click";
    EXPECT_GE (telemetry.shapeVoicesStarted.load() - voicesBefore, 1);

    // A change to any quarter of either table is heard.
    for (const auto kind : { CurveKind::swell, CurveKind::shape })
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            auto changed = kind == CurveKind::swell ? swell : shape;
            // For N = curveTableSize, a quarter covers quarter*N/4 up to (quarter+1)*N/4 - 1. Each
            // range ends where the next one starts, so with N = 10 the ranges are 0-1, 2-4, 5-6
            // and 7-9, and together they cover the whole table.
            for (int i = quarter * curveTableSize / 4; i < (quarter + 1) * curveTableSize / 4; ++i)
                changed.table[(size_t) i] *= 0.9f;
            // Only the changed table differs from the reference; the other module keeps its
            // original table.
            const auto changedHit = kind == CurveKind::swell ? HeardHit::reference (changed, shape) : HeardHit::reference (swell, changed);
            EXPECT_NE (HeardHit::firstDifference (changedHit, heard), -1) << (kind == CurveKind::swell ? "swell" : "shape") << ", quarter " << quarter;
        }
}

// The saved curve is the curve heard: a restored curve reaches the modules without an editor, and the
// template check does not render the template formula over it, whichever comes first.
TEST (ProcessorState, RestoredCurvesShapeTheAudioWithoutAnEditor)
{
    const auto block = stateWithDrawnCurves (3, 3); // "Spear" and "Fade Out"
    // The first two arguments are what must be heard, the drawn tables, and the last two are what
    // must not be, the formulas of templates 3 and 3.
    const HeardHit::Expected drawnCurves (HeardHit::drawn (CurveKind::swell, 3, drawnSwell), HeardHit::drawn (CurveKind::shape, 3, drawnShape),
                                          HeardHit::formula (CurveKind::swell, 3), HeardHit::formula (CurveKind::shape, 3));

    // Restores come before or after the first block and are listened to at once or after more
    // blocks, so the curves must arrive whatever the order.
    const HeardHit::ChangeTiming timings[] = {
        { "restored before the first block", true, 0, 1 },
        { "restored before the first block, one block later", true, 0, 2 },
        { "restored after the first block", false, 1, 1 },
        { "restored after the first block, heard at once", false, 1, 0 },
    };
    for (const auto& timing : timings)
        EXPECT_TRUE (drawnCurves.heardIn (HeardHit::listenAfter (timing, [&] (VeskAudioProcessor& processor) { restore (processor, block); }))) << timing.what;
}

TEST (ProcessorState, EditorReloadingARestoredCurveKeepsItsTemplate)
{
    // An open editor hands the restored curve over again (without a template) before the audio thread
    // ran a block; the restored template choice must still come with it.
    ProcessorHarness h;
    h.prepare();
    // Swell template 0 and shape template 3, each with a drawn list.
    restore (h.processor, stateWithDrawnCurves (0, 3));
    // Hands the restored shape list back unchanged and without a template, before any block has
    // run since the restore.
    h.processor.curves().pushPoints (CurveKind::shape, h.processor.curves().copy (CurveKind::shape));
    renderOneBlock (h);

    const HeardHit::Expected drawnCurves (HeardHit::drawn (CurveKind::swell, 0, drawnSwell), HeardHit::drawn (CurveKind::shape, 3, drawnShape),
                                          HeardHit::formula (CurveKind::swell, 0), HeardHit::formula (CurveKind::shape, 3));
    // The drawn shape over template 3 must be heard, not template 3's formula.
    EXPECT_TRUE (drawnCurves.heardIn (HeardHit::listen (h.processor)));
}

TEST (ProcessorState, RestoredCurvesAreSortedBeforeTheyAreHeard)
{
    // The list stays as saved, but what reaches the table is what the editor shows: sorted by x.
    const CurvePoints unsorted { P (1, 0.5f), P (0, 0.5f), P (0.4f, 0.1f) };
    VeskAudioProcessor source;
    source.curves().replace (CurveKind::shape, unsorted);
    const auto block = saveState (source);

    ProcessorHarness h;
    h.prepare();
    restore (h.processor, block);
    renderOneBlock (h);
    // The stored list keeps the unsorted order it was saved in.
    EXPECT_EQ (h.processor.curves().copy (CurveKind::shape), source.curves().copy (CurveKind::shape));

    // The swell's list was saved empty: it is left to the template.
    const HeardHit::Expected sortedShape (HeardHit::formula (CurveKind::swell, 0), HeardHit::drawn (CurveKind::shape, 0, { P (0, 0.5f), P (0.4f, 0.1f), P (1, 0.5f) }),
                                          HeardHit::drawn (CurveKind::swell, 0, {}), HeardHit::drawn (CurveKind::shape, 0, unsorted));
    // Heard: swell template 0's formula and the shape sorted to x 0, 0.4 and 1. Not heard: an
    // empty drawn swell or the unsorted table.
    EXPECT_TRUE (sortedShape.heardIn (HeardHit::listen (h.processor)));
}

TEST (ProcessorState, CurvesWithFewerThanTwoPointsAreLeftToTheTemplate)
{
    // The swell list is empty and the shape list has a single point, with templates 1 and 3.
    const auto block = blockFromXml ("<VeskState><Parameters><PARAM id=\"vsPreset\" value=\"3\"/><PARAM id=\"rsPreset\" value=\"1\"/>"
                                     "</Parameters><CustomCurves rsPoints=\"\" vsPoints=\"0.5,0.1\"/></VeskState>");
    ProcessorHarness h;
    h.prepare();
    // A block runs before the restore, so the restore reaches a processor that is already running.
    renderOneBlock (h);
    restore (h.processor, block);
    renderOneBlock (h);

    // The short lists are kept as restored, one point and none.
    EXPECT_EQ (h.processor.curves().copy (CurveKind::shape).size(), 1u);
    EXPECT_TRUE (h.processor.curves().copy (CurveKind::swell).empty());
    // Nothing was handed over: each module plays its template's formula, not the tables the short lists
    // would give.
    const HeardHit::Expected templateFormulas (HeardHit::formula (CurveKind::swell, 1), HeardHit::formula (CurveKind::shape, 3),
                                               HeardHit::drawn (CurveKind::swell, 1, {}), HeardHit::drawn (CurveKind::shape, 3, { P (0.5f, 0.1f) }));
    EXPECT_TRUE (templateFormulas.heardIn (HeardHit::listen (h.processor)));
}

TEST (ProcessorState, StandaloneSettingsKeepTheStateBetweenRuns)
{
    // The stand-alone wrapper stores the state block Base64-encoded as "filterState" in its settings file.
    const juce::TemporaryFile settingsFile (".settings");
    juce::PropertiesFile::Options options;
    options.applicationName = "Vesk";
    options.filenameSuffix = ".settings";

    VeskAudioProcessor firstRun;
    applyNonDefaults (firstRun);
    firstRun.curves().replace (CurveKind::swell, drawnSwell);
    firstRun.curves().replace (CurveKind::shape, drawnShape);
    {
        // The scope ends this PropertiesFile after save() has written it, so the second run reads
        // the file back from disk.
        juce::PropertiesFile settings (settingsFile.getFile(), options);
        juce::MemoryBlock data;
        firstRun.getStateInformation (data);
        settings.setValue ("filterState", data.toBase64Encoding());
        ASSERT_TRUE (settings.save());
    }

    VeskAudioProcessor secondRun;
    {
        juce::PropertiesFile settings (settingsFile.getFile(), options);
        juce::MemoryBlock data;
        // Decoding must succeed and give a non-empty block before the processor sees it.
        ASSERT_TRUE (data.fromBase64Encoding (settings.getValue ("filterState")));
        ASSERT_GT (data.getSize(), 0u);
        secondRun.setStateInformation (data.getData(), (int) data.getSize());
    }

    StateSnapshot first (firstRun), second (secondRun);
    EXPECT_EQ (second.values, first.values);
    // The drawn coordinates have at most two decimals, so the four-decimal text parses back to the
    // same floats and exact equality holds.
    EXPECT_EQ (second.swellPoints, drawnSwell);
    EXPECT_EQ (second.shapePoints, drawnShape);
}

TEST (ProcessorState, SavedStateFileLoadsBack)
{
    // "Save current state..." writes the raw block to a file; "Load a saved state..." reads it back.
    const juce::TemporaryFile stateFile;
    VeskAudioProcessor source;
    applyNonDefaults (source);
    source.curves().replace (CurveKind::shape, drawnShape);
    {
        juce::MemoryBlock data;
        source.getStateInformation (data);
        // The block is written byte for byte, with no encoding.
        ASSERT_TRUE (stateFile.getFile().replaceWithData (data.getData(), data.getSize()));
    }

    VeskAudioProcessor loaded;
    juce::MemoryBlock data;
    ASSERT_TRUE (stateFile.getFile().loadFileAsData (data));
    loaded.setStateInformation (data.getData(), (int) data.getSize());

    EXPECT_EQ (StateSnapshot (loaded).values, StateSnapshot (source).values);
    EXPECT_EQ (loaded.curves().copy (CurveKind::shape), drawnShape);
    // The swell was never drawn, so it comes back empty.
    EXPECT_TRUE (loaded.curves().copy (CurveKind::swell).empty());
}
