#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a person does, sent as the display's own input (the X server's test extension): the
// pointer moves and clicks, keys go down and up, and the server decides which window gets them,
// focus changes, menus and all, exactly as for a hand on a mouse. Between events the message loop
// runs, so the program answers each one as it would.
class RealInput
{
public:
    RealInput();
    ~RealInput();

    // False without a display that takes test input: a test then says so and stops.
    bool available() const;

    // A click at the centre of `target` (1 left, 3 right).
    void click (juce::Component& target, int button = 1);

    // A key: juce::KeyPress::returnKey, escapeKey, tabKey, spaceKey, the arrows, or a character.
    void key (int keyCode);

    // Digits, letters, '.', '-' and spaces, one key each.
    void type (const juce::String& text);

    // Runs the message loop for `ms`, the server having sent what was faked.
    void settle (int ms);

private:
    void moveTo (juce::Point<int> screenPoint);

    void* display;
};
