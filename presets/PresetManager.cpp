/*
 * Moves presets between the parameters, the built-in list and XML files in the user's presets
 * folder, and remembers which preset the settings came from. Loading or saving ends the same way:
 * the name is set, the parameters are captured into `loadedValues`, and a flag tells a user file
 * from a factory preset. isModified compares the live parameters with that capture, so it has to
 * be taken after the parameters are set. Only parameters whose table row is in presets are
 * written, saved or compared. The name is also held in a second copy behind a lock, for readers
 * that cannot rely on the first.
 */
#include "PresetManager.h"

#include "common/ProductInfo.h"
#include "common/Numbers.h"
#include "common/Platform.h"
#include "common/QuotedName.h"
#include "common/SafeWrite.h"
#include "common/UntrustedXml.h"
#include "parameters/ParameterCodec.h"
#include "parameters/ParameterValues.h"
#include "parameters/Parameters.h"

namespace
{
// saveUserPreset writes these tags and the readers look for them, so a changed tag would leave
// presets already saved unreadable.
constexpr const char* rootTag = "ZIVPRESET";
constexpr const char* parameterTag = "P";

// A preset file is a few hundred bytes; anything far larger is not one of ours.
constexpr juce::int64 maxPresetFileBytes = 1 << 20;


// Gives null alike for a file that is missing, too large, unreadable, not XML or of another root
// tag, so callers need one check. The size is tested before the bytes are loaded, to keep a huge
// file out of memory.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || file.getSize() > maxPresetFileBytes || ! file.loadFileAsData (bytes))
        return {};

    auto root = untrusted::parseXml (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (rootTag))
        return {};
    return root;
}
} // namespace

// Members are initialised in the order the class declares them: `valueTreeState` has to come
// before `loadedValues`, which is captured through it, and `nameForState` after the two names
// copied from the argument it moves from.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, std::vector<FactoryPreset> factory,
                              juce::String initialPresetName, juce::File documents)
    : currentName (initialPresetName),
      defaultPresetName (initialPresetName),
      nameForState (std::move (initialPresetName)),
      valueTreeState (&state),
      factoryPresets (std::move (factory)),
      documentsBase (std::move (documents)),
      loadedValues (currentValues())
{
}

// Captures the whole processor, not just what presets manage, so that a position in the list is
// the parameter's index.
std::vector<float> PresetManager::currentValues() const
{
    return parameterValues::capture (valueTreeState->processor);
}

PresetManager::Selection PresetManager::getSelection() const
{
    return { currentPresetName, loadedValues, currentIsUserFile };
}

// The locked copy is made first, because the move below leaves `name` without its text.
void PresetManager::setCurrentPresetName (juce::String name)
{
    setNameForState (name);
    currentName = std::move (name);
}

// The returned copy is made before the lock is released.
juce::String PresetManager::getNameForState() const
{
    const juce::ScopedLock lock (nameForStateLock);
    return nameForState;
}

void PresetManager::setNameForState (const juce::String& name)
{
    const juce::ScopedLock lock (nameForStateLock);
    nameForState = name;
}

void PresetManager::setSelection (Selection selection)
{
    setCurrentPresetName (std::move (selection.name));
    loadedValues = std::move (selection.loadedValues);
    currentIsUserFile = selection.userFile;
}

// Exact comparison works because `loadedValues` holds normalised values of the same parameters,
// not rounded text. A parameter with no entry counts as changed, which is how an emptied
// `loadedValues` marks the settings as modified.
bool PresetManager::isModified() const noexcept
{
    const auto& all = valueTreeState->processor.getParameters();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (all.getUnchecked (i));
        if (p != nullptr && isManaged (p->getParameterID())
            && (i >= (int) loadedValues.size() || p->getValue() != loadedValues[(size_t) i]))
            return true;
    }
    return false;
}

// Sets no parameter: the restored state must already be in them. It rebuilds what the named preset
// would have set, so that edits made before saving still show. If the preset's file says air 75
// and the restored value is 80, isModified reports a change.
void PresetManager::adoptRestoredPreset (const juce::String& name)
{
    setCurrentPresetName (name);
    // The starting point is the restored values, so a parameter the preset's file does not list,
    // or a preset that is no longer found, counts as unchanged.
    loadedValues = currentValues();
    currentIsUserFile = false;
    // Unnamed settings (their preset deleted) count as changed, as they did when saved.
    if (name.isEmpty())
    {
        loadedValues.clear();
        return;
    }

    const auto& all = valueTreeState->processor.getParameters();
    const auto setLoaded = [&] (juce::RangedAudioParameter* p, std::optional<parameterCodec::Value> value)
    {
        // A stored value that is not finite keeps the restored one, just as applyPresetFile would
        // leave the parameter alone.
        if (p != nullptr && value.has_value() && juce::isPositiveAndBelow (p->getParameterIndex(), (int) loadedValues.size()))
            loadedValues[(size_t) p->getParameterIndex()] = value->normalised;
    };
    const auto& processor = valueTreeState->processor;

    for (const auto& preset : factoryPresets)
        if (preset.name == name)
        {
            for (const auto& [p, normalised] : factoryValues (preset))
                setLoaded (p, parameterCodec::Value { normalised });
            return;
        }

    if (const auto root = readPresetFile (getUserPresetFile (name)))
    {
        currentIsUserFile = isUserPresetName (name);
        for (auto* element : root->getChildIterator())
            if (element->getTagName().equalsIgnoreCase (parameterTag) && isManaged (element->getStringAttribute ("id")))
                if (auto* p = parameterCodec::find (processor, element->getStringAttribute ("id")))
                    setLoaded (p, parameterCodec::fromStored (*p, element->getStringAttribute ("v")));
    }
}

// Creates the folder on each call if it is not there. The result of that is not looked at, so
// callers test isDirectory themselves.
juce::File PresetManager::getPresetsFolder() const
{
    // Without a Documents folder there is nowhere safe to keep presets.
    if (documentsBase == juce::File())
        return {};

    const auto folder = presetsFolderUnder (documentsBase);
    folder.createDirectory();
    return folder;
}

juce::File PresetManager::presetsFolderUnder (const juce::File& documents)
{
    return documents.getChildFile (product::makerFolder).getChildFile (product::name).getChildFile ("Presets");
}

// Looks in the folder itself, not below it. The order, by name without regard to case, is what
// findCurrentPresetIndex and stepPreset count by, so both need the same list.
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

// False for an unknown ID and for rows that are not settings: "trim" or "bypass" in a preset file
// is passed over, even with a valid value.
bool PresetManager::isManaged (const juce::String& parameterID)
{
    const auto* row = findParameterRow (parameterID);
    return row != nullptr && row->inPresets();
}

void PresetManager::setParameter (juce::RangedAudioParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost (normalised);
    p.endChangeGesture();
}

// Pairs each managed parameter with the value the preset gives it, without setting anything, so
// that applying a preset and judging a restored one share one rule. Pop Shine lists air 75 but not
// Clean Guard, which therefore gets its default.
std::vector<std::pair<juce::RangedAudioParameter*, float>> PresetManager::factoryValues (const FactoryPreset& preset) const
{
    // What the preset does not list is at its default.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> values;
    for (auto* p : getManagedParameters())
    {
        float normalised = p->getDefaultValue();
        for (const auto& [id, value] : preset.values)
            if (id == p->getParameterID())
                if (const auto v = parameterCodec::fromReal (*p, value))
                    normalised = v->normalised;
        values.emplace_back (p, normalised);
    }
    return values;
}

void PresetManager::applyFactoryPreset (int index)
{
    if (index < 0 || index >= getNumFactoryPresets())
        return;

    const auto& preset = factoryPresets[(size_t) index];
    // Each parameter once, straight to its value: a host records one gesture, and the audio thread
    // never reads a default on the way.
    for (const auto& [p, normalised] : factoryValues (preset))
        setParameter (*p, normalised);

    setCurrentPresetName (preset.name);
    // Captured from the parameters rather than from the preset, so that what they actually took is
    // what isModified compares with.
    loadedValues = currentValues();
    currentIsUserFile = false;
}

// The file is read and checked in full before a parameter is touched, so a failed load leaves
// settings, name and selection as they were. The name comes from the file's name, not from its
// contents.
bool PresetManager::loadUserPreset (const juce::File& file)
{
    const auto root = readPresetFile (file);
    if (root == nullptr)
        return false;

    applyPresetFile (*root);
    setCurrentPresetName (file.getFileNameWithoutExtension());
    loadedValues = currentValues();
    currentIsUserFile = true;
    return true;
}

// Unlike a factory preset, a file leaves what it does not list where it stands. If it lists an ID
// twice, the later value wins.
void PresetManager::applyPresetFile (const juce::XmlElement& root)
{
    for (auto* element : root.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase (parameterTag))
            continue;

        const auto id = element->getStringAttribute ("id");
        auto* p = parameterCodec::find (valueTreeState->processor, id);
        if (p == nullptr || ! isManaged (id))
            continue;

        // A value that is no finite number leaves the parameter as it is, as if the file did not list it.
        if (const auto value = parameterCodec::fromStored (*p, element->getStringAttribute ("v")))
            setParameter (*p, value->normalised);
    }
}

// Turns a typed name into the file it stands for, whether or not that file exists. An empty File
// means that no usable name was left or that there is no folder, so callers have to test for it.
juce::File PresetManager::getUserPresetFile (const juce::String& requestedName) const
{
    const auto folder = getPresetsFolder();
    // A file an earlier version saved under the name as it was typed (before names Windows cannot
    // hold were changed) is still that preset's.
    const auto typed = juce::File::createLegalFileName (requestedName.trim());
    const auto name = typed.isNotEmpty() && folder.getChildFile (typed + fileExtension).existsAsFile() ? typed
                                                                                                        : platform::legalFileName (requestedName);
    if (name.isEmpty())
        return {};

    const auto target = folder.getChildFile (name + fileExtension);
    // The parent is compared so that a name can only lead to a file directly in the presets
    // folder.
    return folder.isDirectory() && target.getParentDirectory() == folder ? target : juce::File();
}

// Case matters here, unlike in factoryNameLike: "pop shine" is no factory preset's name, yet it is
// too close to Pop Shine to be saved.
bool PresetManager::isFactoryPresetName (const juce::String& name) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name == name)
            return true;
    return false;
}

bool PresetManager::isUserPresetName (const juce::String& name) const
{
    return name.isNotEmpty() && ! isFactoryPresetName (name) && getUserPresetFile (name).existsAsFile();
}

std::optional<juce::String> PresetManager::factoryNameLike (const juce::String& name) const
{
    for (const auto& preset : factoryPresets)
        if (preset.name.equalsIgnoreCase (name))
            return preset.name;
    return std::nullopt;
}

// Nothing is changed until the file is written, so a failure keeps the current name and capture. A
// user preset already under the name is not refused here; a caller that wants to ask first can use
// isUserPresetName.
juce::Result PresetManager::saveUserPreset (const juce::String& requestedName)
{
    if (requestedName.trim().isEmpty())
        return juce::Result::fail ("Type a name for the preset.");
    if (documentsBase == juce::File() || ! getPresetsFolder().isDirectory())
        return juce::Result::fail ("There is no presets folder to save into: " + getPresetsFolder().getFullPathName());

    const auto target = getUserPresetFile (requestedName);
    if (target == juce::File())
        return juce::Result::fail ("A preset name needs a letter or a digit.");
    // From here on the name is the file's, not the typed one, because that is what the menu and
    // later loads go by.
    const auto name = target.getFileNameWithoutExtension();
    // Two presets of one name in the menu could not be told apart.
    if (const auto factory = factoryNameLike (name))
        return juce::Result::fail (quotedName (*factory) + " is a factory preset. Choose another name.");

    juce::XmlElement root (rootTag);
    root.setAttribute ("product", product::name);
    for (auto* p : getManagedParameters())
    {
        auto* element = root.createNewChildElement (parameterTag);
        element->setAttribute ("id", p->getParameterID());
        // Stored in real units, as applyPresetFile reads them: a presence of 40 % is written as
        // 40, not as its normalised value.
        element->setAttribute ("v", parameterCodec::toStored (parameterCodec::realOf (*p, p->getValue())));
    }

    juce::MemoryOutputStream bytes;
    root.writeTo (bytes, juce::XmlElement::TextFormat());
    if (SafeWrite::writeWhole (target, bytes.getData(), bytes.getDataSize()).failed())
        return juce::Result::fail ("Could not write " + quotedName (target.getFileName()) + " in " + target.getParentDirectory().getFullPathName()
                                   + ". The folder may be read-only or the disk full.");

    setCurrentPresetName (name);
    loadedValues = currentValues();
    currentIsUserFile = true;
    return juce::Result::ok();
}

juce::Result PresetManager::renameUserPreset (const juce::String& oldName, const juce::String& requestedName)
{
    const auto source = getUserPresetFile (oldName);
    if (source == juce::File() || ! source.existsAsFile())
        return juce::Result::fail ("Only your own presets can be renamed.");
    if (requestedName.trim().isEmpty())
        return juce::Result::fail ("Type a name for the preset.");

    const auto target = getUserPresetFile (requestedName);
    if (target == juce::File())
        return juce::Result::fail ("A preset name needs a letter or a digit.");
    const auto newName = target.getFileNameWithoutExtension();
    if (const auto factory = factoryNameLike (newName))
        return juce::Result::fail (quotedName (*factory) + " is a factory preset. Choose another name.");
    // Comes before the test for an existing target, which an unchanged name would otherwise meet
    // as its own file.
    if (newName == source.getFileNameWithoutExtension())
        return juce::Result::ok();
    // A file that differs only in case is the same file on some systems.
    if (target.exists() && ! target.getFileName().equalsIgnoreCase (source.getFileName()))
        return juce::Result::fail ("A preset named " + quotedName (newName) + " already exists.");
    // A change from "airy" to "Airy" gets this far even where the target already exists as the
    // same file; a change from "airy" to an existing "Warm" was refused above.
    if (! source.moveFileTo (target))
        return juce::Result::fail ("Could not rename " + quotedName (source.getFileName()) + ". The folder may be read-only.");

    // Only the name follows the file. `loadedValues` stays, so unsaved edits still count as
    // changes.
    if (currentIsUserFile && currentPresetName == source.getFileNameWithoutExtension())
        setCurrentPresetName (newName);
    return juce::Result::ok();
}

juce::Result PresetManager::deleteUserPreset (const juce::String& name)
{
    const auto file = getUserPresetFile (name);
    if (file == juce::File() || ! file.existsAsFile())
        return juce::Result::fail ("Only your own presets can be deleted.");
    // Deletes for good only when the trash does not take the file, and reports failure only when
    // neither way worked.
    if (! file.moveToTrash() && (! file.deleteFile() || file.exists()))
        return juce::Result::fail ("Could not delete " + quotedName (file.getFileName()) + ". The folder may be read-only.");
    // The settings stay, but no longer as a preset of that name: unnamed, and changed from any.
    if (currentIsUserFile && name == currentName)
    {
        // The same state adoptRestoredPreset gives to unnamed settings: no name and no values to
        // compare with.
        setCurrentPresetName ({});
        loadedValues.clear();
        currentIsUserFile = false;
    }
    return juce::Result::ok();
}

// Factory presets come first, then the files: with ten factory presets the third file has index
// 12. When a user file is current the factory names are skipped, so a file that shares a factory
// preset's name is still found as the file. Gives -1 when the name is in neither.
int PresetManager::findCurrentPresetIndex (const juce::Array<juce::File>& userFiles) const
{
    for (int i = 0; i < getNumFactoryPresets() && ! currentIsUserFile; ++i)
        if (factoryPresets[(size_t) i].name == currentPresetName)
            return i;

    for (int i = 0; i < userFiles.size(); ++i)
        if (userFiles.getReference (i).getFileNameWithoutExtension() == currentPresetName)
            return getNumFactoryPresets() + i;

    return -1;
}

void PresetManager::stepPreset (int delta)
{
    // One list serves the count, the search and the load, so an index means the same file
    // throughout.
    const auto files = getUserPresetFiles();
    const int factoryCount = getNumFactoryPresets();
    const int total = factoryCount + files.size();
    if (total == 0)
        return;

    // An unknown current preset always goes to the first one; otherwise wrap at both ends.
    const int current = findCurrentPresetIndex (files);
    // In C++ the remainder of a negative number is negative, hence the added total. With 12
    // presets, one step back from 0 gives -1, then 11; one step on from 11 gives 0.
    const int target = (total + (current < 0 ? 0 : (current + delta) % total)) % total;

    if (target < factoryCount)
        applyFactoryPreset (target);
    else
        loadUserPreset (files[target - factoryCount]);
}

juce::String PresetManager::getFactoryPresetName (int index) const
{
    // An index out of range, negative ones included, gives an empty name.
    return juce::isPositiveAndBelow (index, getNumFactoryPresets()) ? factoryPresets[(size_t) index].name : juce::String();
}
