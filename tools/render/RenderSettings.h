#pragma once

#include "LearnFile.h"
#include "LoudnessTarget.h"

#include "processor/OlmaProcessor.h"

#include <optional>
#include <vector>

// The settings every file of a render gets, applied once each and in this order: the preset, the
// input's own Learn, the single parameter values, then (after the enhancement) the loudness.
struct RenderSettings
{
    juce::String preset;                                  // factory name or a .zivp file; empty: none
    std::vector<std::pair<juce::String, double>> sets;    // parameter ID, value in real units
    int blockSize = 512;
    int bitrateKbps = 0;                                  // MP3 and Opus outputs; 0: the codec's default
    std::optional<LearnTarget> learn;                     // each input's own Presence, Air and Silk first (--learn)
    bool learnOnly = false;                               // no audio: the proposals only (--learn-only)
    bool keepMetadata = true;                             // tags, pictures, chapters and chunks carried (--metadata)
    std::optional<LoudnessTarget> loudness;               // a loudness to deliver (--loudness, --true-peak)
    bool seedGuard = false;                               // the guard's floor from the file's own pauses (--seed-guard)
};

// Applies the preset and the parameter values to a new processor (on the thread that made it):
// what a render would set, checked before anything starts. Throws RenderError.
void applyRenderSettings (OlmaProcessor&, const RenderSettings&);
// The preset alone: a render's processor gets it first, then applyInputSettings the rest.
void applyRenderPreset (OlmaProcessor&, const RenderSettings&);

// What a processor that has the preset gets for one input: Learn's proposal for it (with what
// the guard would leave of the lift), then the parameter values, which still override. Returns
// the proposal when Learn was asked for.
std::optional<LearnProposal> applyInputSettings (OlmaProcessor&, const juce::File& input, const std::optional<LearnTarget>& learn,
                                                 const std::vector<std::pair<juce::String, double>>& sets);

// Learn's proposal for one input, for a processor that has the preset (nothing is set).
LearnProposal proposeFor (OlmaProcessor&, const juce::File& input, const LearnTarget& learn,
                          const std::vector<std::pair<juce::String, double>>& sets);
