#pragma once

#include "ui/DelayedFires.h"
#include "ui/MissingKeyNotice.h"
#include "ui/NoInputNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

struct EngineTelemetry;

/** The strip under the header: a scrolling four-second picture of the output level, with a column in
    the module's accent wherever the Reverse Swell or the Volume Shape fired. One slot per 16 ms tick.
    The level is that of the output, which the look-ahead delays; each fire's column is delayed as much,
    so that it sits on its hit's level. A line at its top right says when the hits are to come from the
    key input and no key or only silence arrives (MissingKeyNotice), or else, when the input is watched,
    when nothing has reached the input for a while (NoInputNotice). It reads only the processor's
    telemetry, whether the key is what the hits come from (`hitsComeFromKey`) and how many blocks the
    processor has had (`blocksArrived`; without it the input is not watched). */
class OnsetVisualizer : public juce::Component, public juce::Timer
{
public:
    static constexpr int historySize = 240;
    /** Ticks come 60 times a second; the picture is drawn on every second one, 30 times a second. */
    static constexpr int ticksPerFrame = 2;

    explicit OnsetVisualizer (const EngineTelemetry& telemetryToShow, std::function<bool()> hitsComeFromKey = [] { return false; },
                              std::function<std::uint32_t()> blocksArrived = {}, bool inStandAlone = false);
    ~OnsetVisualizer() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** One tick at `nowMs` (the timer passes the millisecond counter). */
    void advance (double nowMs);

    /** What the ring holds for the tick `age` ticks old (0 = the newest). */
    float levelAt (int age) const noexcept { return levelHistory[slotOf (age)]; }
    bool swellMarkAt (int age) const noexcept { return swellMarks[slotOf (age)] > 0.0f; }
    bool shapeMarkAt (int age) const noexcept { return shapeMarks[slotOf (age)] > 0.0f; }
    /** The line shown now; empty when there is none. */
    const juce::String& notice() const noexcept { return noticeText; }
    /** Where the line is drawn, on a face of its own. */
    juce::Rectangle<int> noticeArea() const;

private:
    /** The fire columns, oldest tick first; where both modules fired, the shape accent covers the swell's. */
    void fillFireColumns (juce::Graphics& g, float columnWidth) const;
    void paintNotice (juce::Graphics& g);
    /** Takes the engine's report of the key and the input; a change of the line repaints it. */
    void updateNotice (double nowMs);

    size_t slotOf (int age) const noexcept { return (size_t) ((writeIndex + 2 * historySize - 1 - age) % historySize); }
    /** Queues a fire when the module's counter moved, due when the delayed output reaches it. */
    void takeFires (const std::atomic<int>& counter, int& lastSeen, DelayedFires& fires, double dueMs) noexcept;

    const EngineTelemetry& telemetry;
    std::array<float, historySize> levelHistory {};
    std::array<float, historySize> swellMarks {};
    std::array<float, historySize> shapeMarks {};
    int writeIndex = 0;
    int lastSwellCount = 0;
    int lastShapeCount = 0;
    DelayedFires swellFires, shapeFires;
    int quietTicks = 0; // ticks in a row with no level and no mark
    juce::GlyphArrangement caption;

    const std::function<bool()> listensToKey;
    const std::function<std::uint32_t()> blockCount;
    MissingKeyNotice missingKey;
    NoInputNotice noInput;
    juce::String noticeText;
    juce::GlyphArrangement noticeGlyphs; // laid out when the line changes
};
