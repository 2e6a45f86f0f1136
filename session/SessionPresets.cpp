/*
 * Wraps each preset load in one undo step, named after whichever preset is current once the load
 * returns.
 */
#include "SessionPresets.h"

SessionPresets::SessionPresets (PresetManager& m, EditHistory& h) : manager (m), history (h) {}

template <typename Load>
void SessionPresets::asStep (Load&& load)
{
    // Opened before load() because an outermost step captures the state to undo to; the name is
    // provisional.
    EditHistory::Step step (history, "Load");
    load();
    step.setName ("Load " + manager.getCurrentPresetName());
}

void SessionPresets::applyFactoryPreset (int index)
{
    asStep ([&] { manager.applyFactoryPreset (index); });
}

bool SessionPresets::loadUserPreset (const juce::File& file)
{
    bool loaded = false;
    asStep ([&] { loaded = manager.loadUserPreset (file); });
    return loaded;
}

void SessionPresets::stepPreset (int delta)
{
    asStep ([&] { manager.stepPreset (delta); });
}
