#pragma once

#include "common/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// Preset menu item IDs.
namespace presetMenuIds
{
constexpr int firstFactory = 1;       // 1..10: factory presets
constexpr int firstUser = 1000;       // 1000..: user preset files, sorted
constexpr int savePreset = 5000;
constexpr int openFolder = 5001;
constexpr int renamePreset = 5002;
constexpr int deletePreset = 5003;
} // namespace presetMenuIds

// The preset menu as it stands now: FACTORY, MY PRESETS (when there are any), "Save preset...",
// "Rename preset..." and "Delete preset..." (for the current user preset only),
// "Open presets folder"; the current preset's items ticked.
juce::PopupMenu buildPresetMenu (PresetLibrary&, const juce::Array<juce::File>& userFiles);

// Shows the preset menu next to `targetComponent` and handles the answer asynchronously.
// Nothing is called after `targetComponent` is gone: a menu answer is dropped and an open
// save dialog is dismissed.
void showPresetMenu (PresetLibrary&, juce::Component* targetComponent, std::function<void()> onPresetChanged);

// Handles a menu answer (also from tests): applies, loads, saves, renames, deletes or opens the folder.
void handlePresetMenuResult (int result, PresetLibrary&, const juce::Array<juce::File>& userFiles,
                             juce::Component* targetComponent, std::function<void()> onPresetChanged);

// The "Save preset" dialog; the name offered is the current preset's, or "My preset" for the default one.
// Saving over an existing preset asks first; a name or a disk that fails shows the dialog again
// with the reason. `message` replaces the usual prompt.
juce::AlertWindow* showSavePresetDialog (PresetLibrary&, juce::Component* targetComponent, std::function<void()> onPresetChanged,
                                         const juce::String& message = {}, const juce::String& offeredName = {});

// Asks for a new name for the current user preset and renames its file.
juce::AlertWindow* showRenamePresetDialog (PresetLibrary&, juce::Component* targetComponent, std::function<void()> onPresetChanged,
                                           const juce::String& message = {}, const juce::String& offeredName = {});

// Asks before moving the current user preset's file to the trash.
juce::AlertWindow* showDeletePresetDialog (PresetLibrary&, juce::Component* targetComponent, std::function<void()> onPresetChanged);
} // namespace ziv
