#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// Writes the current theme's colours and the accents into a look-and-feel's colour table.
void applyThemeColours (juce::LookAndFeel& lookAndFeel);
} // namespace ziv
