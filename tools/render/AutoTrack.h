#pragma once

#include "FloorTrack.h"

#include "engine/VoiceLearning.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

// Learn that keeps listening through a file (--auto). The file is heard in overlapping stretches
// (windowSeconds long, one starting every hopSeconds); each stretch's Presence, Air and Silk are
// learned and settled on the engine as --learn does for a whole file, the guard seeded with the
// file's floor. Between the middles of two stretches the settings move in a straight line, as a
// host's automation would, and the engine smooths each change as it smooths any: no step, no
// click. A stretch without voice keeps its neighbours' settings.
class AutoTrack
{
public:
    static constexpr double windowSeconds = 8.0, hopSeconds = 4.0;
    // A last stretch shorter than this joins the one before it.
    static constexpr double shortestSeconds = 3.0;

    struct Settings
    {
        float presence = 0, air = 0, silk = 0;  // 0..1, as the parameters take them (×100)
    };
    struct Point
    {
        juce::int64 frame = 0;  // the stretch's middle
        Settings settings;
        LearnProposal learned;
    };

    // `heard`: the whole file's voice, measured (InputSurvey); the stretches the search renders
    // are read again from `input` in one pass. Throws RenderError as reading does ("stopped" when
    // `stop` is set).
    AutoTrack (const VoiceLearning& heard, const juce::File& input, const LearnTarget&, const EngineSettings& asSet, const FloorTrack& floors,
               const std::atomic<bool>* stop);

    // No stretch held voice: nothing is set.
    bool empty() const noexcept { return points.empty(); }
    Settings at (juce::int64 frame) const noexcept;
    const std::vector<Point>& getPoints() const noexcept { return points; }
    // The least and the most of each setting over the file.
    Settings lowest() const noexcept;
    Settings highest() const noexcept;
    // "presence 20.0-61.5, air 0.0-80.0, silk 40.0-45.0 over 12 stretches", or "nothing: no voice".
    juce::String describeRange() const;

private:
    std::vector<Point> points;
};
