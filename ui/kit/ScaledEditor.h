#pragma once

#include "LookAndFeel.h"
#include "ResizeHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ziv
{
// An editor window whose whole interface is laid out once at 1100 × 700 inside one content
// component and shown scaled to the window. The width is remembered in
// "window_<product>.txt" in the user data folder, written about a second after the last resize
// (or at once when the editor closes), never on open; it opens at that width or as much of it as
// the screen holds. Runs the 33 ms timer behind `tick`.
// Shows the controls' tooltips, and Tab moves the keyboard focus through the content's
// controls, in their order, from wherever the focus is. A click on no control gives the keys to
// the editor itself (so the host keeps them until the first click). A window of the framework's
// that holds the editor (the standalone's) passes the keys it gets on to the editor, to the
// control that last had them.
class ScaledEditor : public juce::AudioProcessorEditor, public juce::Timer, private juce::FocusChangeListener
{
public:
    static constexpr int designWidth = 1100, designHeight = 700;
    static constexpr int minimumWidth = 660, minimumHeight = 420, maximumWidth = 1760, maximumHeight = 1120;
    static constexpr int timerIntervalMs = 33;
    static constexpr int saveDelayTicks = 30;
    // What a window around the editor adds (the standalone's border, title bar and notice bar):
    // room left for it when the remembered size is fitted to a screen.
    static constexpr int windowFrameWidth = 8, windowFrameHeight = 80;

    explicit ScaledEditor (juce::AudioProcessor&);
    ~ScaledEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Called on every timer tick; the product's editor animates here.
    virtual void tick() {}

    ResizeHandle* getResizeHandle() const noexcept { return resizeHandle.get(); }  // read by the tests alone

    // window_<product name>.txt in the user data folder.
    juce::File getWindowSizeFile() const;

protected:
    // Shows the design-size content, restores the saved width, arms saving and starts the timer.
    void setContent (juce::Component* content);

    // Stops the timer, writes a pending width and detaches the content. Subclasses call it first
    // in their destructor, before destroying the content they own.
    void clearContent();

    LookAndFeel lookAndFeel;

private:
    int readSavedWidth() const;
    // `width`, or less, so that the editor with a window's frame fits the screen (never below the minimum).
    int fitToScreen (int width) const;
    void writeWidthIfPending();

    juce::Component* contentComponent = nullptr;
    std::unique_ptr<ResizeHandle> resizeHandle;
    // Only while the mouse is over the editor: its timer would otherwise ask the display for the
    // mouse's position eight times a second in every open editor.
    std::unique_ptr<juce::TooltipWindow> tooltips;
    void globalFocusChanged (juce::Component*) override;

    bool sizeSaveEnabled = false;
    juce::Component::SafePointer<juce::Component> lastFocusedInside;
    bool sizeSavePending = false;
    int sizeSaveCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};
} // namespace ziv
