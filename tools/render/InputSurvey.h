#pragma once

#include "FloorTrack.h"
#include "RenderError.h"

#include "engine/VoiceLearning.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>

// What a render reads of its input before it renders, in one pass: the guard's floor around every
// point (FloorTrack), and Learn's measure of the voice (VoiceLearning, on the whole file) with its
// proposal settled on the engine over a few stretches of the file, rendered as the file will be
// (the guard seeded with the same floor, everything but Presence, Air and Silk as `asSet`).
struct InputSurvey
{
    FloorTrack floors;
    std::optional<LearnProposal> learned;
    std::unique_ptr<VoiceLearning> heard;  // the whole file's voice, measured (for Auto's stretches)
};

// The floor always; `learn`: Learn on the whole file; `hear`: only its voice measured. Throws
// RenderError as reading does ("stopped" when `stop` is set).
InputSurvey surveyInput (const juce::File& input, const std::optional<LearnTarget>& learn, const EngineSettings& asSet,
                         const std::atomic<bool>* stop = nullptr, bool hear = false);

// Stretches of the file read again, the guard given the file's floor.
std::vector<learnSearch::Stretch> stretchesOf (const juce::File& input, const std::vector<VoiceLearning::Place>& places,
                                               const FloorTrack& floors, const std::atomic<bool>* stop);
