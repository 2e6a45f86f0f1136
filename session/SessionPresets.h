#pragma once

#include "EditHistory.h"
#include "presets/PresetManager.h"

// The presets as a session's user reaches them (the editor's menu and arrows, a host's program
// change, the renderer's --preset): every load is one undo step named for the preset it loaded
// ("Load Airy Lift"); saving, renaming and deleting change no parameter and make none.
// Message thread only.
class SessionPresets : public PresetLibrary
{
public:
    SessionPresets (PresetManager&, EditHistory&);

    juce::String getCurrentPresetName() const override      { return manager.getCurrentPresetName(); }
    bool isCurrentPresetUserFile() const override           { return manager.isCurrentPresetUserFile(); }
    juce::String getDefaultPresetName() const override      { return manager.getDefaultPresetName(); }
    int getNumFactoryPresets() const override               { return manager.getNumFactoryPresets(); }
    juce::String getFactoryPresetName (int index) const override { return manager.getFactoryPresetName (index); }
    std::optional<juce::String> factoryNameLike (const juce::String& name) const override { return manager.factoryNameLike (name); }
    juce::File getPresetsFolder() const override            { return manager.getPresetsFolder(); }
    juce::Array<juce::File> getUserPresetFiles() const override { return manager.getUserPresetFiles(); }
    juce::File getUserPresetFile (const juce::String& name) const override { return manager.getUserPresetFile (name); }

    void applyFactoryPreset (int index) override;
    bool loadUserPreset (const juce::File&) override;
    // The next (+1) or previous (-1) of the factory presets then the user's, wrapping.
    void stepPreset (int delta);

    juce::Result saveUserPreset (const juce::String& name) override { return manager.saveUserPreset (name); }
    juce::Result renameUserPreset (const juce::String& oldName, const juce::String& name) override { return manager.renameUserPreset (oldName, name); }
    juce::Result deleteUserPreset (const juce::String& name) override { return manager.deleteUserPreset (name); }

    // True when a parameter the presets hold differs from what the current preset gave it.
    bool isModified() const noexcept { return manager.isModified(); }

private:
    // Runs `load` as one step, named once it is known what loaded.
    template <typename Load>
    void asStep (Load&& load);

    PresetManager& manager;
    EditHistory& history;
};
