#include "Session.h"

Session::Session (juce::AudioProcessorValueTreeState& parameters, std::vector<FactoryPreset> factory, juce::String defaultPresetName,
                  juce::File documents)
    : manager (parameters, std::move (factory), std::move (defaultPresetName), std::move (documents)),
      slots (parameters.processor, manager),
      history (parameters.processor, manager, slots),
      learner (parameters, learnCapture, history)
{
}

Session::~Session()
{
    cancelPendingUpdate();
}

void Session::flipSlots()
{
    const EditHistory::Step step (history, "A/B");
    slots.flip();
}

void Session::copyShownSlotToOther()
{
    const auto from = slots.getShown();
    const auto to = from == AbSlots::Slot::a ? AbSlots::Slot::b : AbSlots::Slot::a;
    const EditHistory::Step step (history, "Copy " + AbSlots::nameOf (from) + " to " + AbSlots::nameOf (to));
    slots.copyShownToOther();
}

void Session::stateForSave (const std::function<void (const AbSlots::ForSave&)>& write) const
{
    slots.stateForSave (write);
}

void Session::restore (const juce::ValueTree& slotsState, const std::function<void()>& setParameters, const juce::String& presetName)
{
    slots.fromState (slotsState);
    setParameters();
    // The restore that finishes last names the preset, in a state saved right after it too.
    manager.setNameForState (presetName);
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    {
        const juce::ScopedLock lock (restoredLock);
        restoredPresetName = onMessageThread ? std::nullopt : std::optional<juce::String> (presetName);
    }
    if (onMessageThread)
        adoptRestored (presetName);
    else
        triggerAsyncUpdate();
}

void Session::handleAsyncUpdate()
{
    std::optional<juce::String> presetName;
    {
        const juce::ScopedLock lock (restoredLock);
        presetName = std::exchange (restoredPresetName, std::nullopt);
    }
    // Unless the preset changed on this thread since (a load after the restore is newer).
    if (presetName.has_value() && manager.getNameForState() == *presetName)
        adoptRestored (*presetName);
}

void Session::adoptRestored (const juce::String& presetName)
{
    manager.adoptRestoredPreset (presetName);
    // A restored project starts a new history: undo never reaches into the one before.
    history.clear();
}
