#include "ui/OnsetVisualizer.h"

#include "dsp/EngineTelemetry.h"
#include "dsp/ProcessorParameters.h"
#include "ui/Theme.h"
#include "ui/VeskLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int ticksPerSecond = 60;
constexpr double tickMs = 1000.0 / ticksPerSecond;

juce::Font noticeFont() { return VeskLookAndFeel::textFont (12.0f, "Medium"); }

/** The longest a fire waits to be shown: the last, longest look-ahead a host can choose. */
constexpr double longestLookAheadMs = 1000.0 * ProcessorParameters::latencySeconds[ProcessorParameters::latencyMode.lastIndex()];
// The timer ticks every whole ms of a tick (16 ms), queueing at most one fire of a module a tick.
static_assert (DelayedFires::capacity > longestLookAheadMs / (1000 / ticksPerSecond), "one fire a tick of the longest look-ahead fits");
} // namespace

OnsetVisualizer::OnsetVisualizer (const EngineTelemetry& telemetryToShow, std::function<bool()> hitsComeFromKey,
                                  std::function<std::uint32_t()> blocksArrived, bool inStandAlone)
    : telemetry (telemetryToShow), listensToKey (std::move (hitsComeFromKey)), blockCount (std::move (blocksArrived)), noInput (inStandAlone)
{
    // It paints the editor's background into its own rounded corners, so that its 60 repaints a second
    // never reach the content behind it.
    setOpaque (true);
    startTimerHz (ticksPerSecond);
}

OnsetVisualizer::~OnsetVisualizer() = default;

void OnsetVisualizer::timerCallback() { advance (juce::Time::getMillisecondCounterHiRes()); }

void OnsetVisualizer::takeFires (const std::atomic<int>& counter, int& lastSeen, DelayedFires& fires, double dueMs) noexcept
{
    const int count = counter.load();
    if (count == lastSeen)
        return;
    lastSeen = count; // several fires since the last tick give one mark
    fires.push (dueMs);
}

void OnsetVisualizer::advance (double nowMs)
{
    const double rate = telemetry.preparedSampleRate.load();
    const double delayMs = rate > 0.0 ? 1000.0 * (double) telemetry.latencySamples.load() / rate : 0.0;
    takeFires (telemetry.swellOnsetCount, lastSwellCount, swellFires, nowMs + delayMs);
    takeFires (telemetry.shapeOnsetCount, lastShapeCount, shapeFires, nowMs + delayMs);

    // A fire shows on the tick nearest its due time.
    const auto slot = (size_t) writeIndex;
    levelHistory[slot] = telemetry.outputLevel.load();
    swellMarks[slot] = swellFires.takeDue (nowMs + 0.5 * tickMs) ? 1.0f : 0.0f;
    shapeMarks[slot] = shapeFires.takeDue (nowMs + 0.5 * tickMs) ? 1.0f : 0.0f;
    writeIndex = (writeIndex + 1) % historySize;

    // A ring of silence without marks scrolls into itself: nothing to repaint once a frame showed it.
    const bool quiet = levelHistory[slot] <= 0.0f && swellMarks[slot] == 0.0f && shapeMarks[slot] == 0.0f;
    quietTicks = quiet ? quietTicks + 1 : 0;
    if (writeIndex % ticksPerFrame == 0 && quietTicks < historySize + ticksPerFrame)
        repaint();
    updateNotice (nowMs);
}

void OnsetVisualizer::updateNotice (double nowMs)
{
    auto notice = missingKey.update (listensToKey(), telemetry.keyArrived.load(), telemetry.keyLevel.load(), nowMs);
    if (blockCount)
    {
        // Watched on every tick, so that its time runs while the key's line stands in front of it.
        const auto inputNotice = noInput.update (blockCount(), telemetry.inputLevel.load(), nowMs);
        if (notice.isEmpty())
            notice = inputNotice;
    }
    if (notice == noticeText)
        return;
    noticeText = notice;
    noticeGlyphs.clear();
    repaint();
}

juce::Rectangle<int> OnsetVisualizer::noticeArea() const
{
    if (noticeText.isEmpty())
        return {};
    const int textWidth = (int) std::ceil (noticeFont().getStringWidthFloat (noticeText));
    const int width = textWidth + 16;
    return { getWidth() - 8 - width, 5, width, 18 };
}

void OnsetVisualizer::fillFireColumns (juce::Graphics& g, float columnWidth) const
{
    // Tick by tick, oldest first: a tick's swell column, then its shape column over it, then the next
    // tick's columns over both (they overlap where a column is wider than a tick).
    const float height = (float) getHeight() - 4.0f;
    const auto fillColumn = [&] (int k, float mark, juce::Colour colour)
    {
        if (mark > 0.004f)
        {
            g.setColour (colour.withAlpha (0.55f * mark));
            g.fillRect (juce::Rectangle<float> ((float) k * columnWidth, 2.0f, juce::jmax (columnWidth, 1.0f), height));
        }
    };
    for (int k = 0; k < historySize; ++k)
    {
        const auto slot = (size_t) ((writeIndex + k) % historySize);
        fillColumn (k, swellMarks[slot], Theme::swellAccent);
        fillColumn (k, shapeMarks[slot], Theme::shapeAccent);
    }
}

void OnsetVisualizer::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float columnWidth = (float) w / (float) historySize;

    // The background shows only in the corners, outside the rounding.
    g.setColour (Theme::background);
    for (const auto corner : { juce::Point<int> (0, 0), { w - 8, 0 }, { 0, h - 8 }, { w - 8, h - 8 } })
        g.fillRect (juce::Rectangle<int> (corner.x, corner.y, 8, 8));
    g.setColour (Theme::surface);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle ({ 0.5f, 0.5f, (float) juce::jmax (0, w - 1), (float) juce::jmax (0, h - 1) }, 8.0f, 1.0f);

    fillFireColumns (g, columnWidth);

    if (w - 4 > 4)
    {
        g.setColour (Theme::border.withAlpha ((juce::uint8) 0x73));
        g.fillRect (4, h / 2, w - 8, 1);
    }

    const float mid = (float) h / 2.0f;
    const float amplitude = mid - 5.0f;
    const auto levelAt = [this] (int k) { return juce::jlimit (0.0f, 1.0f, levelHistory[(size_t) ((writeIndex + k) % historySize)]); };

    juce::Path envelope;
    envelope.startNewSubPath (0.0f, mid);
    for (int k = 0; k < historySize; ++k)
        envelope.lineTo ((float) k * columnWidth, mid - levelAt (k) * amplitude);
    for (int k = historySize - 1; k >= 0; --k)
        envelope.lineTo ((float) k * columnWidth, mid + levelAt (k) * amplitude);
    envelope.closeSubPath();
    g.setColour (Theme::onsetEnvelope);
    g.fillPath (envelope);

    // The caption's glyphs are laid out once: at every frame the layout was most of its cost.
    const juce::Rectangle<int> captionArea (10, 6, 160, 14);
    if (g.clipRegionIntersects (captionArea))
    {
        if (caption.getNumGlyphs() == 0)
        {
            caption.addCurtailedLineOfText (VeskLookAndFeel::textFont (11.0f, "Heavy"), "ONSET ACTIVITY", 0.0f, 0.0f,
                                            (float) captionArea.getWidth(), true);
            caption.justifyGlyphs (0, caption.getNumGlyphs(), (float) captionArea.getX(), (float) captionArea.getY(),
                                   (float) captionArea.getWidth(), (float) captionArea.getHeight(), juce::Justification::topLeft);
        }
        g.setColour (Theme::textSecondary);
        caption.draw (g);
    }

    paintNotice (g);
}

void OnsetVisualizer::paintNotice (juce::Graphics& g)
{
    const auto area = noticeArea();
    if (area.isEmpty() || ! g.clipRegionIntersects (area))
        return;
    // On a face of its own, so that the envelope passing behind it never hides a word.
    g.setColour (Theme::surface);
    g.fillRoundedRectangle (area.toFloat(), 4.0f);
    g.setColour (Theme::border);
    g.drawRoundedRectangle (area.toFloat().reduced (0.5f), 4.0f, 1.0f);
    if (noticeGlyphs.getNumGlyphs() == 0)
        noticeGlyphs.addJustifiedText (noticeFont(), noticeText, 0.0f, 0.0f, (float) area.getWidth(), juce::Justification::left);
    noticeGlyphs.justifyGlyphs (0, noticeGlyphs.getNumGlyphs(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                                   (float) area.getHeight(), juce::Justification::centred);
    g.setColour (Theme::textPrimary);
    noticeGlyphs.draw (g);
}
