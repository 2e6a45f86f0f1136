#pragma once

#include <juce_core/juce_core.h>

// A failure the renderer reports with its reason.
struct RenderError
{
    juce::String message;
};
