#pragma once

#include "MessagePump.h"
#include "ProcessorFixture.h"
#include "ParameterSnapshot.h"
#include "PeerClick.h"

#include "ui/editor/OlmaEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Runs the message loop for a while: timers, asynchronous calls and the display's events.
inline void pump (int ms = 40)
{
    runMessages (ms);
}

// A mouse event for calling a component's handlers directly.
inline juce::MouseEvent mouse (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target, &target, now,
                             position, now, clicks, false);
}

// The editor in a real window at a given width, as a host shows it.
struct ShownEditor
{
    ShownEditor (OlmaProcessor& p, int width = 1100) : editor (p)
    {
        window.setContentNonOwned (&editor, true);
        editor.setSize (width, width * 700 / 1100);
        window.setVisible (true);
        window.toFront (true);
        pump();
        // The display gives the window the keys a moment later (on a busy machine, up to seconds:
        // a late arrival would move the keys back to where they were, in the middle of a test).
        for (int i = 0; i < 300 && window.getPeer() != nullptr && ! window.getPeer()->isFocused(); ++i)
            pump (10);
    }
    ~ShownEditor() { window.clearContentComponent(); }

    OlmaContent& content() { return *editor.getContent(); }

    juce::DocumentWindow window { "editor", juce::Colours::black, 0 };
    OlmaEditor editor;
};

// What a person does at the display, sent where the display sends it: to the window's peer, which
// passes it on through the component tree (to the focused component, or to a modal one).
namespace byHand
{
// A click (press and release) at the centre of `target`, through its window.
inline void click (juce::Component& target, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    auto* peer = target.getPeer();
    if (! sendClickToPeer (target, button))
        return;
    // A click brings its window to the front: the display's answer comes back a moment later.
    pump (20);
    for (int i = 0; i < 300 && ! peer->isFocused(); ++i)
        pump (10);
    pump (100);  // and the window's own news of it, which a busy machine delivers late
}

// A drag with the left button from the centre of `target` by `offset` (in its window's pixels).
inline void drag (juce::Component& target, juce::Point<float> offset)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    const auto from = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre().toFloat());
    auto now = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto send = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now += 20);
        pump (10);
    };
    send (from, juce::ModifierKeys::leftButtonModifier);
    for (int i = 1; i <= 4; ++i)
        send (from + offset * ((float) i / 4.0f), juce::ModifierKeys::leftButtonModifier);
    send (from + offset, {});
}

// A key, to whatever window is in front: the modal one (a menu, a dialog), else `window`'s.
inline void key (juce::Component& window, const juce::KeyPress& k)
{
    juce::Component* front = juce::Component::getCurrentlyModalComponent();
    auto* peer = (front != nullptr ? front : &window)->getPeer();
    if (peer != nullptr)
        peer->handleKeyPress (k);
    pump (20);
}

inline void key (juce::Component& window, int code) { key (window, juce::KeyPress (code)); }

inline void type (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        key (window, juce::KeyPress ((int) c, {}, c));
}
} // namespace byHand

// A processor for a test that shows its editor: menus and dialogs left open close with the test.
struct EditorFixture : ProcessorFixture
{
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        pump (30);
        ProcessorFixture::TearDown();
    }

    float real (const char* id) { return getReal (processor->parameters, id); }
};
