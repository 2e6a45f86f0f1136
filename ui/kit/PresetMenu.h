#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// Preset menu item IDs.
namespace PresetMenuIDs
{
constexpr int firstFactory = 1;       // 1..10: factory presets
constexpr int firstUser = 1000;       // 1000..: user preset files, sorted
constexpr int savePreset = 5000;
constexpr int openFolder = 5001;
} // namespace PresetMenuIDs

// The preset menu as it stands now: FACTORY, MY PRESETS (when there are any), "Save preset...",
// "Open presets folder"; the current preset's items ticked.
juce::PopupMenu buildPresetMenu (PresetManager&, const juce::Array<juce::File>& userFiles);

// Shows the preset menu next to `targetComponent` and handles the answer asynchronously.
// Nothing is called after `targetComponent` is gone: a menu answer is dropped and an open
// save dialog is dismissed.
void showPresetMenu (PresetManager&, juce::Component* targetComponent, std::function<void()> onPresetChanged);

// Handles a menu answer (also from tests): applies, loads, saves or opens the folder.
void handlePresetMenuResult (int result, PresetManager&, const juce::Array<juce::File>& userFiles,
                             juce::Component* targetComponent, std::function<void()> onPresetChanged);

// The "Save preset" dialog; the name offered is the current preset's, or "My preset" for "Default".
juce::AlertWindow* showSavePresetDialog (PresetManager&, juce::Component* targetComponent, std::function<void()> onPresetChanged);
} // namespace ziv
