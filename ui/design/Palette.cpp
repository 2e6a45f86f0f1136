/*
 * Holds the two colour themes and the accents as process-wide state. Each palette is a constant
 * built on first use, and palette() picks one by the atomic flag at every call, so a theme switch
 * shows at the next paint that fetches it.
 */
#include "Palette.h"

namespace ziv
{
std::atomic<bool> lightTheme { false };

const Palette& darkPalette()
{
    // The values fill Palette's members in declaration order, so adding or moving a member there
    // means changing this list and the light one alike.
    static const Palette p { juce::Colour (0xFFE9EEF8), juce::Colour (0xFF7C879A), juce::Colour (0xFF4A5568),
                             juce::Colour (0xFF1C2432), juce::Colour (0xFF10151F), juce::Colour (0xFF0A0D14),
                             juce::Colour (0xFF05080D), juce::Colour (0x0EFFFFFF), juce::Colour (0xFF1A2230),
                             juce::Colour (0xFF0B1018), juce::Colour (0xFF070A10), juce::Colour (0xFF2B3546),
                             juce::Colour (0xFF151C28) };
    return p;
}

const Palette& lightPalette()
{
    static const Palette p { juce::Colour (0xFF121826), juce::Colour (0xFF667085), juce::Colour (0xFF9AA3B5),
                             juce::Colour (0xFFD6DCE8), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFF5F7FC),
                             juce::Colour (0xFFF3F5FA), juce::Colour (0x13141E46), juce::Colour (0xFFDDE2EC),
                             juce::Colour (0xFFEEF1F7), juce::Colour (0xFFE7EBF3), juce::Colour (0xFFC6CDDA),
                             juce::Colour (0xFFDFE4ED) };
    return p;
}

const Palette& palette()
{
    return lightTheme.load() ? lightPalette() : darkPalette();
}

Accents& accents()
{
    static Accents a;
    return a;
}
} // namespace ziv
