#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// The process-wide typefaces and the header picture, deleted by the framework at shutdown.
class SharedGfx : public juce::DeletedAtShutdown
{
public:
    SharedGfx();
    ~SharedGfx() override;

    juce::Typeface::Ptr regular, medium, bold;
    juce::Image headerImage;         // decoded on the first header paint
    juce::Image headerImageTinted;   // its light-theme copy, made once

    JUCE_DECLARE_SINGLETON (SharedGfx, false)
};

// A font of the shared Poppins faces: weight 0 or less Regular, 1 Medium, 2 or more Bold.
// Heights are the framework's (ascent plus descent) in the painted component's pixels.
juce::Font makeFont (float height, int weight);
} // namespace ziv
