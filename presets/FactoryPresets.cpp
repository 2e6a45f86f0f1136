/*
 * Builds the built-in presets from one row of real-unit numbers each; PresetManager normalises
 * them when it applies one.
 */
#include "FactoryPresets.h"

#include "common/ProductInfo.h"
#include "parameters/Parameters.h"

namespace
{
// Clean Guard is not listed, so PresetManager puts it at its default, on. Trim is not listed
// either, but no preset manages it, so it stays as it was.
FactoryPreset preset (const char* name, float presence, float air, float silk, float stereo, float mix)
{
    return { juce::String (juce::CharPointer_UTF8 (name)),
             { { parameterIds::presence, presence }, { parameterIds::air, air }, { parameterIds::silk, silk },
               { parameterIds::stereo, stereo }, { parameterIds::mix, mix } } };
}
} // namespace

std::vector<FactoryPreset> makeFactoryPresets()
{
    // The position in this list is the index applyFactoryPreset takes, so new rows in the middle
    // shift the later ones.
    return {
        //      name                presence  air  silk  stereo  mix
        preset (product::defaultPresetName, 40, 50, 40,   0,      100),
        preset ("Pop Shine",         55,      75,  45,   0,      100),
        preset ("Rap Crisp",         65,      55,  55,   0,      100),
        preset ("R&B Silk",          35,      60,  70,   0,      100),
        preset ("Podcast Clarity",   60,      30,  50,   0,      100),
        preset ("Breathy Air",       25,      85,  60,   0,      100),
        preset ("Gentle Lift",       20,      35,  30,   0,      100),
        preset ("Wide Air",          40,      70,  45,   1,      100),
        preset ("Dark Mic Fix",      70,      80,  50,   0,      100),
        preset ("Parallel Sparkle",  50,      100, 60,   0,      50),
    };
}
