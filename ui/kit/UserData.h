#pragma once

#include <juce_core/juce_core.h>

namespace ziv
{
// Documents/QUELLIX/ZIV, created if missing; an empty File when there is no Documents folder.
juce::File userDataFolder();

// "theme.txt" in the user data folder: "light" or "dark".
void loadTheme();
void saveTheme();
} // namespace ziv
