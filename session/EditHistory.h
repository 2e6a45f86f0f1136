#pragma once

#include "AbSlots.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Undo and redo of what the user does to the parameters: one step per gesture (a drag, a click,
// a typed value), a preset load one step, an A/B flip or copy one step, and quick repeats on one
// control (wheel notches, arrow keys) one step together. A step holds every parameter, the preset
// selection and the A/B slots before and after, so undo also brings back the preset's name. Host
// automation makes no step. Lives with the processor, so it outlasts the editor; it is never
// saved. Message thread only.
class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    EditHistory (juce::AudioProcessor&, PresetManager&, AbSlots&);
    ~EditHistory() override;

    // The one way a change is taken as one step: what is set while a Step lives (every parameter
    // gesture, the preset, the slots) is undone together, under `name`. Nested steps join the
    // outer one. A step that `joinsRepeats` merges into the previous one of the same name made just
    // before (the undo manager's coalescing). The name may be given once the change is made
    // ("Load " and the preset that loaded).
    class Step
    {
    public:
        Step (EditHistory&, juce::String name, bool joinsRepeats = false);
        ~Step();
        void setName (juce::String);

    private:
        friend class EditHistory;
        EditHistory& history;
        bool open;
        JUCE_DECLARE_NON_COPYABLE (Step)
    };

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // What the next undo or redo would change: "Presence", "Load Airy Lift".
    juce::String getUndoDescription() const;
    juce::String getRedoDescription() const;
    void clear();

    // Repeats on one control within this time join the previous step.
    static constexpr juce::uint32 joinRepeatsWithinMs = 800;

private:
    struct Snapshot
    {
        std::vector<float> values;
        PresetManager::Selection preset;
        AbSlots::Snapshot slots;
    };
    class Action;

    // A parameter's gesture is a Step too, from its begin to its end (they come as two calls).
    bool beginStep (const juce::String& name, bool joinsRepeats);
    void endStep();

    Snapshot capture() const;
    void restore (const Snapshot&);

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessor& processor;
    PresetManager& presets;
    AbSlots& slots;
    juce::UndoManager undoManager;

    int openSteps = 0;
    std::vector<std::unique_ptr<Step>> gestureSteps;  // each parameter's open gesture
    bool restoring = false;
    juce::String stepName;
    bool stepJoinsRepeats = false;
    Snapshot before;
};
