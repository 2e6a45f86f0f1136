#pragma once

#include "engine/VoiceLearning.h"

#include <juce_core/juce_core.h>

#include <optional>

// Learn on a whole input file as --learn renders it (InputSurvey): its voice measured, and the
// proposal for `target` settled on the engine with everything else `asSet`. Throws RenderError.
LearnProposal learnFromFile (const juce::File& input, const EngineSettings& asSet, const LearnTarget& target);

// "speech", "bright", or a balance in dB ("-5"); nothing for anything else.
std::optional<LearnTarget> learnTargetFromName (const juce::String&);

// The proposal as the renderer's arguments ("--set presence=62 --set air=80 --set silk=45"; none
// when Learn sets nothing), and
// what was found ("balance -9.7 dB, air balance -15.6 dB; target -7.0 dB, -10.0 dB; lifted to the target").
juce::String learnedArguments (const LearnProposal&);
// "presence 62.0, air 80.0, silk 45.0", or "nothing" when Learn set nothing.
juce::String learnedValues (const LearnProposal&);
juce::String learnedSummary (const LearnProposal&);
