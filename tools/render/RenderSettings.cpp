/*
 * Puts a preset and single parameter values, given in real units, into a processor, and turns what
 * cannot be applied into a RenderError. The preset goes first and the values after it, so a value
 * wins over the preset's own. Learn's proposals take the same path as given values and so get the
 * same range check. A throw stops halfway: whatever was set before it stays in the processor.
 */
#include "RenderSettings.h"

#include "RenderError.h"

#include "parameters/ParameterCodec.h"
#include "parameters/Parameters.h"

namespace
{
void applyPreset (OlmaProcessor& processor, const juce::String& preset)
{
    auto& manager = processor.getSession().getPresets();
    // Factory names must match exactly, case included, and come first, so a file or user preset of
    // the same name is not reached.
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
        if (manager.getFactoryPresetName (i) == preset)
            return manager.applyFactoryPreset (i);

    // A .zivp file by its path; else a user preset by its name, as the editor's menu shows it.
    auto file = juce::File::getCurrentWorkingDirectory().getChildFile (preset);
    // Only a name without the extension is tried as a user preset; a "Warm.zivp" that is not there
    // goes straight to the error below.
    if (! file.existsAsFile() && ! preset.endsWithIgnoreCase (PresetManager::fileExtension))
        file = manager.getUserPresetFile (preset);
    if (file.existsAsFile())
    {
        if (! manager.loadUserPreset (file))
            throw RenderError { "'" + file.getFullPathName() + "' is not a ZIV-OLMA preset file" };
        return;
    }

    juce::StringArray names;
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
        names.add ("\"" + manager.getFactoryPresetName (i) + "\"");
    juce::StringArray mine;
    for (const auto& f : manager.getUserPresetFiles())
        mine.add ("\"" + f.getFileNameWithoutExtension() + "\"");
    throw RenderError { "unknown preset '" + preset + "' (factory presets: " + names.joinIntoString (", ")
                        + (mine.isEmpty() ? juce::String ("; no user presets in ") : "; user presets: " + mine.joinIntoString (", ") + " in ")
                        + manager.getPresetsFolder().getFullPathName() + ")" };
}

void applySet (OlmaProcessor& processor, const juce::String& id, double value)
{
    auto* parameter = parameterCodec::find (processor, id);
    if (parameter == nullptr)
        throw RenderError { "unknown parameter '" + id + "' (parameters: " + parameterCodec::allIds (processor).joinIntoString (", ") + ")" };
    // A value the codec cannot convert and one it marks as out of range end in the same message;
    // neither reaches the parameter.
    const auto set = parameterCodec::fromReal (*parameter, value);
    if (! set.has_value() || set->outOfRange)
    {
        const auto& range = parameter->getNormalisableRange();
        throw RenderError { "'" + id + "' must lie in " + juce::String (range.start) + ".." + juce::String (range.end)
                            + ", not " + juce::String (value) };
    }
    parameter->setValueNotifyingHost (set->normalised);
}

} // namespace

void applyRenderSettings (OlmaProcessor& processor, const RenderSettings& settings)
{
    applyRenderPreset (processor, settings);
    applySets (processor, settings.sets);
}

void applyRenderPreset (OlmaProcessor& processor, const RenderSettings& settings)
{
    if (settings.preset.isNotEmpty())
        applyPreset (processor, settings.preset);
}

void applySets (OlmaProcessor& processor, const std::vector<std::pair<juce::String, double>>& sets)
{
    for (const auto& [id, value] : sets)
        applySet (processor, id, value);
}

void applyLearned (OlmaProcessor& processor, float presence, float air, float silk, const std::vector<std::pair<juce::String, double>>& sets)
{
    // Learn works in fractions and the parameters in percent: a presence of 0.35 is set as 35.
    // With air named in `sets`, only presence and silk are set here, so the given air stands
    // whichever call comes first.
    for (const auto& [id, value] : { std::pair { parameterIds::presence, presence }, { parameterIds::air, air }, { parameterIds::silk, silk } })
        if (std::none_of (sets.begin(), sets.end(), [id = id] (const auto& set) { return set.first == id; }))
            applySet (processor, id, 100.0 * value);
}
