#pragma once

#include "AudioFile.h"

#include <atomic>
#include <vector>

// The noise floor of a file around each point, for the guard (--seed-guard): the quietest half
// second of the level the engine's guard follows, within a window centred there that is long
// enough to hold a pause in any natural speech. What the guard would estimate if it heard the file
// ahead and behind: the first pause is guarded like every other, and a long stretch of voice keeps
// its lift while the pauses around it stay guarded.
class FloorTrack
{
public:
    static constexpr double windowSeconds = 30.0, binSeconds = 0.5;

    // Reads `reader` to its end (throws RenderError as reading does; "stopped" when `stop` is set).
    FloorTrack (AudioFileReader& reader, int chunkFrames, const std::atomic<bool>* stop);

    // The floor in dBFS at `sample`.
    float floorAt (juce::int64 sample) const noexcept;

private:
    std::vector<float> floors;  // per half second
    juce::int64 binFrames = 1;
};
