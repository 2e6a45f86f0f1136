/*
 * Turns a name into a learning target, has the survey learn from a file with it, and words the
 * resulting proposal as renderer arguments, plain values or a summary, with no state kept between
 * calls.
 */
#include "LearnFile.h"

#include "InputSurvey.h"
#include "common/Numbers.h"

LearnProposal learnFromFile (const juce::File& input, const EngineSettings& asSet, const LearnTarget& target)
{
    // Counts on the survey filling `learned` whenever it is given a target.
    return *surveyInput (input, target, asSet).learned;
}

std::optional<LearnTarget> learnTargetFromName (const juce::String& name)
{
    if (name == "speech")
        return LearnTarget::speech();
    if (name == "bright")
        return LearnTarget::bright();
    // Both ends are in range, so -40 and 10 pass while 10.5 gives nothing.
    if (const auto db = numbers::parseDecimal (name.toStdString()); db && *db >= -40.0 && *db <= 10.0)
        return LearnTarget::balance ((float) *db);
    return std::nullopt;
}

juce::String learnedArguments (const LearnProposal& p)
{
    if (! p.setsValues())
        return {};
    // The proposal holds fractions, the arguments take percent: 0.62 is written as 62.0.
    const auto percent = [] (float v) { return juce::String (numbers::fixed (v * 100.0, 1)); };
    return "--set presence=" + percent (p.presence) + " --set air=" + percent (p.air) + " --set silk=" + percent (p.silk);
}

juce::String learnedValues (const LearnProposal& p)
{
    if (! p.setsValues())
        return "nothing";
    const auto percent = [] (float v) { return juce::String (numbers::fixed (v * 100.0, 1)); };
    return "presence " + percent (p.presence) + ", air " + percent (p.air) + ", silk " + percent (p.silk);
}

juce::String learnedSummary (const LearnProposal& p)
{
    const auto db = [] (float v) { return juce::String (numbers::fixed (v, 1)) + " dB"; };
    juce::String text = "balance " + db (p.measured.balanceDb)
                        + (p.measured.hasAir ? ", air balance " + db (p.measured.airBalanceDb) : juce::String (", no air band"))
                        + "; target " + db (p.target.balanceDb) + ", " + db (p.target.airBalanceDb) + "; " + p.outcomeText();
    if (p.outcome == LearnProposal::Outcome::tooDark)
        text << " (" << db (p.shortOfTargetDb) << " below)";
    // Without an air band the text above already says so, and this reason is left out.
    if (p.airWithheld && p.measured.hasAir)
        text << "; no air: the air bands hold no voice";
    return text;
}
