/*
 * Tests the factory presets at three levels: the built records against a table typed in
 * separately, the parameter values and curves that applyFactoryPreset leaves in a processor, and
 * the rule each parameter follows in FactoryPresetWrites::rules (set from the preset, reset to
 * default, or left alone). Most tests first call applyNonDefaults, so that a value a preset
 * writes, resets or leaves alone can be told apart. Raw values are compared with the snapped
 * expected value, because a parameter holds its value rounded to its range and interval.
 * HostRecorder listens to every parameter from its construction to its destruction and logs what
 * the host would see.
 */
#include "state/FactoryPresetWrites.h"
#include "support/HeardHit.h"
#include "support/ProcessorHarness.h"
#include "support/StateSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace
{
using P = CurvePoint;

// A constant 0.5 from x = 0 to x = 1; the presets that switch the shape off are expected to draw
// this curve.
const CurvePoints flatShape { P (0, 0.5f), P (1, 0.5f) };

// Linear search by exact name. It returns -1 when no preset has that name, and callers pass the
// result on unchecked.
int presetIndex (const char* name)
{
    const auto& presets = getVeskFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (juce::String (presets[i].name) == name)
            return (int) i;
    return -1;
}

// Moves each parameter listed by nonDefaultParameterValues to that value, so a later check can see
// whether a preset wrote it, reset it or left it alone.
void applyNonDefaults (VeskAudioProcessor& processor)
{
    for (const auto& [id, value] : nonDefaultParameterValues())
        setParameter (processor, id, value);
}

/** The value a parameter holds after being set to `value`: snapped to its range and interval. */
float snapped (VeskAudioProcessor& processor, const char* id, float value)
{
    // The ID must name a parameter, because the pointer is used without a null check.
    auto* parameter = processor.parameters.getParameter (id);
    // A round trip through the normalised range: the value is snapped to a legal value, clamped,
    // and mapped back. For example, with an interval of 10, 104 comes back as 100; bools and
    // choices come back as whole numbers.
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
}

/** Records the gestures and value changes the host would see, in order, as "begin id" and so on. */
class HostRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Adds this recorder as a listener to every parameter the processor exposes. The tests declare
    // the recorder after the processor, so it is destroyed first.
    explicit HostRecorder (VeskAudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    // Removes the recorder from the same parameter list, so no parameter calls into a destroyed
    // recorder.
    ~HostRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Entries read "begin <id>", "value <id>" or "end <id>", in the order the callbacks arrived.
    std::vector<std::string> events;

private:
    // Maps a callback's index back to a parameter ID through the processor's parameter list; every
    // parameter is taken to be a RangedAudioParameter.
    std::string idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->paramID.toStdString();
    }

    // The new value itself is dropped; only the fact that a change arrived is logged.
    void parameterValueChanged (int index, float) override { events.push_back ("value " + idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ((starting ? "begin " : "end ") + idOf (index)); }

    VeskAudioProcessor& processor;
};

/** The published table of the eight presets, typed in from it on its own: what each preset must set. */
struct PublishedPreset
{
    const char* name;
    float threshold, sensitivity, minInterval, loHz, hiHz, dynamics, outputGain;
    bool rsEnable;
    int rsPreset;
    float rsLength, rsReverb, rsMix;
    // The rs fields are checked against the swell curve and the vs fields against the shape curve;
    // the numbers are in each parameter's own units.
    CurvePoints rsPoints;
    bool vsEnable;
    int vsPreset;
    float vsLength, vsIntensity, vsMix;
    CurvePoints vsPoints;
};

const std::vector<PublishedPreset>& publishedPresets()
{
    // Built on first use and kept. The rows must follow the order of getVeskFactoryPresets,
    // because the records are compared by position.
    static const std::vector<PublishedPreset> table {
        { "Init", -24, 0.5f, 100, 20, 20000, 0, 0,
          true, 0, 500, 0.4f, 0, { P (0, 0), P (1, 1) },
          true, 0, 200, 1, 0, { P (0, 0.5f), P (0.5f, 0), P (1, 0.5f) } },
        { "Trap Snare Bloom", -28, 0.65f, 80, 150, 8000, 0.6f, 0,
          true, 0, 320, 0.5f, 0.95f, { P (0, 0), P (0.55f, 0.1f), P (0.92f, 0.9f), P (1, 1) },
          true, 0, 240, 1, 1, { P (0, 0.5f), P (0.04f, 0), P (0.35f, 0), P (0.7f, 0.45f), P (1, 0.5f) } },
        { "Vocal Ghost", -32, 0.45f, 250, 300, 6000, 0.4f, 0,
          true, 2, 1300, 0.9f, 0.85f, { P (0, 0), P (0.45f, 0.04f), P (0.82f, 0.5f), P (1, 1) },
          false, 0, 200, 1, 0, { P (0, 0.5f), P (1, 0.5f) } },
        { "Kick Pumper", -22, 0.55f, 120, 20, 150, 0.5f, 0,
          false, 0, 500, 0.4f, 0, { P (0, 0), P (1, 1) },
          true, 0, 450, 1, 1, { P (0, 0.5f), P (0.02f, 0), P (0.55f, 0), P (0.9f, 0.42f), P (1, 0.5f) } },
        { "Drum Bus Movement", -26, 0.5f, 90, 20, 20000, 0.7f, 0,
          true, 0, 300, 0.45f, 0.6f, { P (0, 0), P (1, 1) },
          true, 0, 200, 0.9f, 0.8f, { P (0, 0.5f), P (0.12f, 0.12f), P (0.5f, 0), P (0.88f, 0.7f), P (1, 0.5f) } },
        { "Ambient Wash", -36, 0.4f, 400, 20, 20000, 0.3f, 0,
          true, 2, 1400, 0.95f, 0.9f, { P (0, 0), P (0.3f, 0.04f), P (0.7f, 0.4f), P (1, 1) },
          true, 3, 900, 1, 0.7f, { P (0, 0.5f), P (0.5f, 0.5f), P (1, 0) } },
        { "Reverse Crash", -20, 0.7f, 200, 2000, 16000, 0.5f, 0,
          true, 3, 1200, 0.7f, 1, { P (0, 0), P (0.88f, 0.04f), P (1, 1) },
          false, 0, 200, 1, 0, { P (0, 0.5f), P (1, 0.5f) } },
        { "Aggressive Beat", -22, 0.75f, 60, 20, 20000, 0.8f, 0,
          true, 5, 240, 0.65f, 0.9f, { P (0, 0), P (0.49f, 0), P (0.51f, 1), P (1, 1) },
          true, 0, 170, 1, 1, { P (0, 0.5f), P (0.03f, 0), P (0.6f, 0), P (0.85f, 0.5f), P (1, 0.5f) } },
    };
    return table;
}
} // namespace

// Every field is compared exactly, so a value typed here as 0.65f must equal the record's float
// bit for bit.
TEST (FactoryPresets, EveryRecordMatchesThePublishedTable)
{
    const auto& presets = getVeskFactoryPresets();
    // An ASSERT, so the loop below never indexes past the shorter list.
    ASSERT_EQ (presets.size(), publishedPresets().size());
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& record = presets[i];
        const auto& row = publishedPresets()[i];
        // Held as a std::string so that the name checks compare text rather than pointers.
        const std::string name = row.name;
        EXPECT_EQ (record.name, name);
        EXPECT_EQ (record.threshold, row.threshold) << name;
        EXPECT_EQ (record.sensitivity, row.sensitivity) << name;
        EXPECT_EQ (record.minInterval, row.minInterval) << name;
        EXPECT_EQ (record.loHz, row.loHz) << name;
        EXPECT_EQ (record.hiHz, row.hiHz) << name;
        EXPECT_EQ (record.dynamics, row.dynamics) << name;
        EXPECT_EQ (record.outputGain, row.outputGain) << name;
        EXPECT_EQ (record.rsEnable, row.rsEnable) << name;
        EXPECT_EQ (record.rsPreset, row.rsPreset) << name;
        EXPECT_EQ (record.rsLength, row.rsLength) << name;
        EXPECT_EQ (record.rsReverb, row.rsReverb) << name;
        EXPECT_EQ (record.rsMix, row.rsMix) << name;
        EXPECT_EQ (record.rsPoints, row.rsPoints) << name;
        EXPECT_EQ (record.vsEnable, row.vsEnable) << name;
        EXPECT_EQ (record.vsPreset, row.vsPreset) << name;
        EXPECT_EQ (record.vsLength, row.vsLength) << name;
        EXPECT_EQ (record.vsIntensity, row.vsIntensity) << name;
        EXPECT_EQ (record.vsMix, row.vsMix) << name;
        EXPECT_EQ (record.vsPoints, row.vsPoints) << name;
    }
}

// Also checks that each curve has at least two points, starts at x = 0, ends at x = 1 and rises
// strictly in x, and that every output gain is zero.
TEST (FactoryPresets, EightPresetsInBoxOrder)
{
    const std::vector<std::string> names { "Init", "Trap Snare Bloom", "Vocal Ghost", "Kick Pumper",
                                           "Drum Bus Movement", "Ambient Wash", "Reverse Crash", "Aggressive Beat" };
    const auto& presets = getVeskFactoryPresets();
    ASSERT_EQ (presets.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, names[i]);
        EXPECT_EQ (presets[i].outputGain, 0.0f) << names[i];
        for (const auto* points : { &presets[i].rsPoints, &presets[i].vsPoints })
        {
            // An ASSERT, so front() and back() are never reached on a list with fewer than two
            // points.
            ASSERT_GE (points->size(), 2u) << names[i];
            EXPECT_EQ (points->front().x, 0.0f) << names[i];
            EXPECT_EQ (points->back().x, 1.0f) << names[i];
            for (size_t k = 1; k < points->size(); ++k)
                EXPECT_LT ((*points)[k - 1].x, (*points)[k].x) << names[i] << " point " << k;
        }
    }
    // A second call must return the same object, not a rebuilt list.
    EXPECT_EQ (&getVeskFactoryPresets(), &presets); // built once
}

// One processor serves all eight presets in order, so each preset starts from the state the
// previous one left, on top of the non-default values.
TEST (FactoryPresets, EveryPresetSetsItsFieldsAndTheFixedValues)
{
    VeskAudioProcessor processor;
    applyNonDefaults (processor);
    const auto& presets = publishedPresets();

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        // Each apply must count exactly one new curve version; this is checked after the curves.
        const int versionBefore = processor.curves().version();
        processor.applyFactoryPreset ((int) i);

        // Three groups: fields from the table, values every preset writes the same way, and
        // parameters no preset touches. The last group is expected to still hold what
        // applyNonDefaults set, here written out as values.
        const std::pair<const char*, float> expected[] = {
            { "threshold", preset.threshold },
            { "sensitivity", preset.sensitivity },
            { "minInterval", preset.minInterval },
            { "loHz", preset.loHz },
            { "hiHz", preset.hiHz },
            { "dynamics", preset.dynamics },
            { "rsEnable", preset.rsEnable ? 1.0f : 0.0f },
            { "rsPreset", (float) preset.rsPreset },
            { "rsLength", preset.rsLength },
            { "rsReverb", preset.rsReverb },
            { "rsMix", preset.rsMix },
            { "vsEnable", preset.vsEnable ? 1.0f : 0.0f },
            { "vsPreset", (float) preset.vsPreset },
            { "vsLength", preset.vsLength },
            { "vsIntensity", preset.vsIntensity },
            { "vsMix", preset.vsMix },
            { "outputGain", preset.outputGain },
            // the same for every preset
            { "knee", 0 },
            { "rsMode", 0 },
            { "rsColor", 0 },
            { "rsHarmony", 0 },
            { "rsDirection", 0 },
            { "rsPitch", 0 },
            { "rsLoHz", 20 },
            { "vsLoHz", 20 },
            { "rsHiHz", 20000 },
            { "vsHiHz", 20000 },
            // never touched
            { "probability", nonDefaultParameterValues().at ("probability") },
            { "mutation", nonDefaultParameterValues().at ("mutation") },
            { "bypass", 1 },
            { "latencyMode", 0 },
        };
        // Bools are compared as 0 or 1, and choices as their index, each snapped the way the
        // parameter stores it.
        for (const auto& [id, value] : expected)
            EXPECT_EQ (rawValue (processor, id), snapped (processor, id, value)) << preset.name << ": " << id;

        EXPECT_EQ (processor.curves().copy (CurveKind::swell), preset.rsPoints) << preset.name;
        EXPECT_EQ (processor.curves().copy (CurveKind::shape), preset.vsPoints) << preset.name;
        // Exactly one version per preset, even though both curves change.
        EXPECT_EQ (processor.curves().version(), versionBefore + 1) << preset.name;
    }
}

// Driven by each parameter's decision in FactoryPresetWrites::rules: every parameter is first moved off
// its default, so a parameter reset or left alone shows which of the two it was.
TEST (FactoryPresets, EachParameterIsSetResetOrLeftAloneAsDecided)
{
    using FactoryPresetWrites::Action;
    // After the loop, every set or reset parameter must have changed under at least one preset,
    // and every left-alone parameter under none. A reset shows as a change only because
    // applyNonDefaults first moved each value off its default.
    std::set<std::string> changedBySomePreset;
    for (size_t i = 0; i < getVeskFactoryPresets().size(); ++i)
    {
        const auto& preset = getVeskFactoryPresets()[i];
        // A fresh processor for each preset, so "left alone" compares with the applyNonDefaults
        // values rather than with an earlier preset's writes.
        VeskAudioProcessor processor;
        applyNonDefaults (processor);
        const StateSnapshot before (processor);
        processor.applyFactoryPreset ((int) i);

        for (const auto& declaration : allParameters)
        {
            // Looks up the rule by ID; a declaration without a rule fails the ASSERT below.
            const auto* rule = std::find_if (std::begin (FactoryPresetWrites::rules), std::end (FactoryPresetWrites::rules),
                                             [&] (const auto& r) { return juce::String (r.parameter.id()) == declaration.id(); });
            ASSERT_NE (rule, std::end (FactoryPresetWrites::rules)) << declaration.id();
            const std::string id = declaration.id();
            const float now = rawValue (processor, id);
            switch (rule->action)
            {
                case Action::setFromPreset: EXPECT_EQ (now, snapped (processor, id.c_str(), rule->presetValue (preset))) << preset.name << ": " << id; break;
                // An exact comparison with the declaration's own default value.
                case Action::resetToDefault: EXPECT_EQ (now, declaration.defaultValue()) << preset.name << ": " << id; break;
                case Action::leaveAlone: EXPECT_EQ (now, before.values.at (id)) << preset.name << ": " << id; break;
            }
            // Any difference from the snapshot counts, whichever action the rule names.
            if (now != before.values.at (id))
                changedBySomePreset.insert (id);
        }
    }

    // Otherwise a parameter set from the presets could be left alone unnoticed.
    for (const auto& rule : FactoryPresetWrites::rules)
        EXPECT_EQ (changedBySomePreset.count (rule.parameter.id()), rule.action == Action::leaveAlone ? 0u : 1u) << rule.parameter.id();
}

// A program with a value store of its own applies a preset's plain writes and ends where the processor does.
TEST (FactoryPresets, PlainWritesLeaveAValueStoreAsTheProcessor)
{
    for (size_t i = 0; i < getVeskFactoryPresets().size(); ++i)
    {
        // Starts from the non-default values and lays the preset's plain writes on top, so
        // unwritten entries keep the values the processor should also have kept.
        auto store = nonDefaultParameterValues();
        for (const auto& write : FactoryPresetWrites::writesOf (getVeskFactoryPresets()[i]))
            store[write.parameter.id()] = write.value;

        VeskAudioProcessor processor;
        applyNonDefaults (processor);
        processor.applyFactoryPreset ((int) i);
        // Only IDs present in the store are checked.
        for (const auto& [id, value] : store)
            EXPECT_EQ (rawValue (processor, id), snapped (processor, id.c_str(), value)) << getVeskFactoryPresets()[i].name << ": " << id;
    }
}

// The four parameters set first are expected to survive both presets unchanged. EXPECT_FLOAT_EQ
// allows for the float rounding of values such as 0.4.
TEST (FactoryPresets, InitAfterAnotherPresetRestoresTheStartingPoint)
{
    VeskAudioProcessor processor;
    setParameter (processor, "probability", 0.4f);
    setParameter (processor, "mutation", 0.9f);
    setParameter (processor, "bypass", 1);
    setParameter (processor, "latencyMode", 1);
    processor.applyFactoryPreset (presetIndex ("Aggressive Beat"));
    processor.applyFactoryPreset (presetIndex ("Init"));

    const std::pair<const char*, float> expected[] = {
        { "threshold", -24 }, { "sensitivity", 0.5f }, { "minInterval", 100 }, { "loHz", 20 },  { "hiHz", 20000 },
        { "rsEnable", 1 },    { "vsEnable", 1 },       { "rsMix", 0 },         { "vsMix", 0 },  { "rsPreset", 0 },
        { "vsPreset", 0 },    { "probability", 0.4f }, { "mutation", 0.9f },   { "bypass", 1 }, { "latencyMode", 1 },
    };
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (rawValue (processor, id), value) << id;
    // Init's curves are expected to equal template 0 of each kind.
    EXPECT_EQ (processor.curves().copy (CurveKind::swell), curveTemplatePoints (CurveKind::swell, 0));
    EXPECT_EQ (processor.curves().copy (CurveKind::shape), curveTemplatePoints (CurveKind::shape, 0));
}

// Reverse Crash goes first so that its swell values differ from the ones Kick Pumper writes. The
// swell is switched off, yet it still receives its table values: preset 0, length 500, reverb 0.4,
// mix 0 and a straight line.
TEST (FactoryPresets, KickPumperDisablesTheSwellButStillSetsIt)
{
    VeskAudioProcessor processor;
    processor.applyFactoryPreset (presetIndex ("Reverse Crash"));
    processor.applyFactoryPreset (presetIndex ("Kick Pumper"));

    EXPECT_EQ (rawValue (processor, "rsEnable"), 0.0f);
    EXPECT_EQ (rawValue (processor, "rsPreset"), 0.0f);
    EXPECT_EQ (rawValue (processor, "rsLength"), 500.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "rsReverb"), 0.4f);
    EXPECT_EQ (rawValue (processor, "rsMix"), 0.0f);
    EXPECT_EQ (processor.curves().copy (CurveKind::swell), (CurvePoints { P (0, 0), P (1, 1) }));
    EXPECT_EQ (rawValue (processor, "vsEnable"), 1.0f);
    EXPECT_EQ (rawValue (processor, "vsLength"), 450.0f);
    EXPECT_EQ (rawValue (processor, "hiHz"), 150.0f);
}

// Trap Snare Bloom goes first and leaves the shape on with a drawn curve, so the flat curve and
// the zeros must come from the second preset.
TEST (FactoryPresets, GhostAndCrashSilenceTheShapeWithAFlatCurve)
{
    for (const char* name : { "Vocal Ghost", "Reverse Crash" })
    {
        VeskAudioProcessor processor;
        processor.applyFactoryPreset (presetIndex ("Trap Snare Bloom"));
        processor.applyFactoryPreset (presetIndex (name));
        EXPECT_EQ (rawValue (processor, "vsEnable"), 0.0f) << name;
        EXPECT_EQ (rawValue (processor, "vsMix"), 0.0f) << name;
        EXPECT_EQ (processor.curves().copy (CurveKind::shape), flatShape) << name;
        EXPECT_EQ (rawValue (processor, "rsEnable"), 1.0f) << name;
        EXPECT_NE (processor.curves().copy (CurveKind::swell), curveTemplatePoints (CurveKind::swell, 0)) << name; // a drawn riser
    }
    // The other five presets draw a shape that is not flat.
    for (const char* name : { "Trap Snare Bloom", "Kick Pumper", "Drum Bus Movement", "Ambient Wash", "Aggressive Beat" })
        EXPECT_NE (getVeskFactoryPresets()[(size_t) presetIndex (name)].vsPoints, flatShape) << name;
}

// Indices 8, 9, 1000 and -1 all fall outside the eight presets. The whole state, including a shape
// set through replace, must stay equal to the snapshot, and the host must see no event.
TEST (FactoryPresets, IndexPastTheListChangesNothing)
{
    VeskAudioProcessor processor;
    applyNonDefaults (processor);
    processor.curves().replace (CurveKind::shape, flatShape);
    const StateSnapshot before (processor);
    HostRecorder host (processor);

    for (int index : { 8, 9, 1000, -1 })
    {
        processor.applyFactoryPreset (index);
        EXPECT_TRUE (StateSnapshot (processor) == before) << index;
    }
    EXPECT_TRUE (host.events.empty());
}

// Each of these 27 parameters gets begin, value and end, one parameter after another. The
// parameters left alone, such as probability and bypass, get no events.
TEST (FactoryPresets, HostSeesOneGesturePerParameterInOrder)
{
    const char* order[] = { "threshold", "sensitivity", "minInterval", "loHz",        "hiHz",     "dynamics", "rsLoHz",
                            "rsHiHz",    "vsLoHz",      "vsHiHz",      "knee",        "rsMode",   "rsColor",  "rsHarmony",
                            "rsDirection", "rsPitch",   "rsEnable",    "rsPreset",    "rsLength", "rsReverb", "rsMix",
                            "vsEnable",  "vsPreset",    "vsLength",    "vsIntensity", "vsMix",    "outputGain" };
    std::vector<std::string> expected;
    for (const char* id : order)
        for (const char* event : { "begin ", "value ", "end " })
            expected.push_back (event + std::string (id));
    // Guards the hand-typed list: 27 IDs times three events.
    ASSERT_EQ (expected.size(), 27u * 3u);

    VeskAudioProcessor processor;
    HostRecorder host (processor);
    processor.applyFactoryPreset (presetIndex ("Drum Bus Movement"));
    EXPECT_EQ (host.events, expected);

    // Even a preset that changes nothing is reported in full.
    host.events.clear();
    // Applying the same preset again writes values the parameters already hold; the host is still
    // expected to receive every gesture and every value event.
    processor.applyFactoryPreset (presetIndex ("Drum Bus Movement"));
    EXPECT_EQ (host.events, expected);
}

TEST (FactoryPresets, PresetCurvesShapeTheAudioWithoutAnEditor)
{
    const auto& ambient = getVeskFactoryPresets()[(size_t) presetIndex ("Ambient Wash")]; // "Ghost" and "Fade Out"
    // Pairs the curves drawn from the preset's own points with the formula curves for templates 2
    // and 3, which are the preset's template indices. This lets the check tell the drawn points
    // apart from the templates' built-in curves.
    const HeardHit::Expected presetCurves (HeardHit::drawn (CurveKind::swell, 2, ambient.rsPoints), HeardHit::drawn (CurveKind::shape, 3, ambient.vsPoints),
                                           HeardHit::formula (CurveKind::swell, 2), HeardHit::formula (CurveKind::shape, 3));
    // The preset is applied before any block, after one block, or after one block with two blocks
    // then processed, as each entry's text says.
    const HeardHit::ChangeTiming timings[] = {
        { "applied before the first block", true, 0, 1 },
        { "applied after the first block", false, 1, 1 },
        { "applied after the first block, two blocks later", false, 1, 2 },
    };
    // No editor exists here, so the preset's curves can reach the audio only through the processor
    // itself.
    for (const auto& timing : timings)
        EXPECT_TRUE (presetCurves.heardIn (HeardHit::listenAfter (timing, [] (VeskAudioProcessor& processor)
                                                                  { processor.applyFactoryPreset (presetIndex ("Ambient Wash")); })))
            << timing.what;
}
