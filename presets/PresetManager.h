#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Applies factory presets, reads and writes user preset files (".zivp" in
// Documents/QUELLIX/ZIV-OLMA/Presets) and steps through both. Every parameter change is
// one host-notified gesture. Message thread only.
class PresetManager
{
public:
    static constexpr const char* fileExtension = ".zivp";

    // `documents` is the base folder of the presets folder (the user's Documents folder).
    PresetManager (juce::AudioProcessorValueTreeState& state, std::vector<FactoryPreset> factoryPresets,
                   juce::String initialPresetName, juce::File documents);

    // IDs that presets never read, write or reset (exact, case-sensitive).
    juce::StringArray excludedParameterIDs;

    // Name of the preset last applied, loaded or saved; only a name, never checked against the values.
    juce::String currentPresetName;

    juce::File getPresetsFolder() const;
    juce::Array<juce::File> getUserPresetFiles() const;

    void applyFactoryPreset (int index);
    bool loadUserPreset (const juce::File& file);
    bool saveUserPreset (const juce::String& requestedName);

    // Position of the current preset among the factory presets (0..9) then `userFiles` (10..), or -1.
    int findCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const;
    void stepPreset (int delta);

    int getNumFactoryPresets() const noexcept { return (int) factoryPresets.size(); }
    juce::String getFactoryPresetName (int index) const;

private:
    std::vector<juce::RangedAudioParameter*> getManagedParameters() const;
    bool isManaged (const juce::String& parameterID) const;
    static void setParameter (juce::RangedAudioParameter&, float realValue);

    juce::AudioProcessorValueTreeState* valueTreeState;
    std::vector<FactoryPreset> factoryPresets;
    juce::File documentsBase;
};
