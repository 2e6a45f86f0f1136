/*
 * Drives the user interface with mouse and key events made by the X server through its XTest
 * extension, so they reach the window as display events. Each action sends its events and then
 * calls settle, which lets the message loop handle them before the next step. They all share the
 * connection opened in the constructor, so available() should be checked first.
 */
#include "RealInput.h"
#include "MessagePump.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef KeyPress  // X's event type, not the framework's class

namespace
{
Display* x (void* d) { return static_cast<Display*> (d); }

KeySym symbolFor (int keyCode)
{
    const std::pair<int, KeySym> named[] = {
        { juce::KeyPress::returnKey, XK_Return }, { juce::KeyPress::escapeKey, XK_Escape }, { juce::KeyPress::tabKey, XK_Tab },
        { juce::KeyPress::spaceKey, XK_space },   { juce::KeyPress::downKey, XK_Down },     { juce::KeyPress::upKey, XK_Up },
        { juce::KeyPress::leftKey, XK_Left },     { juce::KeyPress::rightKey, XK_Right },   { '.', XK_period },
        { '-', XK_minus },
    };
    for (const auto& [code, symbol] : named)
        if (code == keyCode)
            return symbol;
    // Latin-1 keysyms equal their character codes, so 'A' (65) is lowered to 97, the keysym of the
    // unshifted letter key.
    return (KeySym) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);
}
} // namespace

RealInput::RealInput() : display (XOpenDisplay (nullptr)) {}

RealInput::~RealInput()
{
    if (display != nullptr)
        XCloseDisplay (x (display));
}

bool RealInput::available() const
{
    int event, error, major, minor;
    // The null test comes first because Xlib needs an open display to query.
    return display != nullptr && XTestQueryExtension (x (display), &event, &error, &major, &minor);
}

void RealInput::moveTo (juce::Point<int> screenPoint)
{
    // JUCE gives logical coordinates and X takes physical pixels: at scale 2, (100, 50) becomes
    // (200, 100).
    const auto scale = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale;
    XTestFakeMotionEvent (x (display), -1, juce::roundToInt (screenPoint.x * scale), juce::roundToInt (screenPoint.y * scale), CurrentTime);
    settle (60);
}

void RealInput::click (juce::Component& target, int button)
{
    moveTo (target.localPointToGlobal (target.getLocalBounds().getCentre()));
    XTestFakeButtonEvent (x (display), (unsigned int) button, True, CurrentTime);
    settle (60);
    XTestFakeButtonEvent (x (display), (unsigned int) button, False, CurrentTime);
    settle (200);
}

void RealInput::key (int keyCode)
{
    const auto code = XKeysymToKeycode (x (display), symbolFor (keyCode));
    XTestFakeKeyEvent (x (display), code, True, CurrentTime);
    settle (20);
    XTestFakeKeyEvent (x (display), code, False, CurrentTime);
    settle (60);
}

void RealInput::type (const juce::String& text)
{
    for (auto c : text)
        key ((int) c);
}

void RealInput::settle (int ms)
{
    // Xlib buffers requests, so this sends them and waits until the server has processed them;
    // False keeps the events already queued for this connection.
    XSync (x (display), False);
    runMessages (ms);
}
