#pragma once

#include "FactoryPresets.h"
#include "common/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Applies factory presets, reads and writes user preset files (".zivp" in
// Documents/QUELLIX/ZIV-OLMA/Presets) and steps through both. Every parameter change is
// one host-notified gesture. Message thread only.
class PresetManager : public PresetLibrary
{
public:
    static constexpr const char* fileExtension = ".zivp";

    // `documents` is the base folder of the presets folder (the user's Documents folder).
    PresetManager (juce::AudioProcessorValueTreeState& state, std::vector<FactoryPreset> factoryPresets,
                   juce::String initialPresetName, juce::File documents);

    // Name of the preset last applied, loaded or saved; only a name, never checked against the values.
    // Message thread; set through setCurrentPresetName.
    const juce::String& currentPresetName = currentName;
    juce::String getCurrentPresetName() const override { return currentName; }
    void setCurrentPresetName (juce::String);

    // Whether the current preset is a user preset file (which may carry a factory preset's name,
    // copied in by hand) rather than a factory preset.
    bool isCurrentPresetUserFile() const override { return currentIsUserFile; }

    // The preset's name as a saved state records it, readable from any thread (a host saves and
    // restores on threads of its own): the current name, or the name a restore on another thread
    // brought, until the message thread takes that on.
    juce::String getNameForState() const;
    void setNameForState (const juce::String&);

    // The preset a new instance starts with.
    juce::String getDefaultPresetName() const override { return defaultPresetName; }

    // What a load starts from: the preset's name, and the values it set (normalised, in host
    // order). Undo puts both back together with the parameters.
    struct Selection
    {
        juce::String name;
        std::vector<float> loadedValues;
        bool userFile = false;  // a user preset file of that name, not the factory preset
    };

    Selection getSelection() const;
    void setSelection (Selection);

    // True when a managed parameter differs from the value the current preset gave it.
    // Allocation-free: the editor asks on every tick.
    bool isModified() const noexcept;

    // Takes `name` as the current preset after a project restore: its values are the factory
    // preset's or the user file's when there is one of that name, else the restored values.
    void adoptRestoredPreset (const juce::String& name);

    juce::File getPresetsFolder() const override;
    // Where the user presets live under a Documents folder (not created).
    static juce::File presetsFolderUnder (const juce::File& documents);
    juce::Array<juce::File> getUserPresetFiles() const override;

    void applyFactoryPreset (int index) override;
    bool loadUserPreset (const juce::File& file) override;
    // Saves the managed parameters as a user preset (replacing a file of that name). Fails, with a
    // message a user can read, for a name with nothing left after cleaning, a factory preset's
    // name, or a file that cannot be written; an earlier file of that name is then kept whole.
    juce::Result saveUserPreset (const juce::String& requestedName) override;

    // The user preset file `requestedName` would be saved to (cleaned), or no file for a bad name.
    juce::File getUserPresetFile (const juce::String& requestedName) const override;
    bool isFactoryPresetName (const juce::String&) const;
    // A restored name that means a user preset file: one exists, and no factory preset has the name
    // (a state records only the name, and the factory preset is the one it meant before).
    bool isUserPresetName (const juce::String&) const;
    // The factory preset's name that `name` is, ignoring case (on some file systems "pop shine.zivp"
    // is "Pop Shine.zivp"): a name user presets cannot take.
    std::optional<juce::String> factoryNameLike (const juce::String& name) const override;

    // Renames or deletes (to the trash where there is one) a user preset file, also one that
    // carries a factory preset's name. Factory presets cannot be renamed or deleted; a rename never
    // replaces another preset nor takes a factory preset's name. Deleting the current preset leaves
    // the settings unnamed (an empty name) and changed.
    juce::Result renameUserPreset (const juce::String& oldName, const juce::String& requestedName) override;
    juce::Result deleteUserPreset (const juce::String& name) override;

    // Position of the current preset among the factory presets (0..9) then `userFiles` (10..), or -1.
    int findCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const;
    void stepPreset (int delta);

    int getNumFactoryPresets() const override { return (int) factoryPresets.size(); }
    juce::String getFactoryPresetName (int index) const override;

private:
    std::vector<juce::RangedAudioParameter*> getManagedParameters() const;
    std::vector<float> currentValues() const;
    void applyPresetFile (const juce::XmlElement& root);
    // A factory preset's value (normalised) for each managed parameter: its own, or the default.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> factoryValues (const FactoryPreset&) const;
    // Whether presets read, write and reset the parameter (exact, case-sensitive ID).
    static bool isManaged (const juce::String& parameterID);
    static void setParameter (juce::RangedAudioParameter&, float normalised);

    juce::String currentName;
    bool currentIsUserFile = false;
    juce::String defaultPresetName;
    juce::CriticalSection nameForStateLock;
    juce::String nameForState;
    juce::AudioProcessorValueTreeState* valueTreeState;
    std::vector<FactoryPreset> factoryPresets;
    juce::File documentsBase;
    std::vector<float> loadedValues;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
