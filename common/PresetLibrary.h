#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What a preset menu needs of a library of presets: factory presets by position, user preset
// files in a folder, and the one loaded. Message thread only.
class PresetLibrary
{
public:
    virtual ~PresetLibrary() = default;

    virtual juce::String getCurrentPresetName() const = 0;
    // Whether the loaded preset is a user preset file (which may carry a factory preset's name).
    virtual bool isCurrentPresetUserFile() const = 0;
    // The preset a new instance starts with.
    virtual juce::String getDefaultPresetName() const = 0;

    virtual int getNumFactoryPresets() const = 0;
    virtual juce::String getFactoryPresetName (int index) const = 0;
    virtual void applyFactoryPreset (int index) = 0;
    // The factory preset's name that `name` is, ignoring case: a name user presets cannot take.
    virtual std::optional<juce::String> factoryNameLike (const juce::String& name) const = 0;

    virtual juce::File getPresetsFolder() const = 0;
    virtual juce::Array<juce::File> getUserPresetFiles() const = 0;
    // The file `requestedName` would be saved to, or no file for a name with nothing left after cleaning.
    virtual juce::File getUserPresetFile (const juce::String& requestedName) const = 0;
    virtual bool loadUserPreset (const juce::File&) = 0;
    // Each fails with a message a user can read.
    virtual juce::Result saveUserPreset (const juce::String& requestedName) = 0;
    virtual juce::Result renameUserPreset (const juce::String& oldName, const juce::String& requestedName) = 0;
    virtual juce::Result deleteUserPreset (const juce::String& name) = 0;
};
