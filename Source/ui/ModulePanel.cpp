#include "ui/ModulePanel.h"

#include "PluginProcessor.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include <cmath>

namespace
{
/** What differs between the two kinds of panel: texts, parameter names and the knob block. */
struct KindTraits
{
    const char* title;
    const char* prefix;
    const char* amountCaption;
    const char* amountParameterSuffix;
    const char* lengthTooltip;
    const char* amountTooltip;
    const char* mixTooltip;
    const char* enableTooltip;
    const char* curveTooltip;
    int knobBlockWidth;
    int knobColumns;
};

const KindTraits& traitsFor (ModulePanel::Kind kind)
{
    static const KindTraits swell { "REVERSE SWELL",
                                    "rs",
                                    "REVERB",
                                    "Reverb",
                                    "Duration of each reverse swell. Longer = grander build-up, shorter = tighter.",
                                    "Reverb amount baked into the swell. Higher = more ethereal/washy tail.",
                                    "Wet level of the reverse swell mixed into the output.",
                                    "Enable / bypass the Reverse Swell module.",
                                    "Drawable swell envelope. Click to add points, drag to move, right-click to delete.",
                                    144,
                                    2 };
    static const KindTraits shape { "VOLUME SHAPE",
                                    "vs",
                                    "INTENSITY",
                                    "Intensity",
                                    "Duration of each volume shape, applied after the onset.",
                                    "Effect intensity. 0 = no change, 1 = full shape applied.",
                                    "Wet/dry blend of the shaped signal against the original.",
                                    "Enable / bypass the Volume Shape module.",
                                    "Drawable gain envelope. Mid line (0.5) = unity, below = duck, above = boost.",
                                    84,
                                    1 };
    return kind == ModulePanel::Kind::Swell ? swell : shape;
}

const char* const templateTooltip = "Starting curve template. You can edit the curve afterward.";
const char* const bandTooltip = "Multiband target - the band of the spectrum this module affects. Narrow it (e.g. lows only) to act on "
                                "just part of the signal. Full range = whole signal.";
const char* const engineNames[] = { "REVERB", "SPECTRAL" };
constexpr int spectralEngine = 1;

/** A parameter write from the editor, announced to the host as one gesture. */
void setAsGesture (juce::RangedAudioParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

void configureCaption (juce::Label& caption, const juce::String& text, juce::Justification justification, juce::Colour colour)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (justification);
    caption.setColour (juce::Label::textColourId, colour);
}

/** Lists a choice parameter's choices as items 1, 2, ..., the numbering its combo-box attachment uses. */
void addChoices (juce::ComboBox& box, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (tree.getParameter (parameterID)))
        box.addItemList (choice->choices, 1);
}

/** Removes a strip of `amount` pixels (never negative, never more than is left) from the left. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int amount) { return area.removeFromLeft (juce::jmax (0, amount)); }
} // namespace

ModulePanel::ModulePanel (VeskAudioProcessor& processorToControl, Kind panelKind)
    : processor (processorToControl)
    , kind (panelKind)
    , accent (panelKind == Kind::Swell ? Theme::swellAccent : Theme::shapeAccent)
    , title (traitsFor (panelKind).title)
    , prefix (traitsFor (panelKind).prefix)
    , enableButton (accent)
    , enableParameterID (prefix + "Enable")
{
    const auto& traits = traitsFor (kind);
    auto& tree = processor.parameters;

    curveEditor.accent = accent;
    curveEditor.unityLine = kind == Kind::Shape;
    addAndMakeVisible (curveEditor);

    // The processor's list wins when it holds a curve; otherwise template 0 starts the panel, and the
    // processor's list follows the editor from here on.
    auto& listed = processorPoints();
    curveEditor.setControlPoints (listed.size() >= 2 ? listed : curveTemplatePoints (curveKind(), 0));
    curveEditor.onChange = [this]
    {
        pushCurve();
        processorPoints() = curveEditor.points;
    };
    listed = curveEditor.points;

    enableButton.setClickingTogglesState (true);
    addAndMakeVisible (enableButton);
    enableValue = tree.getRawParameterValue (enableParameterID);
    if (enableValue != nullptr)
        enableButton.setToggleState (enableValue->load() > 0.5f, juce::dontSendNotification);
    enableButton.onClick = [this] { writeEnable(); };

    configureKnob (lengthKnob, lengthLabel, "LENGTH", prefix + "Length", lengthAttachment, " ms");
    configureKnob (amountKnob, amountLabel, traits.amountCaption, prefix + traits.amountParameterSuffix, amountAttachment, {});
    configureKnob (mixKnob, mixLabel, "MIX", prefix + "Mix", mixAttachment, {});
    lengthKnob.setTooltip (traits.lengthTooltip);
    amountKnob.setTooltip (traits.amountTooltip);
    mixKnob.setTooltip (traits.mixTooltip);
    enableButton.setTooltip (traits.enableTooltip);
    templateBox.setTooltip (templateTooltip);
    curveEditor.setTooltip (traits.curveTooltip);

    VeskLookAndFeel::setBoxColours (templateBox, Theme::textPrimary);
    const auto names = presetNames();
    for (size_t i = 0; i < names.size(); ++i)
        templateBox.addItem (names[i], (int) i + 1);
    templateBox.setSelectedItemIndex (0, juce::dontSendNotification);
    templateBox.onChange = [this] { chooseTemplate(); };
    addAndMakeVisible (templateBox);

    configureBand();

    if (kind == Kind::Swell)
        configureSwellControls();

    pushCurve();
    startTimerHz (8);
}

ModulePanel::~ModulePanel() { stopTimer(); }

CurvePoints& ModulePanel::processorPoints() noexcept
{
    return kind == Kind::Swell ? processor.swellCurvePoints : processor.shapeCurvePoints;
}

const std::atomic<int>& ModulePanel::fireCounter() const noexcept
{
    return kind == Kind::Swell ? processor.swellOnsetCount : processor.shapeOnsetCount;
}

int ModulePanel::currentModeIndex() const noexcept { return modeParameter != nullptr ? modeParameter->getIndex() : 0; }

std::vector<juce::String> ModulePanel::presetNames() const
{
    // The template parameter's choices are the templates, in template order.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (processor.parameters.getParameter (prefix + "Preset")))
        return { choice->choices.begin(), choice->choices.end() };
    return {};
}

void ModulePanel::configureKnob (juce::Slider& knob, juce::Label& caption, const juce::String& captionText, const juce::String& parameterID,
                                 std::unique_ptr<SliderAttachment>& attachment, const juce::String& suffix)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setPopupDisplayEnabled (true, true, nullptr, 2000);
    knob.setColour (juce::Slider::rotarySliderFillColourId, accent);
    knob.setTextValueSuffix (suffix);
    addAndMakeVisible (knob);

    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, Theme::textSecondary);
    addAndMakeVisible (caption);

    attachment = std::make_unique<SliderAttachment> (processor.parameters, parameterID, knob);
}

void ModulePanel::configureChoiceBox (juce::ComboBox& box, juce::Label& caption, const juce::String& captionText,
                                      const juce::String& parameterID, std::unique_ptr<ComboBoxAttachment>& attachment,
                                      const juce::String& tooltip)
{
    VeskLookAndFeel::setBoxColours (box, Theme::textPrimary);
    addChoices (box, processor.parameters, parameterID);
    box.setTooltip (tooltip);
    addAndMakeVisible (box);
    attachment = std::make_unique<ComboBoxAttachment> (processor.parameters, parameterID, box);

    configureCaption (caption, captionText, juce::Justification::centredLeft, Theme::textSecondary);
    addAndMakeVisible (caption);
}

void ModulePanel::configureBand()
{
    bandSlider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    bandSlider.setRange (20.0, 20000.0, 1.0);
    bandSlider.setSkewFactorFromMidPoint (1000.0);
    bandSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    bandSlider.setColour (juce::Slider::trackColourId, accent.withAlpha ((juce::uint8) 0xa6));
    bandSlider.setColour (juce::Slider::backgroundColourId, Theme::knobTrack);
    bandSlider.setColour (juce::Slider::thumbColourId, accent);
    bandSlider.setPopupDisplayEnabled (true, true, this, 2000);
    bandSlider.setTooltip (bandTooltip);

    auto& tree = processor.parameters;
    loParameter = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter (prefix + "LoHz"));
    hiParameter = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter (prefix + "HiHz"));
    if (loParameter != nullptr && hiParameter != nullptr)
        bandSlider.setMinAndMaxValues (loParameter->get(), hiParameter->get(), juce::dontSendNotification);
    bandSlider.onValueChange = [this] { writeBand(); };
    addAndMakeVisible (bandSlider);

    configureCaption (targetLabel, "TARGET", juce::Justification::centredLeft, Theme::textSecondary);
    configureCaption (bandReadout, {}, juce::Justification::centredRight, Theme::textPrimary);
    addAndMakeVisible (targetLabel);
    addAndMakeVisible (bandReadout);
    updateBandReadout();
}

void ModulePanel::configureSwellControls()
{
    auto& tree = processor.parameters;

    modeButton.setColour (juce::TextButton::buttonColourId, Theme::surface);
    modeButton.setColour (juce::TextButton::textColourOffId, Theme::swellAccentText);
    modeButton.setTooltip ("Swell engine. Reverb = reverse-reverb of the hit. Spectral = a frozen-spectrum bloom from the hit's timbre. "
                           "Click to switch.");
    modeParameter = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("rsMode"));
    modeButton.onClick = [this] { switchEngine(); };
    addAndMakeVisible (modeButton);
    updateModeButtonText();

    configureKnob (colourKnob, colourLabel, "COLOR", "rsColor", colourAttachment, {});
    colourKnob.setTooltip ("Lowpass that opens as the swell rises into the hit, so it brightens into the transient. 0 = off.");

    configureChoiceBox (harmonyBox, harmonyLabel, "HARMONY", "rsHarmony", harmonyAttachment,
                        "Spectral mode: each swell blooms into this chord, built from the hit's own timbre. 'Played (MIDI)' follows the "
                        "chord you hold on a MIDI track routed to Vesk.");

    configureKnob (pitchKnob, pitchLabel, "PITCH", "rsPitch", pitchAttachment, " st");
    pitchKnob.setTooltip ("Pitch riser, in semitones. Positive sweeps the swell up into the hit (resolving on its true pitch); negative "
                          "dives down. In tail mode the sweep runs outward from the hit. 0 = off.");

    configureChoiceBox (directionBox, directionLabel, "DIR", "rsDirection", directionAttachment,
                        "Where the swell sits relative to the hit. Before = builds into the hit (the classic swell). After = a tail "
                        "that decays out of the hit. Both = one onset fires a riser and a tail.");

    showHarmonyFor (currentModeIndex());
    resized();
}

juce::String ModulePanel::formatBandEdge (double hz)
{
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, hz < 10000.0 ? 1 : 0) + "k";
    return juce::String (juce::roundToInt (hz));
}

void ModulePanel::updateBandReadout()
{
    bandReadout.setText (formatBandEdge (bandSlider.getMinValue()) + " - " + formatBandEdge (bandSlider.getMaxValue()) + " Hz",
                         juce::dontSendNotification);
}

void ModulePanel::updateModeButtonText()
{
    modeButton.setButtonText (engineNames[juce::jlimit (0, 1, currentModeIndex())]); // repaints only on a new text
}

void ModulePanel::pushCurve()
{
    CurveTable moduleTable;
    pointTableToModuleTable (curveKind(), curveEditor.table, moduleTable);
    processor.pushCurveTable (curveKind(), moduleTable);
}

void ModulePanel::chooseTemplate()
{
    const int index = templateBox.getSelectedItemIndex();
    curveEditor.setControlPoints (curveTemplatePoints (curveKind(), index));
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (prefix + "Preset")))
        setAsGesture (*choice, (float) index);
}

void ModulePanel::writeEnable()
{
    if (auto* enable = dynamic_cast<juce::AudioParameterBool*> (processor.parameters.getParameter (enableParameterID)))
        setAsGesture (*enable, enableButton.getToggleState() ? 1.0f : 0.0f);
}

void ModulePanel::writeBand()
{
    if (loParameter != nullptr && hiParameter != nullptr)
    {
        setAsGesture (*loParameter, (float) bandSlider.getMinValue());
        setAsGesture (*hiParameter, (float) bandSlider.getMaxValue());
    }
    updateBandReadout();
}

void ModulePanel::switchEngine()
{
    if (modeParameter != nullptr)
    {
        const int choices = juce::jmax (1, modeParameter->choices.size());
        setAsGesture (*modeParameter, (float) ((modeParameter->getIndex() + 1) % choices));
    }
    updateModeButtonText();
    showHarmonyFor (currentModeIndex());
    resized();
}

void ModulePanel::showHarmonyFor (int modeIndex)
{
    harmonyBox.setVisible (modeIndex == spectralEngine);
    harmonyLabel.setVisible (modeIndex == spectralEngine);
}

void ModulePanel::timerCallback()
{
    syncEnable();
    syncBand();
    syncEngine();
    showFires();
    reloadCurves();
}

void ModulePanel::syncEnable()
{
    if (enableValue == nullptr)
        return;
    const bool on = enableValue->load() > 0.5f;
    if (enableButton.getToggleState() != on)
        enableButton.setToggleState (on, juce::dontSendNotification);
}

void ModulePanel::syncBand()
{
    if (loParameter == nullptr || hiParameter == nullptr)
        return;
    const float low = loParameter->get();
    const float high = hiParameter->get();
    if (std::abs (bandSlider.getMinValue() - low) > 0.5 || std::abs (bandSlider.getMaxValue() - high) > 0.5)
    {
        bandSlider.setMinAndMaxValues (low, high, juce::dontSendNotification);
        updateBandReadout();
    }
}

void ModulePanel::syncEngine()
{
    if (modeParameter == nullptr || modeParameter->getIndex() == lastModeIndex)
        return;
    lastModeIndex = modeParameter->getIndex();
    updateModeButtonText();
    if (kind == Kind::Swell)
    {
        showHarmonyFor (lastModeIndex);
        resized();
    }
}

void ModulePanel::showFires()
{
    const int count = fireCounter().load();
    if (count == lastFireCount)
        return;
    lastFireCount = count;
    curveEditor.flash = 1.0f;
    curveEditor.startTimer (16);
    curveEditor.repaint();
}

void ModulePanel::reloadCurves()
{
    const int version = processor.curvesVersion.load();
    if (version == lastCurvesVersion)
        return;
    lastCurvesVersion = version;
    if (processorPoints().size() < 2)
        return;
    curveEditor.setControlPoints (processorPoints());
    pushCurve();
}

void ModulePanel::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().reduced (1.0f);
    const float width = body.getWidth();
    const float height = body.getHeight();
    if (width < 4.0f || height < 4.0f)
        return;

    const float alpha = enableButton.getToggleState() ? 1.0f : 0.45f;

    g.setColour (Theme::surfaceRaised);
    g.fillRoundedRectangle (body, 8.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (body, 8.0f, 1.0f);

    g.setColour (accent.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle ({ 13.0f, 1.0f, juce::jmax (0.0f, width - 24.0f), 4.0f }, 2.0f);

    const float titleRoom = juce::jmax (0.0f, width - 32.0f);
    const int titleWidth = juce::roundToInt (titleRoom - juce::jmin (titleRoom, 28.0f));
    const int titleHeight = juce::roundToInt (juce::jmax (0.0f, juce::jmin (height - 4.0f, 32.0f) - 8.0f));
    g.setColour (Theme::textPrimary.withMultipliedAlpha (alpha));
    g.setFont (VeskLookAndFeel::textFont (17.0f, "Heavy", 0.18f));
    g.drawText (title, juce::Rectangle<int> (17, 9, titleWidth, titleHeight), juce::Justification::centredLeft, true);
}

void ModulePanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    const int innerWidth = juce::jmax (0, getWidth() - 32);
    const auto spanInner = [innerWidth] (juce::Rectangle<int> row) { return row.withX (16).withWidth (innerWidth); };

    const auto header = area.removeFromTop (juce::jmin (area.getHeight(), 32));
    const int buttonSlot = juce::jmin (area.getWidth(), 24);
    enableButton.setBounds (8 + area.getWidth() - buttonSlot + (buttonSlot - 18) / 2, 8 + (header.getHeight() - 18) / 2, 18, 18);

    auto bottomRow = area.removeFromBottom (28);
    bottomRow.removeFromTop (6);
    bottomRow = spanInner (bottomRow);
    if (kind == Kind::Shape)
        templateBox.setBounds (bottomRow.withWidth (juce::jmin (innerWidth, 180)));
    else
    {
        modeButton.setBounds (bottomRow.removeFromRight (juce::jmin (innerWidth, 96)));
        bottomRow.removeFromRight (8);
        templateBox.setBounds (bottomRow);

        auto chooserRow = area.removeFromBottom (24);
        chooserRow.removeFromTop (1);
        chooserRow.removeFromBottom (1);
        chooserRow = spanInner (chooserRow);
        if (currentModeIndex() == spectralEngine)
        {
            auto left = takeLeft (chooserRow, juce::jmin (innerWidth, innerWidth / 2 - 4));
            directionLabel.setBounds (takeLeft (left, juce::jmin (left.getWidth(), 54)));
            directionBox.setBounds (left);
            takeLeft (chooserRow, juce::jmin (8, chooserRow.getWidth()));
            harmonyLabel.setBounds (takeLeft (chooserRow, juce::jmin (chooserRow.getWidth(), 54)));
            harmonyBox.setBounds (chooserRow);
        }
        else
        {
            directionLabel.setBounds (takeLeft (chooserRow, juce::jmin (innerWidth, 72)));
            directionBox.setBounds (chooserRow);
        }
    }

    auto bandRow = area.removeFromBottom (24);
    bandRow.removeFromTop (2);
    bandRow.removeFromBottom (2);
    bandRow = spanInner (bandRow);
    targetLabel.setBounds (takeLeft (bandRow, juce::jmin (innerWidth, 50)));
    bandReadout.setBounds (bandRow.removeFromRight (juce::jmin (bandRow.getWidth(), 96)));
    bandSlider.setBounds (bandRow.reduced (4, 0));

    const auto& traits = traitsFor (kind);
    auto knobBlock = area.removeFromRight (juce::jmin (area.getWidth(), traits.knobBlockWidth));
    knobBlock.removeFromTop (4);
    const int columnWidth = traits.knobBlockWidth / traits.knobColumns;
    const int cellHeight = knobBlock.getHeight() / 3;
    const auto placeKnob = [&] (int cellIndex, juce::Slider& knob, juce::Label& caption)
    {
        auto cell = juce::Rectangle<int> (knobBlock.getX() + (cellIndex / 3) * columnWidth, knobBlock.getY() + (cellIndex % 3) * cellHeight,
                                          columnWidth, cellHeight)
                        .reduced (4);
        caption.setBounds (cell.removeFromBottom (juce::jmin (cell.getHeight(), 14)));
        knob.setBounds (cell);
    };
    placeKnob (0, lengthKnob, lengthLabel);
    placeKnob (1, amountKnob, amountLabel);
    if (kind == Kind::Shape)
        placeKnob (2, mixKnob, mixLabel);
    else
    {
        placeKnob (2, colourKnob, colourLabel);
        placeKnob (3, pitchKnob, pitchLabel);
        placeKnob (4, mixKnob, mixLabel);
    }

    area.removeFromRight (juce::jmin (area.getWidth(), 8));
    curveEditor.setBounds (area.reduced (4, 8));
}
