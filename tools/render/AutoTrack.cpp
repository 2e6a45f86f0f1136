#include "AutoTrack.h"

#include "InputFile.h"
#include "RenderError.h"

#include "common/Numbers.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int autoChunkFrames = 16384;

struct Stretch
{
    juce::int64 start = 0, length = 0;
    std::unique_ptr<VoiceLearning> learning;
};
} // namespace

AutoTrack::AutoTrack (const juce::File& input, const LearnTarget& target, const EngineSettings& asSet, const FloorTrack& floors,
                      const std::atomic<bool>* stop)
{
    const auto reader = openInput (input);
    const double rate = reader->sampleRate;
    const int channels = reader->channels;
    const auto total = reader->frames;
    const auto window = (juce::int64) (windowSeconds * rate), hop = (juce::int64) (hopSeconds * rate);
    const auto shortest = (juce::int64) (shortestSeconds * rate);

    // The stretches, in order; the last ends with the file (one short one joins the one before).
    std::vector<Stretch> stretches;
    for (juce::int64 start = 0; start < total; start += hop)
    {
        const auto length = std::min (window, total - start);
        if (! stretches.empty() && length < shortest)
        {
            stretches.back().length = total - stretches.back().start;
            break;
        }
        stretches.push_back ({ start, length, nullptr });
        if (start + length >= total)
            break;
    }

    const auto settle = [&] (Stretch& s)
    {
        const auto proposal = s.learning->propose (s.learning->measure(), target);
        const auto learned = s.learning->settle (proposal, asSet, stop, [&floors, from = s.start] (int64_t frame)
                                                 { return floors.floorAt (from + frame); });
        s.learning.reset();
        if (learned.setsValues())
            points.push_back ({ s.start + s.length / 2, { learned.presence, learned.air, learned.silk }, learned });
    };

    // Every stretch heard as the file is read once, each settled as soon as it is whole.
    InputChunks chunks (*reader, autoChunkFrames);
    size_t next = 0;
    while (chunks.next())
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
        const auto from = chunks.start(), to = from + chunks.length();
        for (size_t k = next; k < stretches.size() && stretches[k].start < to; ++k)
        {
            auto& s = stretches[k];
            if (s.learning == nullptr)
                s.learning = std::make_unique<VoiceLearning> (rate, channels, asSet.clean, s.length);
            const auto begin = std::max (from, s.start), end = std::min (to, s.start + s.length);
            if (end <= begin)
                continue;
            std::vector<const float*> part ((size_t) channels);
            for (int ch = 0; ch < channels; ++ch)
                part[(size_t) ch] = chunks.buffer().getReadPointer (ch) + (begin - from);
            s.learning->add (part.data(), channels, (int) (end - begin));
        }
        while (next < stretches.size() && stretches[next].start + stretches[next].length <= to)
            settle (stretches[next++]);
    }
    while (next < stretches.size() && stretches[next].learning != nullptr)
        settle (stretches[next++]);
}

AutoTrack::Settings AutoTrack::at (juce::int64 frame) const noexcept
{
    if (points.empty())
        return {};
    if (frame <= points.front().frame)
        return points.front().settings;
    if (frame >= points.back().frame)
        return points.back().settings;
    const auto after = std::upper_bound (points.begin(), points.end(), frame, [] (juce::int64 f, const Point& p) { return f < p.frame; });
    const auto& b = *after;
    const auto& a = *(after - 1);
    const float t = (float) (frame - a.frame) / (float) (b.frame - a.frame);
    const auto mix = [t] (float x, float y) { return x + t * (y - x); };
    return { mix (a.settings.presence, b.settings.presence), mix (a.settings.air, b.settings.air), mix (a.settings.silk, b.settings.silk) };
}

AutoTrack::Settings AutoTrack::lowest() const noexcept
{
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

juce::String AutoTrack::describeRange() const
{
    if (points.empty())
        return "nothing: no voice heard to learn from";
    const auto lo = lowest(), hi = highest();
    const auto range = [] (float a, float b) { return juce::String (numbers::fixed (100.0 * a, 1)) + "-" + numbers::fixed (100.0 * b, 1); };
    return "presence " + range (lo.presence, hi.presence) + ", air " + range (lo.air, hi.air) + ", silk " + range (lo.silk, hi.silk)
           + " over " + juce::String ((int) points.size()) + " stretches";
}
