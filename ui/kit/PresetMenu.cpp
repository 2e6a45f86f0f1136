#include "PresetMenu.h"

#include "LookAndFeel.h"

namespace ziv
{
namespace
{
// A dialog at its design size whatever the size of the editor it belongs to: readable in a
// small window, not oversized in a large one (as the menus).
class DesignSizeAlertWindow : public juce::AlertWindow
{
public:
    using AlertWindow::AlertWindow;
    float getDesktopScaleFactor() const override { return juce::Desktop::getInstance().getGlobalScaleFactor(); }
};

// Dismisses a dialog when the component it belongs to goes away, so it never outlives the
// editor (its callback would reach a deleted editor, or the processor after it).
class DismissWhenDeleted : private juce::ComponentListener
{
public:
    DismissWhenDeleted (juce::Component& watched, juce::Component& dialog) : target (&watched), window (&dialog)
    {
        watched.addComponentListener (this);
    }

    ~DismissWhenDeleted() override
    {
        if (target != nullptr)
            target->removeComponentListener (this);
    }

    bool ownerAlive() const { return target != nullptr; }

private:
    void componentBeingDeleted (juce::Component& c) override
    {
        c.removeComponentListener (this);
        target = nullptr;
        if (window != nullptr)
        {
            // The owner's look-and-feel goes with it.
            window->setVisible (false);
            window->setLookAndFeel (nullptr);
            window->exitModalState (0);
        }
    }

    juce::Component::SafePointer<juce::Component> target, window;
};
} // namespace

juce::PopupMenu buildPresetMenu (PresetManager& manager, const juce::Array<juce::File>& userFiles)
{
    const auto& current = manager.currentPresetName;
    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
    {
        const auto name = manager.getFactoryPresetName (i);
        menu.addItem (PresetMenuIDs::firstFactory + i, name, true, name == current);
    }

    if (! userFiles.isEmpty())
    {
        menu.addSectionHeader ("MY PRESETS");
        for (int i = 0; i < userFiles.size(); ++i)
        {
            const auto name = userFiles.getReference (i).getFileNameWithoutExtension();
            menu.addItem (PresetMenuIDs::firstUser + i, name, true, name == current);
        }
    }

    menu.addSeparator();
    menu.addItem (PresetMenuIDs::savePreset, "Save preset...");
    menu.addItem (PresetMenuIDs::openFolder, "Open presets folder");
    return menu;
}

void showPresetMenu (PresetManager& manager, juce::Component* targetComponent, std::function<void()> onPresetChanged)
{
    const auto userFiles = manager.getUserPresetFiles();
    auto menu = buildPresetMenu (manager, userFiles);
    if (targetComponent != nullptr)
        menu.setLookAndFeel (&targetComponent->getLookAndFeel());  // the editor's look, and its design size
    juce::Component::SafePointer<juce::Component> target (targetComponent);

    auto options = juce::PopupMenu::Options().withTargetComponent (targetComponent);
    if (targetComponent != nullptr)
        options = options.withDeletionCheck (*targetComponent);  // the menu closes with its editor

    menu.showMenuAsync (options,
                        [&manager, userFiles, target, hadTarget = targetComponent != nullptr,
                         onPresetChanged = std::move (onPresetChanged)] (int result)
                        {
                            // The editor that asked is gone, and the processor may be too.
                            if (hadTarget && target == nullptr)
                                return;
                            handlePresetMenuResult (result, manager, userFiles, target.getComponent(), onPresetChanged);
                        });
}

void handlePresetMenuResult (int result, PresetManager& manager, const juce::Array<juce::File>& userFiles,
                             juce::Component* targetComponent, std::function<void()> onPresetChanged)
{
    if (result <= 0 || result > PresetMenuIDs::openFolder)
        return;

    if (result < PresetMenuIDs::firstUser)
    {
        manager.applyFactoryPreset (result - PresetMenuIDs::firstFactory);
        if (onPresetChanged)
            onPresetChanged();
    }
    else if (result < PresetMenuIDs::savePreset)
    {
        const int index = result - PresetMenuIDs::firstUser;
        manager.loadUserPreset (juce::isPositiveAndBelow (index, userFiles.size()) ? userFiles[index] : juce::File());
        if (onPresetChanged)
            onPresetChanged();
    }
    else if (result == PresetMenuIDs::openFolder)
    {
        const auto folder = manager.getPresetsFolder();
        if (folder.getFullPathName().isNotEmpty() && folder.exists())
            folder.startAsProcess();
    }
    else
    {
        showSavePresetDialog (manager, targetComponent, std::move (onPresetChanged));
    }
}

juce::AlertWindow* showSavePresetDialog (PresetManager& manager, juce::Component* targetComponent,
                                         std::function<void()> onPresetChanged)
{
    auto* dialog = new DesignSizeAlertWindow ("Save preset", "Name for your preset:", juce::MessageBoxIconType::NoIcon, targetComponent);
    if (targetComponent != nullptr)
        dialog->setLookAndFeel (&targetComponent->getLookAndFeel());

    const auto& current = manager.currentPresetName;
    dialog->addTextEditor ("name", current == "Default" ? juce::String ("My preset") : current, {}, false);
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "SAVE")
        {
            button->getProperties().set ("primary", true);  // the default action
            showGlowWhole (*button);
        }

    std::shared_ptr<DismissWhenDeleted> guard;
    if (targetComponent != nullptr)
        guard = std::make_shared<DismissWhenDeleted> (*targetComponent, *dialog);

    juce::Component::SafePointer<juce::AlertWindow> window (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [&manager, window, guard, onPresetChanged = std::move (onPresetChanged)] (int result) mutable
                                       {
                                           const auto name = window != nullptr ? window->getTextEditorContents ("name") : juce::String();
                                           if (window != nullptr)
                                               window->setLookAndFeel (nullptr);
                                           const bool ownerGone = guard != nullptr && ! guard->ownerAlive();
                                           guard.reset();
                                           if (result != 1 || ownerGone)
                                               return;
                                           if (manager.saveUserPreset (name) && onPresetChanged)
                                               onPresetChanged();
                                       }),
                             true);
    return dialog;
}
} // namespace ziv
