// The standalone program: the framework's plug-in window, with the audio system the user chose
// opened as chosen (or said why not), and --version answered as command-line programs do.
#include "ChosenAudioSystem.h"
#include "DesktopScale.h"

#include "common/ProductInfo.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdio>

namespace
{
// The desktop's scale, where the framework did not take it itself: the rest as the program's own.
void followDesktopScale()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* primary = desktop.getDisplays().getPrimaryDisplay();
    const double given = primary != nullptr && primary->scale > 0.0 ? primary->scale : 1.0;
    const double wanted = desktopScale::read();
    if (wanted > given * 1.01)
        desktop.setGlobalScaleFactor ((float) (wanted / given));
}

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp()
    {
        // Where the framework's own program keeps its settings, so a saved set-up stays found.
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
       #if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
       #endif
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (getCommandLineParameterArray().contains ("--version"))
        {
            std::printf ("%s %s\n", product::name, product::version);
            std::fflush (stdout);
            setApplicationReturnValue (0);
            quit();
            return;
        }
        followDesktopScale();
        auto* settings = properties.getUserSettings();
        const auto chosen = chosenAudioSystem::savedChoice (settings->getXmlValue ("audioSetup").get());
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings, false);
        window->setVisible (true);

        if (const auto problem = chosenAudioSystem::open (window->getDeviceManager(), chosen); problem.isNotEmpty())
        {
            std::fprintf (stderr, "%s: %s\n", product::name, problem.toRawUTF8());
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon,
                                                    juce::String (product::name) + ": " + chosen + " is not playing",
                                                    problem, "OK", window.get());
        }
    }

    void shutdown() override
    {
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        // An open dialog is closed first; the quit comes back once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100, [] { if (auto* app = JUCEApplicationBase::getInstance()) app->systemRequestedQuit(); });
        else
            quit();
    }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
