#pragma once

#include "curves/CurveModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

class VeskAudioProcessor;

/** The editor's undo history (message thread only). Every parameter gesture made on the message
    thread is one step; a curve edit is one step; a group (a template pick, a preset, a band drag)
    makes everything inside it one step. Undoing a curve restores its exact point list and hands it to
    the module tagged with the template then chosen, so it is heard as before. */
class EditorUndo : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditorUndo (VeskAudioProcessor& processorToWatch);
    ~EditorUndo() override;

    /** Makes everything recorded until the matching endGroup one step; groups nest. */
    void beginGroup();
    void endGroup();

    /** One group for the lifetime of the object. */
    struct Group
    {
        explicit Group (EditorUndo& history) : undo (history) { undo.beginGroup(); }
        ~Group() { undo.endGroup(); }
        EditorUndo& undo;
    };

    /** A curve that changed from `before` to `after` (already applied). Going back or forth replaces the
        processor's point list, hands the curve to the module tagged with the given template index (or
        CurveTableHandover::noTemplate) and lets `show` display it. */
    void recordCurve (CurveKind kind, const CurvePoints& before, int beforeTemplate, const CurvePoints& after, int afterTemplate,
                      std::function<void (const CurvePoints&)> show);

    bool undo();
    bool redo();
    bool canUndo() const { return manager.canUndo(); }
    bool canRedo() const { return manager.canRedo(); }

    /** True while a step is being undone or redone: its writes are not recorded again. */
    bool isReplaying() const noexcept { return replaying; }

private:
    struct ParameterStep;
    struct CurveStep;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    /** Starts a new step unless a group is open. */
    void beginStep();

    VeskAudioProcessor& processor;
    juce::UndoManager manager;
    std::vector<float> gestureStartValues;
    int openGroups = 0;
    bool replaying = false;
};
