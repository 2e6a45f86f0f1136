#include "PresetManager.h"

#include "common/ProductInfo.h"
#include "common/UntrustedXml.h"

namespace
{
constexpr const char* rootTag = "ZIVPRESET";
constexpr const char* parameterTag = "P";

// A preset file is a few hundred bytes; anything far larger is not one of ours.
constexpr juce::int64 maxPresetFileBytes = 1 << 20;

float currentRealValue (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValue())));
}

float defaultRealValue (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getDefaultValue())));
}

// Through a temporary file, renamed into place only once every byte has reached it: the framework's
// file stream takes a short write (a full disk) for success, which would have replaced an earlier
// preset with half a file.
bool replaceFileWith (const juce::File& target, const juce::MemoryOutputStream& bytes)
{
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.getFile().getSize() == (juce::int64) bytes.getDataSize() && temp.overwriteTargetFileWithTemporary();
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, std::vector<FactoryPreset> factory,
                              juce::String initialPresetName, juce::File documents)
    : currentPresetName (std::move (initialPresetName)),
      valueTreeState (&state),
      factoryPresets (std::move (factory)),
      documentsBase (std::move (documents))
{
}

juce::File PresetManager::getPresetsFolder() const
{
    // Without a Documents folder there is nowhere safe to keep presets.
    if (documentsBase == juce::File())
        return {};

    const auto folder = documentsBase.getChildFile (product::makerFolder).getChildFile (product::name).getChildFile ("Presets");
    folder.createDirectory();
    return folder;
}

juce::Array<juce::File> PresetManager::getUserPresetFiles() const
{
    const auto folder = getPresetsFolder();
    if (! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension);
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return files;
}

std::vector<juce::RangedAudioParameter*> PresetManager::getManagedParameters() const
{
    std::vector<juce::RangedAudioParameter*> managed;
    for (auto* p : valueTreeState->processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (isManaged (ranged->getParameterID()))
                managed.push_back (ranged);
    return managed;
}

bool PresetManager::isManaged (const juce::String& parameterID) const
{
    return ! excludedParameterIDs.contains (parameterID);
}

void PresetManager::setParameter (juce::RangedAudioParameter& p, float realValue)
{
    const auto& range = p.getNormalisableRange();
    p.beginChangeGesture();
    p.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (realValue)));
    p.endChangeGesture();
}

void PresetManager::applyFactoryPreset (int index)
{
    if (index < 0 || index >= getNumFactoryPresets())
        return;

    for (auto* p : getManagedParameters())
        setParameter (*p, defaultRealValue (*p));

    const auto& preset = factoryPresets[(size_t) index];
    for (const auto& [id, value] : preset.values)
        if (auto* p = valueTreeState->getParameter (id))
            setParameter (*p, value);

    currentPresetName = preset.name;
}

bool PresetManager::loadUserPreset (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || file.getSize() > maxPresetFileBytes || ! file.loadFileAsData (bytes))
        return false;

    const auto root = untrusted::parseXml (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return false;

    for (auto* element : root->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (parameterTag))
            continue;

        const auto id = element->getStringAttribute ("id");
        auto* p = valueTreeState->getParameter (id);
        if (p == nullptr || ! isManaged (id))
            continue;

        // Lenient parsing: leading numeric text, 0 when there is none. NaN reads as no number;
        // infinities and huge values end at the range's ends.
        auto value = untrusted::parseNumber (element->getStringAttribute ("v"));
        if (std::isnan (value))
            value = 0.0;
        setParameter (*p, (float) value);
    }

    currentPresetName = file.getFileNameWithoutExtension();
    return true;
}

bool PresetManager::saveUserPreset (const juce::String& requestedName)
{
    const auto name = juce::File::createLegalFileName (requestedName.trim());
    if (name.isEmpty())
        return false;

    const auto folder = getPresetsFolder();
    const auto target = folder.getChildFile (name + fileExtension);
    if (! folder.isDirectory() || target.getParentDirectory() != folder)
        return false;

    juce::XmlElement root (rootTag);
    root.setAttribute ("product", product::name);
    for (auto* p : getManagedParameters())
    {
        auto* element = root.createNewChildElement (parameterTag);
        element->setAttribute ("id", p->getParameterID());
        element->setAttribute ("v", (double) currentRealValue (*p));
    }

    juce::MemoryOutputStream bytes;
    root.writeTo (bytes, juce::XmlElement::TextFormat());
    if (! replaceFileWith (target, bytes))
        return false;

    currentPresetName = name;
    return true;
}

int PresetManager::findCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const
{
    for (int i = 0; i < getNumFactoryPresets(); ++i)
        if (factoryPresets[(size_t) i].name == currentPresetName)
            return i;

    for (int i = 0; i < userFiles.size(); ++i)
        if (userFiles.getReference (i).getFileNameWithoutExtension() == currentPresetName)
            return getNumFactoryPresets() + i;

    return -1;
}

void PresetManager::stepPreset (int delta)
{
    const auto files = getUserPresetFiles();
    const int factoryCount = getNumFactoryPresets();
    const int total = factoryCount + files.size();
    if (total == 0)
        return;

    // An unknown current preset always goes to the first one; otherwise wrap at both ends.
    const int current = findCurrentPresetIndex (files);
    const int target = (total + (current < 0 ? 0 : (current + delta) % total)) % total;

    if (target < factoryCount)
        applyFactoryPreset (target);
    else
        loadUserPreset (files[target - factoryCount]);
}

juce::String PresetManager::getFactoryPresetName (int index) const
{
    return juce::isPositiveAndBelow (index, getNumFactoryPresets()) ? factoryPresets[(size_t) index].name : juce::String();
}
