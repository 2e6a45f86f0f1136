#pragma once

#include "AbSlots.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // What the next undo or redo would change: "Presence", "Load Airy Lift".
    juce::String getUndoDescription() const;
    juce::String getRedoDescription() const;
    void clear();

    // Takes the gestures made until `endStep` as one step named `name` (nested calls join the outer
    // step). A step that `joinsRepeats` merges into the previous one of the same name made just
    // before (the undo manager's coalescing).
    void beginStep (const juce::String& name, bool joinsRepeats);
    void endStep();

    // Repeats on one control within this time join the previous step.
    static constexpr juce::uint32 joinRepeatsWithinMs = 800;

private:
    struct Snapshot
    {
        std::vector<float> values;
        PresetManager::Selection preset;
        AbSlots::Snapshot slots;
    };
    class Step;

    Snapshot capture() const;
    void restore (const Snapshot&);

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessor& processor;
    PresetManager& presets;
    AbSlots& slots;
    juce::UndoManager undoManager;

    int openGestures = 0;
    std::vector<bool> gestureOpen;
    bool restoring = false;
    juce::String stepName;
    bool stepJoinsRepeats = false;
    Snapshot before;

};
