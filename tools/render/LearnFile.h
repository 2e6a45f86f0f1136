#pragma once

#include "engine/VoiceLearning.h"

#include <juce_core/juce_core.h>

#include <optional>

// Learn on a whole input file: its voice measured (VoiceBalance on the mid signal, the engine's
// detector for the lift the guard and Silk leave on it), and the proposal for `target`. Decodes
// the file once, with the same strict checks as a render. Throws RenderError.
LearnProposal learnFromFile (const juce::File& input, bool cleanGuard, const LearnTarget& target);

// "speech", "bright", or a balance in dB ("-5"); nothing for anything else.
std::optional<LearnTarget> learnTargetFromName (const juce::String&);

// The proposal as the renderer's arguments ("--set presence=62 --set air=80 --set silk=45"; none
// when Learn sets nothing), and
// what was found ("balance -9.7 dB, air balance -15.6 dB; target -7.0 dB, -10.0 dB; lifted to the target").
juce::String learnedArguments (const LearnProposal&);
// "presence 62.0, air 80.0, silk 45.0", or "nothing" when Learn set nothing.
juce::String learnedValues (const LearnProposal&);
juce::String learnedSummary (const LearnProposal&);
