#pragma once

#include "AbSlots.h"
#include "EditHistory.h"
#include "Learner.h"
#include "SessionPresets.h"
#include "engine/CaptureRing.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// One plug-in instance's session: its presets, its A/B slots, its undo history and Learn, owned
// by the processor so that they outlast the editor. The editor talks to this alone (beside the
// parameters themselves); every change it makes is one undo step, made through EditHistory::Step.
// Message thread, but for what a host calls on threads of its own (the state's save and restore)
// and the audio thread's capture.
class Session : private juce::AsyncUpdater
{
public:
    Session (juce::AudioProcessorValueTreeState&, std::vector<FactoryPreset>, juce::String defaultPresetName, juce::File documents);
    ~Session() override;

    // --- What the editor does -----------------------------------------------------------------
    SessionPresets& getPresets() noexcept { return presets; }
    AbSlots::Slot getShownSlot() const { return slots.getShown(); }
    // Shows the other slot ("A/B"), or copies the shown one into it ("Copy A to B"): one step each.
    void flipSlots();
    void copyShownSlotToOther();
    EditHistory& getHistory() noexcept { return history; }
    Learner& getLearner() noexcept { return learner; }

    // --- What the host does, through the processor ----------------------------------------------
    // The input as the audio thread receives it, while Learn listens.
    CaptureRing& getLearnCapture() noexcept { return learnCapture; }
    // The preset's name as a saved state records it (any thread).
    juce::String getPresetNameForState() const { return manager.getNameForState(); }
    // Calls `write` with the slots' state, the preset's name and, while a change is under way, the
    // values it is setting, at one moment (any thread).
    void stateForSave (const std::function<void (const AbSlots::ForSave&)>& write) const;
    // Restores a state (any thread): its slots, then its parameters (`setParameters`), then its
    // preset's name; the preset's bookkeeping and a fresh history follow on the message thread.
    void restore (const juce::ValueTree& slotsState, const std::function<void()>& setParameters, const juce::String& presetName);

private:
    void adoptRestored (const juce::String& presetName);
    void handleAsyncUpdate() override;

    PresetManager manager;
    AbSlots slots;
    EditHistory history;
    SessionPresets presets { manager, history };
    CaptureRing learnCapture;
    Learner learner;

    juce::CriticalSection restoredLock;
    std::optional<juce::String> restoredPresetName;  // the last restore's, waiting for the message thread

    JUCE_DECLARE_NON_COPYABLE (Session)
};
