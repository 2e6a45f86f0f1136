#include "ScaledEditor.h"

#include "common/SafeWrite.h"

#include "FocusRing.h"
#include "GradientFill.h"
#include "ui/design/Palette.h"
#include "ThemeColours.h"
#include "UserData.h"

#include <cstdlib>

namespace ziv
{
ScaledEditor::ScaledEditor (juce::AudioProcessor& processor) : AudioProcessorEditor (processor)
{
    applyThemeColours (lookAndFeel);
    loadTheme();
    applyThemeColours (lookAndFeel);
    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    addMouseListener (this, true);  // entering and leaving any control counts as the editor's
    // The content and the editor's own fill cover every pixel: the host's window behind never
    // repaints with the editor.
    setOpaque (true);
}

void ScaledEditor::mouseEnter (const juce::MouseEvent&)
{
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (this, 700);
}

void ScaledEditor::mouseExit (const juce::MouseEvent&)
{
    if (! isMouseOver (true))
        tooltips.reset();
}

void ScaledEditor::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr)
        return;
    if (focused == this || isParentOf (focused))
    {
        lastFocusedInside = focused;
        return;
    }
    // The window around the editor took the focus (its window became active; or it handed the
    // focus back to itself after a menu or a dialog): the keys belong to the editor inside it.
    if (focused->isParentOf (this) && isShowing() && ! isCurrentlyBlockedByAnotherModalComponent())
    {
        auto* target = lastFocusedInside != nullptr && lastFocusedInside->isShowing() ? lastFocusedInside.getComponent() : this;
        target->grabKeyboardFocus();
    }
}

void ScaledEditor::mouseDown (const juce::MouseEvent& e)
{
    focusRing::mouseUsed();
    // A click on the background, a panel or a label: the editor takes the keys, and no control
    // is chosen for the user (the first Tab goes to the first control).
    for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus())
            return;
    grabKeyboardFocus();
}

bool ScaledEditor::keyPressed (const juce::KeyPress& key)
{
    // The editor itself has the focus (after a click on no control): Tab enters the controls.
    if (key.getKeyCode() != juce::KeyPress::tabKey || contentComponent == nullptr || ! hasKeyboardFocus (false))
        return false;

    focusRing::keyboardUsed();
    const auto traverser = contentComponent->createKeyboardFocusTraverser();
    auto all = traverser->getAllComponents (contentComponent);
    if (all.empty())
        return false;
    (key.getModifiers().isShiftDown() ? all.back() : all.front())->grabKeyboardFocus();
    return true;
}

ScaledEditor::~ScaledEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeMouseListener (this);
    tooltips.reset();
    stopTimer();
    writeWidthIfPending();
    setLookAndFeel (nullptr);
}

juce::File ScaledEditor::getWindowSizeFile() const
{
    const auto folder = userDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("window_" + processor.getName() + ".txt");
}

void ScaledEditor::setContent (juce::Component* content)
{
    contentComponent = content;
    addAndMakeVisible (content);
    // Tab and Shift+Tab go round the content's controls and stay inside the editor.
    content->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // Resizable, with the kit's own grip instead of the framework's grey corner.
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    resizeHandle = std::make_unique<ResizeHandle> (*this, getConstrainer());
    addAndMakeVisible (*resizeHandle);

    // The remembered width, as far as the screen allows: a width chosen on a large monitor must not
    // open a window past the edges of a small one. Only the window shrinks; the file keeps the choice.
    const int width = fitToScreen (readSavedWidth());
    setSize (width, juce::roundToInt ((float) width * (float) designHeight / (float) designWidth));

    // Armed only now, so restoring the size never rewrites the file.
    sizeSaveEnabled = true;
    startTimer (timerIntervalMs);
}

void ScaledEditor::clearContent()
{
    // Open menus were drawn with this editor's look-and-feel and answer to its content:
    // they close with it.
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    writeWidthIfPending();
    if (contentComponent != nullptr)
        removeChildComponent (contentComponent);
    contentComponent = nullptr;
    resizeHandle.reset();
}

void ScaledEditor::paint (juce::Graphics& g)
{
    // Only what the content leaves uncovered (a rounding's pixel at the edge): it paints the rest.
    if (contentComponent != nullptr)
    {
        g.excludeClipRegion (largestWholePixelsWithin (getLocalArea (contentComponent, contentComponent->getLocalBounds().toFloat())));
    }
    g.fillAll (palette().background);
}

void ScaledEditor::resized()
{
    if (contentComponent != nullptr)
    {
        contentComponent->setBounds (0, 0, designWidth, designHeight);
        const float scale = (float) getWidth() / (float) designWidth;
        contentComponent->setTransform (juce::AffineTransform::scale (scale, scale));
        if (resizeHandle != nullptr)
        {
            const int side = juce::roundToInt (ResizeHandle::designSize * scale);
            resizeHandle->setBounds (getWidth() - side, getHeight() - side, side, side);
            resizeHandle->toFront (false);
        }
    }

    if (sizeSaveEnabled)
    {
        sizeSavePending = true;
        sizeSaveCountdown = saveDelayTicks;
    }
}

void ScaledEditor::timerCallback()
{
    tick();

    if (sizeSavePending && sizeSaveCountdown > 0 && --sizeSaveCountdown == 0)
        writeWidthIfPending();
}

int ScaledEditor::fitToScreen (int width) const
{
    // The screen the editor is on, once it is; before that, the main one, where windows open.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return width;
    const auto area = display->userArea;
    const int byWidth = area.getWidth() - windowFrameWidth;
    const int byHeight = (area.getHeight() - windowFrameHeight) * designWidth / designHeight;
    return juce::jlimit (minimumWidth, juce::jmax (minimumWidth, width), juce::jmin (width, byWidth, byHeight));
}

int ScaledEditor::readSavedWidth() const
{
    const auto file = getWindowSizeFile();
    if (! file.existsAsFile())
        return designWidth;

    const int width = std::atoi (file.loadFileAsString().trim().toRawUTF8());
    return width >= minimumWidth && width <= maximumWidth ? width : designWidth;
}

void ScaledEditor::writeWidthIfPending()
{
    if (! sizeSavePending)
        return;

    sizeSavePending = false;
    const auto file = getWindowSizeFile();
    if (file != juce::File())
    {
        // Whole or not at all: a full disk keeps the width remembered before.
        const auto text = juce::String (getWidth());
        SafeWrite::writeWhole (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}
} // namespace ziv
