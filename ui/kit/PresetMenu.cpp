#include "PresetMenu.h"

#include "FocusRing.h"
#include "LookAndFeel.h"
#include "common/QuotedName.h"

#include <optional>

namespace ziv
{
namespace
{
// A dialog at its design size whatever the size of the editor it belongs to: readable in a
// small window, not oversized in a large one (as the menus). While it is open the keys are its
// own: a window that hands the focus back to what had it before (the editor's, as a menu closes
// or the dialog appears) would otherwise leave the typing with a control the dialog blocks.
//
// Keys: Return always means the highlighted button and Escape cancels, wherever the focus is; Space
// presses the focused button, and only once its focus ring shows (a framework button would click
// itself on Return, so a focused DELETE would delete on the key that means "cancel" here).
class EditorDialog : public juce::AlertWindow, private juce::FocusChangeListener, private juce::KeyListener
{
public:
    EditorDialog (const juce::String& title, const juce::String& message, juce::Component* editorWindow)
        : AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, editorWindow)
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        addKeyListener (this);
    }

    ~EditorDialog() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }

    float getDesktopScaleFactor() const override { return juce::Desktop::getInstance().getGlobalScaleFactor(); }

    // Once the buttons are added: their keys go through the dialog's rules.
    void takeButtonKeys()
    {
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->addKeyListener (this);
    }

    // The name field when there is one, else the highlighted button (without its ring: no key was used yet).
    void takeTheKeys()
    {
        if (auto* field = getTextEditor ("name"))
            field->grabKeyboardFocus();
        else if (auto* button = primaryButton())
            button->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }

private:
    juce::Button* primaryButton() const
    {
        for (auto* child : getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && (bool) button->getProperties()["primary"])
                return button;
        return nullptr;
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override
    {
        if (key.isKeyCode (juce::KeyPress::tabKey))
        {
            focusRing::keyboardUsed();
            return false;  // the window moves the focus
        }
        auto* button = dynamic_cast<juce::Button*> (origin);
        if (button == nullptr || origin == this)
            return false;
        if (key.isKeyCode (juce::KeyPress::returnKey))
            return AlertWindow::keyPressed (key);  // the highlighted button's shortcut
        if (key.isKeyCode (juce::KeyPress::spaceKey))
        {
            if (focusRing::showsOn (*button))
                button->triggerClick();
            else
                focusRing::keyboardUsed();  // first the ring: the user sees what Space will press
            return true;
        }
        return false;
    }

    bool keyStateChanged (bool, juce::Component*) override { return false; }

    void globalFocusChanged (juce::Component* focused) override
    {
        if (isCurrentlyModal (false) && isShowing() && (focused == nullptr || ! (focused == this || isParentOf (focused))))
            takeTheKeys();
    }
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

enum class Confirm
{
    safe,        // Return confirms
    destructive  // Return cancels: the confirming button needs a click (or Tab and Space)
};

// A dialog in the editor's look at its design size, in the middle of the editor's window: the
// text, an optional name field, the button `confirmText` and CANCEL (Escape). The button Return
// presses is the highlighted one. `onConfirm` gets the typed name and is never called once the
// component the dialog belongs to is gone.
juce::AlertWindow* showDialog (juce::Component* targetComponent, const juce::String& title, const juce::String& message,
                               const juce::String& confirmText, std::optional<juce::String> nameField,
                               std::function<void (const juce::String&)> onConfirm, Confirm kind = Confirm::safe)
{
    auto* dialog = new EditorDialog (title, message, targetComponent != nullptr ? targetComponent->getTopLevelComponent() : nullptr);
    if (targetComponent != nullptr)
        dialog->setLookAndFeel (&targetComponent->getLookAndFeel());
    dialog->setDescription (message);  // what a screen reader reads with the title

    if (nameField.has_value())
        dialog->addTextEditor ("name", *nameField, {}, false);
    const bool returnCancels = kind == Confirm::destructive && onConfirm;
    dialog->addButton (confirmText, 1, returnCancels ? juce::KeyPress() : juce::KeyPress (juce::KeyPress::returnKey));
    if (onConfirm)
        dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey),
                           returnCancels ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());
    const auto defaultText = returnCancels ? juce::String ("CANCEL") : confirmText;
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == defaultText)
        {
            button->getProperties().set ("primary", true);  // the default action
            showGlowWhole (*button);
        }

    dialog->takeButtonKeys();

    std::shared_ptr<DismissWhenDeleted> guard;
    if (targetComponent != nullptr)
        guard = std::make_shared<DismissWhenDeleted> (*targetComponent, *dialog);

    juce::Component::SafePointer<juce::AlertWindow> window (dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [window, guard, hasName = nameField.has_value(), onConfirm = std::move (onConfirm)] (int result) mutable
                                       {
                                           const auto name = window != nullptr && hasName ? window->getTextEditorContents ("name") : juce::String();
                                           if (window != nullptr)
                                               window->setLookAndFeel (nullptr);
                                           const bool ownerGone = guard != nullptr && ! guard->ownerAlive();
                                           guard.reset();
                                           if (result != 1 || ownerGone || ! onConfirm)
                                               return;
                                           onConfirm (name);
                                       }),
                             true);
    dialog->takeTheKeys();
    return dialog;
}
} // namespace

juce::PopupMenu buildPresetMenu (PresetLibrary& manager, const juce::Array<juce::File>& userFiles)
{
    const auto current = manager.getCurrentPresetName();
    const bool userFileLoaded = manager.isCurrentPresetUserFile();
    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    for (int i = 0; i < manager.getNumFactoryPresets(); ++i)
    {
        const auto name = manager.getFactoryPresetName (i);
        menu.addItem (presetMenuIds::firstFactory + i, name, true, ! userFileLoaded && name == current);
    }

    // Only a preset of the user's own, loaded now, can be renamed or deleted (also one whose file
    // carries a factory preset's name: it is ticked here, not among the factory ones).
    bool currentIsUserPreset = false;
    if (! userFiles.isEmpty())
    {
        menu.addSectionHeader ("MY PRESETS");
        for (int i = 0; i < userFiles.size(); ++i)
        {
            const auto name = userFiles.getReference (i).getFileNameWithoutExtension();
            const bool loaded = userFileLoaded && name == current;
            currentIsUserPreset = currentIsUserPreset || loaded;
            menu.addItem (presetMenuIds::firstUser + i, name, true, loaded);
        }
    }

    menu.addSeparator();
    menu.addItem (presetMenuIds::savePreset, "Save preset...");
    menu.addItem (presetMenuIds::renamePreset, "Rename preset...", currentIsUserPreset);
    menu.addItem (presetMenuIds::deletePreset, "Delete preset...", currentIsUserPreset);
    menu.addItem (presetMenuIds::openFolder, "Open presets folder");
    return menu;
}

void showPresetMenu (PresetLibrary& manager, juce::Component* targetComponent, std::function<void()> onPresetChanged)
{
    const auto userFiles = manager.getUserPresetFiles();
    auto menu = buildPresetMenu (manager, userFiles);
    if (targetComponent != nullptr)
        menu.setLookAndFeel (&targetComponent->getLookAndFeel());  // the editor's look, and its design size
    juce::Component::SafePointer<juce::Component> target (targetComponent);

    auto options = juce::PopupMenu::Options().withTargetComponent (targetComponent);
    if (targetComponent != nullptr)
        options = options.withDeletionCheck (*targetComponent)  // the menu closes with its editor
                      .withMinimumWidth (targetComponent->getScreenBounds().getWidth());  // never narrower than its box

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

void handlePresetMenuResult (int result, PresetLibrary& manager, const juce::Array<juce::File>& userFiles,
                             juce::Component* targetComponent, std::function<void()> onPresetChanged)
{
    if (result <= 0 || result > presetMenuIds::deletePreset)
        return;

    if (result < presetMenuIds::firstUser)
    {
        manager.applyFactoryPreset (result - presetMenuIds::firstFactory);
        if (onPresetChanged)
            onPresetChanged();
    }
    else if (result < presetMenuIds::savePreset)
    {
        const int index = result - presetMenuIds::firstUser;
        manager.loadUserPreset (juce::isPositiveAndBelow (index, userFiles.size()) ? userFiles[index] : juce::File());
        if (onPresetChanged)
            onPresetChanged();
    }
    else if (result == presetMenuIds::openFolder)
    {
        const auto folder = manager.getPresetsFolder();
        if (folder.getFullPathName().isNotEmpty() && folder.exists())
            folder.startAsProcess();
    }
    else if (result == presetMenuIds::renamePreset)
    {
        showRenamePresetDialog (manager, targetComponent, std::move (onPresetChanged));
    }
    else if (result == presetMenuIds::deletePreset)
    {
        showDeletePresetDialog (manager, targetComponent, std::move (onPresetChanged));
    }
    else
    {
        showSavePresetDialog (manager, targetComponent, std::move (onPresetChanged));
    }
}

juce::AlertWindow* showSavePresetDialog (PresetLibrary& manager, juce::Component* targetComponent,
                                         std::function<void()> onPresetChanged, const juce::String& message,
                                         const juce::String& offeredName)
{
    const auto current = manager.getCurrentPresetName();
    // A factory preset's own name is not the user's to take: "My Pop Shine" instead.
    const auto name = offeredName.isNotEmpty() ? offeredName
                      : current == manager.getDefaultPresetName() ? juce::String ("My preset")
                      : manager.factoryNameLike (current) ? "My " + current
                                                           : current;
    return showDialog (targetComponent, "Save preset", message.isNotEmpty() ? message : juce::String ("Name for your preset:"), "SAVE", name,
                       [&manager, targetComponent, onPresetChanged] (const juce::String& typed)
                       {
                           const auto save = [&manager, targetComponent, onPresetChanged, typed]
                           {
                               const auto result = manager.saveUserPreset (typed);
                               if (result.wasOk())
                               {
                                   if (onPresetChanged)
                                       onPresetChanged();
                               }
                               else
                               {
                                   showSavePresetDialog (manager, targetComponent, onPresetChanged, result.getErrorMessage(), typed);
                               }
                           };

                           const auto file = manager.getUserPresetFile (typed);
                           if (manager.factoryNameLike (file.getFileNameWithoutExtension()))
                               save();  // refused with the reason, before any question of replacing
                           else if (file.existsAsFile())
                               showDialog (targetComponent, "Replace preset",
                                           "A preset named " + quotedName (file.getFileNameWithoutExtension()) + " already exists. Replace it?",
                                           "REPLACE", std::nullopt, [save] (const juce::String&) { save(); });
                           else
                               save();
                       });
}

juce::AlertWindow* showRenamePresetDialog (PresetLibrary& manager, juce::Component* targetComponent,
                                           std::function<void()> onPresetChanged, const juce::String& message,
                                           const juce::String& offeredName)
{
    const auto oldName = manager.getCurrentPresetName();
    return showDialog (targetComponent, "Rename preset", message.isNotEmpty() ? message : "New name for " + quotedName (oldName) + ":", "RENAME",
                       offeredName.isNotEmpty() ? offeredName : oldName,
                       [&manager, targetComponent, onPresetChanged, oldName] (const juce::String& typed)
                       {
                           const auto result = manager.renameUserPreset (oldName, typed);
                           if (result.failed())
                               showRenamePresetDialog (manager, targetComponent, onPresetChanged, result.getErrorMessage(), typed);
                           else if (onPresetChanged)
                               onPresetChanged();
                       });
}

juce::AlertWindow* showDeletePresetDialog (PresetLibrary& manager, juce::Component* targetComponent, std::function<void()> onPresetChanged)
{
    const auto name = manager.getCurrentPresetName();
    return showDialog (targetComponent, "Delete preset", "Delete the preset " + quotedName (name) + "?", "DELETE", std::nullopt,
                       [&manager, targetComponent, onPresetChanged, name] (const juce::String&)
                       {
                           const auto result = manager.deleteUserPreset (name);
                           if (result.failed())
                               showDialog (targetComponent, "Delete preset", result.getErrorMessage(), "OK", std::nullopt, {});
                           if (onPresetChanged)
                               onPresetChanged();
                       },
                       Confirm::destructive);
}
} // namespace ziv
