/*
 * Opens the default devices of an audio system chosen by name, and returns either a message for
 * the user or an empty string when there is nothing to report. The name can come from savedChoice,
 * which reads it out of a saved set-up. The current device is closed only once the name is known
 * to match an available type, so an unknown name leaves it running.
 */
#include "ChosenAudioSystem.h"

namespace chosenAudioSystem
{
juce::String savedChoice (const juce::XmlElement* savedSetup)
{
    // No set-up, or XML of another kind, counts as no choice: open() returns at once for an empty
    // name.
    if (savedSetup == nullptr || ! savedSetup->hasTagName ("DEVICESETUP"))
        return {};
    return savedSetup->getStringAttribute ("deviceType");
}

namespace
{
juce::AudioIODeviceType* findType (juce::AudioDeviceManager& devices, const juce::String& name)
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;
    return nullptr;
}

juce::String noDevicesText (const juce::String& chosen)
{
    if (chosen == "JACK")
        return "JACK is chosen, but no JACK server is running: start one, then choose JACK again in "
               "Options > Audio/MIDI Settings (or choose another audio system there). Nothing plays until then.";
    return chosen + " is chosen, but it has no devices here: choose another in Options > Audio/MIDI Settings. "
                    "Nothing plays until then.";
}
} // namespace

juce::String open (juce::AudioDeviceManager& devices, const juce::String& chosen)
{
    if (chosen.isEmpty())
        return {};
    if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && device->getTypeName() == chosen)
        return {};

    auto* type = findType (devices, chosen);
    if (type == nullptr)
        return chosen + " is chosen, but this build has no " + chosen
               + " support: choose another audio system in Options > Audio/MIDI Settings.";

    // Whatever the framework fell back to is closed first: the user hears the chosen system or nothing.
    devices.closeAudioDevice();
    if (devices.getCurrentAudioDeviceType() != chosen)
        devices.setCurrentAudioDeviceType (chosen, false);
    // The type's device names and default indexes can be asked for only after a scan.
    type->scanForDevices();
    const auto outputs = type->getDeviceNames (false), inputs = type->getDeviceNames (true);
    if (outputs.isEmpty() && inputs.isEmpty())
        return noDevicesText (chosen);

    auto setup = devices.getAudioDeviceSetup();
    // A default index of -1 becomes 0, the first device. When one direction has no devices,
    // indexing its empty list gives an empty name, which means no device there, so an output-only
    // system still opens.
    setup.outputDeviceName = outputs[juce::jmax (0, type->getDefaultDeviceIndex (false))];
    setup.inputDeviceName = inputs[juce::jmax (0, type->getDefaultDeviceIndex (true))];
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;
    // Not marked as the user's own choice of devices: the saved set-up stays what the user chose.
    if (const auto error = devices.setAudioDeviceSetup (setup, false); error.isNotEmpty())
        return chosen + " is chosen, but its devices do not open (" + error
               + "): choose others in Options > Audio/MIDI Settings.";
    return {};
}
} // namespace chosenAudioSystem
