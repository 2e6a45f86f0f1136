#pragma once

#include "LearnFile.h"
#include "LoudnessTarget.h"

#include "processor/OlmaProcessor.h"

#include <optional>
#include <vector>

// The settings every file of a render gets, applied once each and in this order: the preset, the
// input's own Learn, the single parameter values (which override Learn's), then (after the
// enhancement) the loudness.
struct RenderSettings
{
    juce::String preset;                                  // factory name or a .zivp file; empty: none
    std::vector<std::pair<juce::String, double>> sets;    // parameter ID, value in real units
    int blockSize = 512;
    int bitrateKbps = 0;                                  // MP3 and Opus outputs; 0: the codec's default
    std::optional<LearnTarget> learn;                     // each input's own Presence, Air and Silk first (--learn)
    bool learnOnly = false;                               // no audio: the proposals only (--learn-only)
    std::optional<LearnTarget> autoLearn;                 // Learn that keeps listening through each input (--auto)
    bool keepMetadata = true;                             // tags, pictures, chapters and chunks carried (--metadata)
    std::optional<LoudnessTarget> loudness;               // a loudness to deliver (--loudness, --true-peak)
    bool seedGuard = false;                               // the guard's floor from the file's own pauses (--seed-guard)
};

// Applies the preset and the parameter values to a new processor (on the thread that made it):
// what a render would set, checked before anything starts. Throws RenderError.
void applyRenderSettings (OlmaProcessor&, const RenderSettings&);
// The preset alone: a render's processor gets it first, then the file's render the rest.
void applyRenderPreset (OlmaProcessor&, const RenderSettings&);

// The single parameter values, each once. A render sets them before Learn, which then learns
// with them (their Mix, their guard), and Learn sets only what they leave.
void applySets (OlmaProcessor&, const std::vector<std::pair<juce::String, double>>& sets);
// Learn's Presence, Air and Silk, but for those `sets` name (they override Learn).
void applyLearned (OlmaProcessor&, float presence, float air, float silk, const std::vector<std::pair<juce::String, double>>& sets);
