#pragma once

#include "engine/LearnProposal.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// What Learn saw and did, for --plot: the input's and the output's third-octave balance (each band
// against the 1-2 kHz bands) from 1 to 16 kHz, against the target Learn aimed at.
namespace balancePlot
{
constexpr int width = 1200, height = 300;

juce::Image draw (const LearnProposal& learned, const std::optional<VoiceBalance::Measure>& output);

// `readout` with the balance below it, one picture.
juce::Image below (const juce::Image& readout, const juce::Image& balance);
} // namespace balancePlot
