/*
 * Builds and lays out the whole plug-in window in design pixels: the two module panels, the onset
 * view, a table-driven row of trigger knobs plus output gain, the preset box, bypass, the latency
 * and source choosers, the tempo field, the meters and the lamp. The knobs, choosers, tempo field
 * and bypass are each bound to a processor parameter through an attachment. The knobs() table
 * drives both construction and resized(), so each knob's slot, caption and tooltip are defined
 * once. A 30 Hz timer polls the processor's telemetry to flash the lamp and to enable or dim the
 * tempo field. Factory presets and the undo and redo keys both go through the one EditorUndo the
 * panels also record into.
 */
#include "ui/VeskContent.h"

#include "PluginProcessor.h"
#include "params/ParameterList.h"
#include "params/TypedParameters.h"
#include "state/FactoryPresets.h"
#include "ui/ReadingOrderTraverser.h"
#include "ui/TempoText.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

namespace
{
/** Width of one slot of the knob row: eleven slots across the content less its 24-pixel margins. */
int knobSlotWidth (int contentWidth) { return (contentWidth - 48) / 11; }

/** A latency choice as the box lists it: the host's "Low (250 ms)" reads "Low - 250 ms". */
juce::String latencyItemText (const char* choice)
{
    const juce::String text (choice);
    // The name is the text before the first " (" and the duration is the text between it and the
    // last ")". With no " (" JUCE returns the whole text as the name and an empty duration.
    const auto name = text.upToFirstOccurrenceOf (" (", false, false);
    const auto duration = text.fromFirstOccurrenceOf (" (", false, false).upToLastOccurrenceOf (")", false, false);
    return name + " - " + duration;
}

/** One wave layer of the emblem: from `start` along cubic segments (three points each), then down to the
    emblem's bottom right corner and back along its bottom edge. Coordinates are relative to `origin`. */
juce::Path emblemWave (juce::Point<float> origin, juce::Point<float> start, std::initializer_list<juce::Point<float>> cubicPoints)
{
    const std::vector<juce::Point<float>> p (cubicPoints);
    juce::Path wave;
    wave.startNewSubPath (origin + start);
    // Only whole triples become segments, so the back and middle waves' twelve points make four
    // curves and the front wave's nine make three.
    for (size_t i = 0; i + 2 < p.size(); i += 3)
        wave.cubicTo (origin + p[i], origin + p[i + 1], origin + p[i + 2]);
    // The outline drops from the last curve point to the bottom right corner. closeSubPath then
    // runs back to the start, which every caller puts on the bottom edge at y 34, so each wave is
    // filled down to the floor.
    wave.lineTo (origin + juce::Point<float> (40.0f, 34.0f));
    wave.closeSubPath();
    return wave;
}
} // namespace

VeskContent::VeskContent (VeskAudioProcessor& processorToControl) : processor (processorToControl), undo (processorToControl)
{
    // Both panels get the address of this content's undo, so their curve edits and the shortcuts
    // in keyPressed share one history.
    swellPanel = std::make_unique<ModulePanel> (processor, ModulePanel::Kind::Swell, &undo);
    shapePanel = std::make_unique<ModulePanel> (processor, ModulePanel::Kind::Shape, &undo);
    addAndMakeVisible (*swellPanel);
    addAndMakeVisible (*shapePanel);

    // The first callback holds a reference to the trigger source parameter and compares its index
    // on each call, so the view follows source changes live. The second callback reads the
    // processor's block counter. The flag tells the view whether it runs stand-alone.
    onsetVisualizer = std::make_unique<OnsetVisualizer> (
        processor.telemetry(),
        [&source = typedParameter<TriggerParameters::source> (processor.parameters)] { return source.getIndex() == TriggerParameters::sourceKey; },
        [this] { return processor.telemetry().blocksProcessed.load(); }, processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);
    addAndMakeVisible (*onsetVisualizer);

    // Each row is styled, captioned and attached to its parameter here; tooltips are added in a
    // second pass below.
    for (const auto& knob : knobs())
        configureKnob (knob.slider, knob.label, knob.labelText, knob.definition, knob.attachment, knob.suffix, knob.fill);
    thresholdKnob.keySteps = KeySteps::inUnits (1.0); // whole dB: a 48th of its 60 dB would land between them

    configurePresetBox();
    configureBypass();

    juce::StringArray latencies;
    // Items come from the parameter's own choice strings in index order, so item id i + 1 stands
    // for choice i once the attachment maps them.
    for (int i = 0; i < ProcessorParameters::latencyMode.count; ++i)
        latencies.add (latencyItemText (ProcessorParameters::latencyMode.choices[i]));
    configureChoiceBox (latencyBox, latencyLabel, "LATENCY", "Latency", ProcessorParameters::latencyMode, latencies,
                        "Look-ahead the swells use (= the plugin's latency). Lower = tighter response for interactive / MIDI use, but a "
                        "shorter maximum swell. High keeps the longest swells.",
                        latencyAttachment);
    const auto& source = TriggerParameters::source;
    configureChoiceBox (sourceBox, sourceLabel, "SOURCE", "Trigger Source", source, juce::StringArray (source.choices, source.count),
                        "Where the hits come from. Input: the track itself. Key Input: the plug-in's Key input bus - another track "
                        "routed to it. MIDI Notes: each note-on is a hit, its velocity the hit's loudness.",
                        sourceAttachment);
    configureTempoField();

    for (const auto& knob : knobs())
    {
        knob.slider.setTooltip (knob.tooltip);
        knob.slider.setDescription (knob.tooltip);
    }
    presetBox.setTitle ("Preset");
    bypassButton.setTitle ("Bypass");

    // Tab goes through the controls in reading order, each showing its focus.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    for (auto* control : ReadingOrderTraverser (*this).getAllComponents (this))
        control->setHasFocusOutline (true);

    // Each meter gets a function that loads an atomic level from the telemetry, so it reads the
    // latest level whenever it calls it, with no copy held here.
    inputMeter = std::make_unique<LevelMeter> ([this] { return processor.telemetry().inputLevel.load(); });
    outputMeter = std::make_unique<LevelMeter> ([this] { return processor.telemetry().outputLevel.load(); });
    addAndMakeVisible (*inputMeter);
    addAndMakeVisible (*outputMeter);
    addAndMakeVisible (lamp);

    setWantsKeyboardFocus (true); // a click on the background takes the focus, for undo and redo
    // Setting the design size runs resized() once every child above exists, which is why this
    // comes after them.
    setSize (designWidth, designHeight);
    // Thirty ticks a second drive the lamp's decay and the tempo field's enabled state in
    // timerCallback.
    startTimerHz (30);
}

// Stopping the timer first keeps a tick from running while the members it touches are being
// destroyed.
VeskContent::~VeskContent() { stopTimer(); }

std::vector<VeskContent::KnobRow> VeskContent::knobs()
{
    // The table is rebuilt on each call and holds references to members, so no controls are
    // copied. List order is configuration order, while slot sets the position from left to right,
    // which is why MIN INT (slot 3) comes before KNEE (slot 2). The six detector knobs fill in the
    // secondary text colour, probability, mutation and dynamics in Theme::triggerOn, and gain in
    // the primary text colour.
    return {
        { thresholdKnob, thresholdLabel, thresholdAttachment, "THRESHOLD", TriggerParameters::threshold, " dB", Theme::textSecondary, 0,
          "Onset detection threshold. Peaks above this trigger swells and shapes." },
        { sensitivityKnob, sensitivityLabel, sensitivityAttachment, "SENSITIVITY", TriggerParameters::sensitivity, "", Theme::textSecondary, 1,
          "Adaptive sensitivity. Higher values catch quieter onsets but risk false fires." },
        { minIntervalKnob, minIntervalLabel, minIntervalAttachment, "MIN INT", TriggerParameters::minInterval, " ms", Theme::textSecondary, 3,
          "Refractory time. The detector ignores triggers for this long after each fire." },
        { kneeKnob, kneeLabel, kneeAttachment, "KNEE", TriggerParameters::knee, "", Theme::textSecondary, 2,
          "Soft-knee trigger. 0 = every detected hit fires at full strength. Higher makes the effect ramp in with how hard each "
          "transient hits - glancing hits stay subtle, strong hits go full." },
        { loHzKnob, loHzLabel, loHzAttachment, "LOW HZ", TriggerParameters::loHz, " Hz", Theme::textSecondary, 4,
          "Low edge of the trigger band. Only transients with new energy above this fire Vesk." },
        { hiHzKnob, hiHzLabel, hiHzAttachment, "HIGH HZ", TriggerParameters::hiHz, " Hz", Theme::textSecondary, 5,
          "High edge of the trigger band. Set Low/High to e.g. 20-150 Hz to fire on kicks only." },
        { probabilityKnob, probabilityLabel, probabilityAttachment, "PROBABILITY", TriggerParameters::probability, "", Theme::triggerOn, 6,
          "Chance each detected onset actually fires (0-100%). Each module rolls independently." },
        { mutationKnob, mutationLabel, mutationAttachment, "MUTATION", TriggerParameters::mutation, "", Theme::triggerOn, 7,
          "Per-onset depth variation. 0 = exact same shape every time; higher = more organic, drummer-like feel." },
        { dynamicsKnob, dynamicsLabel, dynamicsAttachment, "DYNAMICS", TriggerParameters::dynamics, "", Theme::triggerOn, 8,
          "How much each hit's own loudness and brightness shape its swell + volume event. 0 = every hit identical; higher = louder "
          "hits swell bigger, brighter hits stay shorter." },
        { gainKnob, gainLabel, gainAttachment, "GAIN", ProcessorParameters::outputGain, " dB", Theme::textPrimary, gainSlot,
          "Master output trim, applied after both modules." },
    };
}

void VeskContent::configureKnob (juce::Slider& slider, juce::Label& label, const juce::String& labelText, const FloatSpec& definition,
                                 std::unique_ptr<SliderAttachment>& attachment, const juce::String& suffix, juce::Colour fill)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The value box, 60 x 18 below the knob, is editable (the false means not read-only), and its
    // outline is made transparent on the next lines.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
    slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::textBoxTextColourId, Theme::textPrimary);
    slider.setTextValueSuffix (suffix);
    // The caption text also serves as the slider's accessible title.
    slider.setTitle (labelText);
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Theme::textPrimary);
    // Captions such as "PROBABILITY" are wider than a 52-pixel knob: they take the knob's whole slot,
    // less a gap, a little smaller than other labels, and may condense to 80 % rather than end in an
    // ellipsis.
    label.setFont (VeskLookAndFeel::textFont (captionHeight, "Medium"));
    // One pixel above and below and none at the sides, so the caption can use all the width
    // resized() gives it.
    label.setBorderSize ({ 1, 0, 1, 0 });
    label.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (label);

    // The attachment takes the range and current value from the parameter, so neither is set on
    // the slider here. It is stored through the reference into the member, so it lives as long as
    // this content.
    attachment = std::make_unique<SliderAttachment> (processor.parameters, definition.id, slider);
}

void VeskContent::configurePresetBox()
{
    VeskLookAndFeel::setBoxColours (presetBox, Theme::textPrimary);
    // The box hands a chosen factory preset back here instead of applying it itself, so its curves
    // and parameters land in one undo step.
    presetBox.applyFactoryPreset = [this] (int index) { applyFactoryPresetAsOneStep (index); };
    presetBox.setTooltip ("Factory presets - full plugin states curated per source type. Each preset sets every parameter and both curves. "
                          "Your own presets follow them: Save preset... keeps the current settings under a name. A * after the name: "
                          "settings or curves changed since the preset was loaded; pick it again to go back to it.");
    presetBox.showWhetherChanged(); // the panels have put the curves they start with in place
    addAndMakeVisible (presetBox);
}

void VeskContent::configureBypass()
{
    bypassButton.setButtonText ("BYPASS");
    bypassButton.setClickingTogglesState (true);
    bypassButton.setColour (juce::TextButton::buttonColourId, Theme::surface);
    // When bypassed the button is lit in the swell accent with on-accent text; otherwise it is a
    // plain surface with secondary text.
    bypassButton.setColour (juce::TextButton::buttonOnColourId, Theme::swellAccent);
    bypassButton.setColour (juce::TextButton::textColourOffId, Theme::textSecondary);
    bypassButton.setColour (juce::TextButton::textColourOnId, Theme::textOnAccent);
    bypassButton.setTooltip ("Global bypass - passes audio through untouched (latency-compensated).");
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters, ProcessorParameters::bypass.id, bypassButton);
}

void VeskContent::configureChoiceBox (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText, const juce::String& title,
                                      const ChoiceSpec& definition, const juce::StringArray& items, const juce::String& tooltip,
                                      std::unique_ptr<ComboBoxAttachment>& attachment)
{
    addCaption (caption, captionText);

    // The attachment maps choice index i to item id i + 1, so a list of another length would
    // select wrong or missing items.
    jassert (items.size() == definition.count);
    // Ids start at 1 because a ComboBox keeps id 0 for no selection.
    box.addItemList (items, 1);
    VeskLookAndFeel::setBoxColours (box, Theme::textPrimary);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTooltip (tooltip);
    box.setTitle (title);
    addAndMakeVisible (box);
    attachment = std::make_unique<ComboBoxAttachment> (processor.parameters, definition.id, box);
}

void VeskContent::addCaption (juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setColour (juce::Label::textColourId, Theme::textPrimary);
    addAndMakeVisible (caption);
}

void VeskContent::configureTempoField()
{
    addCaption (tempoLabel, "TEMPO");

    // A box filled up to the tempo, its value written over it; a drag sets it, a click types it.
    tempoField.setSliderStyle (juce::Slider::LinearBar);
    tempoField.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 0, 0);
    tempoField.setColour (juce::Slider::trackColourId, Theme::knobTrack);
    tempoField.setColour (juce::Slider::textBoxTextColourId, Theme::textPrimary);
    tempoField.setTextValueSuffix (" BPM");
    tempoField.setTitle ("Own Tempo");
    tempoField.keySteps = KeySteps::inUnits (1.0); // a tempo is set in whole beats per minute
    addAndMakeVisible (tempoField);
    tempoAttachment = std::make_unique<SliderAttachment> (processor.parameters, ProcessorParameters::ownTempo.id, tempoField);
    // Called once here so the field starts enabled or dimmed correctly before the first timer
    // tick.
    showTempoSource();
}

void VeskContent::showTempoSource()
{
    const auto& telemetry = processor.telemetry();
    // Both telemetry values are atomics, each loaded once per call.
    const bool fromHost = telemetry.tempoFromHost.load();
    juce::String tooltip ("Vesk's own tempo: lengths in note values follow it while the host gives no tempo (the stand-alone, JACK "
                          "without a timebase master). Drag it, or click it and type.");
    if (fromHost)
        tooltip << "\nThe host gives the tempo now (" << tempoText (telemetry.tempoBpm.load()) << "): Vesk follows the host's.";
    // The field and its caption dim together while the host supplies the tempo.
    tempoField.setEnabled (! fromHost);
    tempoLabel.setEnabled (! fromHost);
    // The text is rebuilt on each 30 Hz tick but set only when it differs, for example when the
    // host starts or stops giving a tempo or its tempo moves from 120 to 128.25. This keeps the
    // tooltip and description from being reset thirty times a second.
    if (tooltip == tempoField.getTooltip())
        return;
    tempoField.setTooltip (tooltip);
    tempoField.setDescription (tooltip);
}

void VeskContent::applyFactoryPresetAsOneStep (int index)
{
    const auto& presets = getVeskFactoryPresets();
    // An index outside the factory list does nothing and opens no undo group.
    if (index < 0 || index >= (int) presets.size())
        return;

    // One step: both curves, recorded first so that an undo restores them after the template
    // choices went back, then every parameter the preset writes.
    const EditorUndo::Group oneStep (undo);
    const auto& preset = presets[(size_t) index];
    for (auto* panel : { swellPanel.get(), shapePanel.get() })
    {
        const bool swell = panel->kind == ModulePanel::Kind::Swell;
        const auto kind = swell ? CurveKind::swell : CurveKind::shape;
        undo.recordCurve (kind, processor.curves().copy (kind),
                          panel->chosenTemplate(), swell ? preset.rsPoints : preset.vsPoints, swell ? preset.rsPreset : preset.vsPreset,
                          [panel] (const CurvePoints& points) { panel->showCurve (points); });
    }
    // This runs while oneStep is still in scope, so the parameter writes it makes join the same
    // step as the curves.
    processor.applyFactoryPreset (index);
}

bool VeskContent::keyPressed (const juce::KeyPress& key)
{
    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS.
    const auto command = juce::ModifierKeys::commandModifier;
    // KeyPress equality compares modifiers exactly, so Ctrl+Shift+Z fails this first test and
    // reaches the redo branch.
    if (key == juce::KeyPress ('z', command, 0))
        undo.undo();
    else if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
        undo.redo();
    else
        return false;
    // Only the three shortcuts are claimed; any other key has already returned false and passes on
    // to the parent.
    return true;
}

void VeskContent::timerCallback()
{
    // Polled on every tick because the host can start or stop giving a tempo at any time.
    showTempoSource();
    const int count = processor.telemetry().onsetCount.load();
    // Any change of the counter lights the lamp fully, so several onsets between two ticks show as
    // one flash.
    if (count != lastOnsetCount)
    {
        lastOnsetCount = count;
        onsetFlash = 1.0f;
    }
    else
    {
        // The flash decays by 0.78 per tick. 0.78 to the 19th power is about 0.009, so a flash
        // snaps to zero on the 19th quiet tick, about 0.63 s at 30 Hz.
        onsetFlash *= 0.78f;
        if (onsetFlash < 0.01f)
            onsetFlash = 0.0f;
    }
    // Snapping to exactly zero means later ticks pass setLevel an unchanged value, so it stops
    // repainting.
    lamp.setLevel (onsetFlash);
}

std::unique_ptr<juce::ComponentTraverser> VeskContent::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderTraverser> (*this);
}

void VeskContent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Below 100 pixels in either direction nothing is moved, and the last layout stays in place.
    if (w < 100 || h < 100)
        return;

    // Both are placed from the right edge. At 760 wide the preset box spans 556 to 736, leaving
    // the 24-pixel margin, and bypass spans 474 to 548, 8 pixels to its left.
    presetBox.setBounds (w - 204, 21, 180, 26);
    bypassButton.setBounds (w - 286, 21, 74, 26);

    // The upper body: header, onset view, then the two panels side by side.
    auto body = getLocalBounds().reduced (24);
    // Each removal is capped at the height left, so a short window yields empty rectangles instead
    // of negative heights.
    body.removeFromTop (juce::jmin (body.getHeight(), 36));
    if (onsetVisualizer != nullptr)
        onsetVisualizer->setBounds (body.removeFromTop (juce::jmin (body.getHeight(), 64)));
    if (swellPanel != nullptr && shapePanel != nullptr)
    {
        body.removeFromTop (juce::jmin (body.getHeight(), 10));
        // The panels get all but 220 of the remaining pixels, never less than 180. At 634 high,
        // 476 remain here and the panels get 256.
        auto row = body.removeFromTop (juce::jmin (body.getHeight(), juce::jmax (180, body.getHeight() - 220)));
        const int width = row.getWidth();
        // Each panel gets width / 2 - 4 with an 8-pixel gap between, so 712 splits into 352, 8 and
        // 352. The jmax calls keep a narrow row from giving negative widths.
        const int leftWidth = juce::jmin (width, width / 2 - 4);
        swellPanel->setBounds (row.removeFromLeft (juce::jmax (0, leftWidth)));
        row.removeFromLeft (8);
        shapePanel->setBounds (row.withWidth (juce::jmax (0, width - leftWidth - 8)));
    }

    // Each caption sits on top of its knob, as wide as the knob's slot less an 8-pixel gap (or the gain
    // knob): condensed captions side by side stay a gap apart.
    const int slotWidth = knobSlotWidth (w);
    // The 2 matches the caption label's one-pixel top and bottom border.
    const int captionBoxHeight = 2 + 6 + juce::roundToInt (captionHeight + 0.5f);
    for (const auto& knob : knobs())
    {
        if (knob.slot == gainSlot)
            knob.slider.setBounds (w - 114, h - 76, 80, 70);
        else
            knob.slider.setBounds (30 + knob.slot * slotWidth, h - 150, slotWidth - 12, 72);
        const auto bounds = knob.slider.getBounds();
        // A row caption is 56 wide, the slot less 8, since that beats the knob's 52. Centred on
        // knobs 64 apart, neighbouring captions keep 8 pixels between them. The gain caption takes
        // the gain knob's own 80.
        const int captionWidth = juce::jmax (bounds.getWidth(), slotWidth - 8);
        // The caption's bottom edge sits on the knob's top edge.
        knob.label.setBounds (bounds.getCentreX() - captionWidth / 2, bounds.getY() - captionBoxHeight, captionWidth, captionBoxHeight);
    }

    lamp.setBounds (w - 50, h - 190, 10, 10);
    if (inputMeter != nullptr)
        inputMeter->setBounds (w - 210, h - 67, 80, 6);
    if (outputMeter != nullptr)
        outputMeter->setBounds (w - 210, h - 49, 80, 6);
    // The latency and tempo pairs share the bottom line, each caption just left of its control.
    latencyLabel.setBounds (24, h - 70, 58, 24);
    latencyBox.setBounds (84, h - 70, 150, 24);
    tempoLabel.setBounds (250, h - 70, 50, 24);
    tempoField.setBounds (300, h - 70, 100, 24);
    // Beside the "TRIGGER" heading, on the line of the lamp, above the detector knobs it feeds.
    sourceLabel.setBounds (152, h - 197, 58, 24);
    sourceBox.setBounds (212, h - 197, 150, 24);
}

void VeskContent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.fillAll (Theme::background);

    // Header: the emblem in its 44 x 44 box, a gap of 10, then the title. Repaints of the lamp or of a
    // child skip it: building its paths and glyphs is the face's main cost.
    auto header = juce::Rectangle<int> (24, 8, w - 48, juce::jmin (h, 60) - 16);
    if (g.clipRegionIntersects (header))
    {
        const auto emblemBox = header.removeFromLeft (juce::jmin (header.getWidth(), 44));
        header.removeFromLeft (juce::jmin (header.getWidth(), 10));
        // Subtracting half of the emblem's 40 x 34 from the box centre centres the emblem in its
        // box.
        paintEmblem (g, emblemBox.toFloat().getCentre() - juce::Point<float> (20.0f, 17.0f));
        paintTitle (g, header.toFloat());
    }

    g.setColour (Theme::border);
    // A one-pixel rule across the content width, 200 pixels above the bottom, sets off the trigger
    // row.
    g.fillRect (24, h - 200, w - 48, 1);

    if (const juce::Rectangle<int> trigger (24, h - 192, 120, 18); g.clipRegionIntersects (trigger))
    {
        g.setColour (Theme::textPrimary);
        g.setFont (VeskLookAndFeel::textFont (13.0f, "Heavy", 0.15f));
        g.drawText ("TRIGGER", trigger, juce::Justification::topLeft, true);
    }

    // Separates the six detector knobs from probability, mutation and dynamics.
    const float dividerX = (float) (24 + 6 * knobSlotWidth (w));
    // The clip test uses a 4-pixel-wide box around the 2.5-pixel line, rounded out to whole
    // pixels.
    if (g.clipRegionIntersects (juce::Rectangle<float> (dividerX - 2.0f, (float) (h - 166), 4.0f, 92.0f).getSmallestIntegerContainer()))
    {
        g.setColour (Theme::textSecondary);
        g.drawLine (dividerX, (float) (h - 166), dividerX, (float) (h - 74), 2.5f);
    }

    // The captions sit just left of the meters placed in resized(), IN beside the input meter and
    // OUT beside the output meter.
    if (const juce::Rectangle<int> meterCaptions (w - 242, h - 73, 28, 32); g.clipRegionIntersects (meterCaptions))
    {
        g.setColour (Theme::textPrimary);
        g.setFont (VeskLookAndFeel::textFont (11.0f, "Medium"));
        g.drawText ("IN", juce::Rectangle<int> (w - 242, h - 73, 28, 14), juce::Justification::centredRight, true);
        g.drawText ("OUT", juce::Rectangle<int> (w - 242, h - 55, 28, 14), juce::Justification::centredRight, true);
    }
}

void VeskContent::paintEmblem (juce::Graphics& g, juce::Point<float> origin) const
{
    // A breaking wave in a 40 x 34 box: the tall back wave curling over to the right, a middle wave in
    // front of it and a low front swell, with spray along the crest.
    using P = juce::Point<float>;
    // Each wave is filled over the one before it, so the layers read back to front.
    g.setColour (Theme::emblemWaveBack);
    g.fillPath (emblemWave (origin, { 0.0f, 34.0f },
                            { P (3.0f, 22.0f), P (10.0f, 9.0f), P (21.0f, 4.0f), P (28.0f, 1.0f), P (36.0f, 1.5f), P (39.5f, 8.0f),
                              P (35.5f, 5.5f), P (31.0f, 7.0f), P (30.5f, 11.5f), P (30.0f, 17.0f), P (34.0f, 22.0f), P (40.0f, 24.0f) }));

    g.setColour (Theme::emblemWaveMiddle);
    g.fillPath (emblemWave (origin, { 3.0f, 34.0f },
                            { P (7.0f, 26.0f), P (13.0f, 16.0f), P (22.0f, 13.0f), P (27.0f, 11.5f), P (32.0f, 13.0f), P (33.5f, 16.5f),
                              P (29.5f, 15.0f), P (26.5f, 17.5f), P (27.0f, 21.0f), P (27.5f, 26.0f), P (33.0f, 29.5f), P (40.0f, 30.0f) }));

    g.setColour (Theme::emblemWaveFront);
    g.fillPath (emblemWave (origin, { 0.0f, 34.0f },
                            { P (2.0f, 31.5f), P (5.0f, 30.0f), P (9.0f, 30.0f), P (13.0f, 30.0f), P (15.5f, 31.0f), P (14.5f, 33.0f),
                              P (20.0f, 31.0f), P (30.0f, 30.5f), P (40.0f, 32.0f) }));

    struct Spray
    {
        float x, y, diameter;
    };
    const Spray spray[] = { { 17.6f, 4.59f, 4.4f }, { 22.8f, 2.55f, 4.4f }, { 27.6f, 2.55f, 4.4f }, { 32.0f, 3.57f, 4.4f },
                            { 35.4f, 5.61f, 4.4f }, { 36.0f, 1.36f, 2.56f }, { 38.6f, 2.55f, 2.56f }, { 12.0f, 27.2f, 2.56f },
                            { 6.8f, 28.56f, 2.56f } };
    // Drawn after the waves so the dots sit on top. Each is a circle of its diameter, centred on
    // its point and offset by the same origin as the waves.
    g.setColour (Theme::emblemSpray);
    for (const auto& dot : spray)
        g.fillEllipse (juce::Rectangle<float> (dot.diameter, dot.diameter).withCentre (origin + juce::Point<float> (dot.x, dot.y)));
}

void VeskContent::paintTitle (juce::Graphics& g, juce::Rectangle<float> textArea) const
{
    const juce::Colour letterColours[] = { Theme::swellAccent, Theme::triggerOn, Theme::shapeAccent, Theme::textPrimary };
    const juce::String title ("VESK");
    const auto font = VeskLookAndFeel::textFont (32.0f, "Heavy", 0.18f);
    g.setFont (font);

    // Letter by letter, each in its own colour, each starting where the previous one's advance ends.
    float x = textArea.getX();
    for (int i = 0; i < title.length(); ++i)
    {
        const juce::String letter = title.substring (i, i + 1);
        // Four colours for four letters, so i % 4 gives each letter its own colour.
        g.setColour (letterColours[i % 4]);
        // Only the drawing position is rounded to whole pixels; x keeps the exact sum of the
        // advances, so rounding errors don't build up across letters.
        g.drawText (letter, textArea.withX ((float) juce::roundToInt (x)), juce::Justification::centredLeft, true);
        x += font.getStringWidthFloat (letter);
    }
}
