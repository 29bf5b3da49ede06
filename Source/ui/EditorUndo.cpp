/*
 * Records undo steps in a juce::UndoManager from two sources. Parameter listeners pair each
 * gesture's start and end values, and curve edits are recorded explicitly. Both kinds of step are
 * handed over already applied, so their first perform does nothing. Later performs and undos write
 * through the processor with replaying set, which makes the listener and recordCurve ignore those
 * writes. openGroups counts nested groups: only the outermost begin opens a transaction, and undo
 * or redo closes any group still open.
 */
#include "ui/EditorUndo.h"

#include "PluginProcessor.h"

#include <algorithm>

namespace
{
bool onMessageThread()
{
    // Without a message manager there is no message thread, so every gesture is ignored.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

/** One parameter gesture: the normalised value before and after. */
struct EditorUndo::ParameterStep : juce::UndoableAction
{
    ParameterStep (EditorUndo& history, juce::AudioProcessorParameter& changed, float valueBefore, float valueAfter)
        : owner (history), parameter (changed), before (valueBefore), after (valueAfter)
    {
    }

    bool perform() override
    {
        if (std::exchange (firstPerform, false))
            return true; // the gesture itself made the change
        write (after);
        return true;
    }

    bool undo() override
    {
        write (before);
        return true;
    }

    void write (float value)
    {
        // The write raises its own begin and end gesture. replaying keeps parameterGestureChanged
        // from recording it as a new step.
        const juce::ScopedValueSetter<bool> replaying (owner.replaying, true);
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value);
        parameter.endChangeGesture();
    }

    EditorUndo& owner;
    juce::AudioProcessorParameter& parameter;
    const float before, after;
    bool firstPerform = true;
};

/** One curve change of one module. */
struct EditorUndo::CurveStep : juce::UndoableAction
{
    bool perform() override
    {
        if (! std::exchange (firstPerform, false))
            apply (after, afterTemplate);
        return true;
    }

    bool undo() override
    {
        apply (before, beforeTemplate);
        return true;
    }

    void apply (CurvePoints points, int templateIndex)
    {
        const juce::ScopedValueSetter<bool> replaying (owner->replaying, true);
        // Sorting by x here means the processor always receives an ordered list, whatever order
        // was recorded.
        std::sort (points.begin(), points.end(), [] (auto a, auto b) { return a.x < b.x; });
        owner->processor.curves().replace (kind, points);
        owner->processor.curves().pushPoints (kind, points, templateIndex);
        // show is optional; an empty function just skips the display.
        if (show)
            show (points);
    }

    EditorUndo* owner = nullptr;
    CurveKind kind = CurveKind::swell;
    CurvePoints before, after;
    int beforeTemplate = 0, afterTemplate = 0;
    std::function<void (const CurvePoints&)> show;
    bool firstPerform = true;
};

EditorUndo::EditorUndo (VeskAudioProcessor& processorToWatch) : processor (processorToWatch)
{
    const auto& parameters = processor.getParameters();
    // There is one start value per parameter index, overwritten each time a gesture on that
    // parameter starts.
    gestureStartValues.resize ((size_t) parameters.size(), 0.0f);
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

EditorUndo::~EditorUndo()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditorUndo::beginStep()
{
    // Inside a group, every action joins the group's transaction instead of starting its own.
    if (openGroups == 0)
        manager.beginNewTransaction();
}

void EditorUndo::beginGroup()
{
    // The post-increment tests the depth before this group, so only the outermost begin opens a
    // transaction.
    if (openGroups++ == 0)
        manager.beginNewTransaction();
}

// Clamping at zero keeps a Group that outlives an undo, which reset the count, from driving it
// negative.
void EditorUndo::endGroup() { openGroups = juce::jmax (0, openGroups - 1); }

void EditorUndo::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Only the editor's own gestures: hosts may announce theirs from any thread.
    if (replaying || ! onMessageThread() || ! juce::isPositiveAndBelow (parameterIndex, (int) gestureStartValues.size()))
        return;
    auto* parameter = processor.getParameters()[parameterIndex];
    if (gestureIsStarting)
    {
        gestureStartValues[(size_t) parameterIndex] = parameter->getValue();
        return;
    }
    const float before = gestureStartValues[(size_t) parameterIndex];
    const float after = parameter->getValue();
    // A gesture that ended where it began, such as a click without a move, leaves no step.
    if (before == after)
        return;
    beginStep();
    manager.perform (new ParameterStep (*this, *parameter, before, after));
}

void EditorUndo::recordCurve (CurveKind kind, const CurvePoints& before, int beforeTemplate, const CurvePoints& after, int afterTemplate,
                              std::function<void (const CurvePoints&)> show)
{
    // An edit that restores the same points, or a write made while replaying, records nothing.
    if (replaying || before == after)
        return;
    auto step = std::make_unique<CurveStep>();
    step->owner = this;
    step->kind = kind;
    step->before = before;
    step->after = after;
    step->beforeTemplate = beforeTemplate;
    step->afterTemplate = afterTemplate;
    step->show = std::move (show);
    beginStep();
    manager.perform (step.release());
}

bool EditorUndo::undo()
{
    // An undo in the middle of a group ends it. The next change then starts a fresh transaction
    // rather than joining the one just undone.
    openGroups = 0;
    return manager.undo();
}

bool EditorUndo::redo()
{
    openGroups = 0;
    return manager.redo();
}
