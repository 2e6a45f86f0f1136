/*
 * Loads three Poppins weights from font data built into the binary, once per process, and makes
 * fonts from them. makeFont creates the shared object on its first call, so callers need no setup.
 */
#include "SharedGfx.h"

#include "ZivBinaryData.h"
#include "common/JuceCompat.h"

namespace ziv
{
JUCE_IMPLEMENT_SINGLETON (SharedGfx)

SharedGfx::SharedGfx()
    : regular (juce::Typeface::createSystemTypefaceFor (ZivBinary::Poppins_400Regular_ttf, (size_t) ZivBinary::Poppins_400Regular_ttfSize)),
      medium (juce::Typeface::createSystemTypefaceFor (ZivBinary::Poppins_500Medium_ttf, (size_t) ZivBinary::Poppins_500Medium_ttfSize)),
      bold (juce::Typeface::createSystemTypefaceFor (ZivBinary::Poppins_700Bold_ttf, (size_t) ZivBinary::Poppins_700Bold_ttfSize))
{
}

SharedGfx::~SharedGfx()
{
    // Clears the singleton's pointer, so that it does not go on pointing at a destroyed object.
    clearSingletonInstance();
    headerImage = {};
    headerImageTinted = {};
    regular = medium = bold = nullptr;
}

juce::Font makeFont (float height, int weight)
{
    auto* gfx = SharedGfx::getInstance();
    const auto& face = weight <= 0 ? gfx->regular : (weight == 1 ? gfx->medium : gfx->bold);
    return compat::fontFromTypeface (face, height);
}
} // namespace ziv
