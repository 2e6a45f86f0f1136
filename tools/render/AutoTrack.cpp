/*
 * Splits a recording into overlapping or adjoining stretches, learns settings for each, and keeps
 * them as points in time. The constructor does all the work: it measures and proposes per stretch,
 * reads the audio of those that need rendering in one pass, then settles each. Afterwards at()
 * glides between the points, and lowest(), highest() and describeRange() sum them up.
 */
#include "AutoTrack.h"

#include "InputSurvey.h"
#include "RenderError.h"

#include "common/Numbers.h"

#include <algorithm>
#include <memory>

AutoTrack::AutoTrack (const VoiceLearning& heard, const juce::File& input, const LearnTarget& target, const EngineSettings& asSet,
                      const FloorTrack& floors, const std::atomic<bool>* stop)
{
    const auto total = (juce::int64) heard.framesHeard();
    const double rate = heard.sampleRate();
    const auto window = (juce::int64) (windowSeconds * rate), hop = (juce::int64) (hopSeconds * rate);
    const auto shortest = (juce::int64) (shortestSeconds * rate);

    // The stretches, in order; the last ends with the file (one short one joins the one before).
    std::vector<VoiceLearning::Place> places;
    // With made-up figures of total 22, window 10, hop 5 and shortest 8: stretches start at 0, 5
    // and 10, and the 7 left from 15 is too short, so the third grows to 12. A file shorter than
    // the minimum still gets one stretch.
    for (juce::int64 start = 0; start < total; start += hop)
    {
        const auto length = std::min (window, total - start);
        if (! places.empty() && length < shortest)
        {
            places.back().length = total - places.back().start;
            break;
        }
        places.push_back ({ start, length, 0 });
        if (start + length >= total)
            break;
    }

    // Each stretch measured from what the whole file's measure heard, and proposed for.
    std::vector<LearnProposal> proposals;
    // One flag per place, in step with `proposals`, while `rendered` holds just the flagged
    // places. The last loop uses the flags to match the two lists up again.
    std::vector<bool> renders;
    std::vector<VoiceLearning::Place> rendered;
    for (const auto& place : places)
    {
        proposals.push_back (heard.propose (heard.measureBetween (place.start, place.start + place.length), target));
        renders.push_back (learnSearch::rendersFor (proposals.back()));
        if (renders.back())
            rendered.push_back (place);
    }
    // Those the search renders, read again in one pass, each settled on its own audio.
    const auto audio = stretchesOf (input, rendered, floors, stop);
    // `r` counts the stretches read so far: with flags no, yes, no, yes, place 1 takes audio[0]
    // and place 3 takes audio[1]. The audio is passed as a function because audio[r] belongs to
    // the place only when its flag is set.
    for (size_t k = 0, r = 0; k < places.size(); ++k)
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
        const auto learned = heard.settleOn (proposals[k], [&] { return std::vector<learnSearch::Stretch> { audio[r] }; }, asSet, stop);
        r += renders[k] ? 1 : 0;
        if (learned.setsValues())
            points.push_back ({ places[k].start + places[k].length / 2, { learned.presence, learned.air, learned.silk }, learned });
    }
}

// Holds the first and last settings outside the points and interpolates linearly between them; an
// empty track gives default settings.
AutoTrack::Settings AutoTrack::at (juce::int64 frame) const noexcept
{
    if (points.empty())
        return {};
    if (frame <= points.front().frame)
        return points.front().settings;
    if (frame >= points.back().frame)
        return points.back().settings;
    // Finds the first point after the frame. The returns above rule out both ends, so a point
    // before it exists and the two frames differ. Between 0.2 at frame 100 and 0.6 at 300, frame
    // 150 gives t = 0.25 and 0.3.
    const auto after = std::upper_bound (points.begin(), points.end(), frame, [] (juce::int64 f, const Point& p) { return f < p.frame; });
    const auto& b = *after;
    const auto& a = *(after - 1);
    const float t = (float) (frame - a.frame) / (float) (b.frame - a.frame);
    const auto mix = [t] (float x, float y) { return x + t * (y - x); };
    return { mix (a.settings.presence, b.settings.presence), mix (a.settings.air, b.settings.air), mix (a.settings.silk, b.settings.silk) };
}

AutoTrack::Settings AutoTrack::lowest() const noexcept
{
    // Starts at 1, the top of the range, so that any point can lower it; that start would be a
    // false result for an empty track, hence the default returned below.
    Settings s { 1.0f, 1.0f, 1.0f };
    for (const auto& p : points)
        s = { std::min (s.presence, p.settings.presence), std::min (s.air, p.settings.air), std::min (s.silk, p.settings.silk) };
    return points.empty() ? Settings {} : s;
}

AutoTrack::Settings AutoTrack::highest() const noexcept
{
    Settings s;
    for (const auto& p : points)
        s = { std::max (s.presence, p.settings.presence), std::max (s.air, p.settings.air), std::max (s.silk, p.settings.silk) };
    return s;
}

// Scales settings by 100 to match the plot's percent labels. The plot's title uses this text too,
// so the empty case has to read as a phrase.
juce::String AutoTrack::describeRange() const
{
    if (points.empty())
        return "nothing: no voice heard to learn from";
    const auto lo = lowest(), hi = highest();
    const auto range = [] (float a, float b) { return juce::String (numbers::fixed (100.0 * a, 1)) + "-" + numbers::fixed (100.0 * b, 1); };
    return "presence " + range (lo.presence, hi.presence) + ", air " + range (lo.air, hi.air) + ", silk " + range (lo.silk, hi.silk)
           + " over " + juce::String ((int) points.size()) + " stretches";
}
