// Writes and reads the plug-in's saved state and a user preset file, so that what one platform's
// build wrote can be read by another's and the values compared exactly.
//   olma-state-probe write-state FILE          a state with every parameter off its default, slot B different
//   olma-state-probe read-state FILE           the values it restores, slot A then slot B, one per line
//   olma-state-probe write-preset NAME         a user preset of other values, saved as the editor saves it
//                                              (under ZIV_OLMA_DOCUMENTS), and prints the file's path
//   olma-state-probe read-preset FILE          the values loading it sets
// Values print as the host sees them (normalised, 9 significant digits: a float exactly).
#include "tools/console/Console.h"
#include "processor/OlmaProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: olma-state-probe write-state FILE | read-state FILE | write-preset NAME | read-preset FILE\n");
    return 2;
}

// Values no factory preset or default has: each parameter at its own fraction of its range.
void setUnusualValues (OlmaProcessor& processor, double offset)
{
    int i = 0;
    for (auto* p : processor.getParameters())
    {
        const auto fraction = std::fmod (offset + 0.137 * ++i, 1.0);
        p->beginChangeGesture();
        p->setValueNotifyingHost ((float) fraction);
        p->endChangeGesture();
    }
}

void printValues (OlmaProcessor& processor, const char* slot)
{
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            std::printf ("%s %s %.9g\n", slot, withId->getParameterID().toRawUTF8(), (double) p->getValue());
}

bool writeFile (const juce::File& file, const void* data, size_t size)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && out.write (data, size) && (out.flush(), out.getStatus().wasOk());
}

int run (const juce::StringArray& args)
{
    if (args.size() != 2)
        return usage();
    const auto& command = args[0];
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    if (command == "write-state")
    {
        OlmaProcessor processor;
        setUnusualValues (processor, 0.05);
        processor.getSession().flipSlots();
        setUnusualValues (processor, 0.61);
        processor.getSession().flipSlots();
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return writeFile (file, state.getData(), state.getSize()) ? 0 : 1;
    }
    if (command == "read-state")
    {
        juce::MemoryBlock state;
        if (! file.loadFileAsData (state))
            return 1;
        OlmaProcessor processor;
        processor.setStateInformation (state.getData(), (int) state.getSize());
        printValues (processor, AbSlots::nameOf (processor.getSession().getShownSlot()).toRawUTF8());
        processor.getSession().flipSlots();
        printValues (processor, AbSlots::nameOf (processor.getSession().getShownSlot()).toRawUTF8());
        return 0;
    }
    if (command == "write-preset")
    {
        OlmaProcessor processor;
        setUnusualValues (processor, 0.29);
        const auto result = processor.getSession().getPresets().saveUserPreset (args[1]);
        if (result.failed())
        {
            std::fprintf (stderr, "%s\n", result.getErrorMessage().toRawUTF8());
            return 1;
        }
        std::printf ("%s\n", processor.getSession().getPresets().getUserPresetFile (args[1]).getFullPathName().toRawUTF8());
        return 0;
    }
    if (command == "read-preset")
    {
        OlmaProcessor processor;
        if (! processor.getSession().getPresets().loadUserPreset (file))
            return 1;
        printValues (processor, "preset");
        return 0;
    }
    return usage();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    return run (console::commandLineArguments (argc, argv));
}
