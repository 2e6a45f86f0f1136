#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The true peak (dBTP, ITU-R BS.1770's oversampled peak) of a stream, as libebur128,
// the reference, measures it, at a fraction of its cost: the same interpolator (a 49-tap
// Hann-windowed sinc, 4x below 96 kHz, 2x below 192 kHz, none above), summed in double in the
// same order, two phases per vector; and blocks that cannot beat the peak already found skipped
// (an interpolated point is a phase's sum over the last `history` samples, so it is at most that
// phase's sum of |coefficient|, `bound` for the largest, times their highest sample). The result equals the library's exactly.
class TruePeak
{
public:
    TruePeak (int channels, double sampleRate);

    // `frames` samples of each channel.
    void add (const float* const* channelData, size_t frames);

    // The highest true peak over the channels, linear (0 for silence or nothing measured).
    double peak() const { return highest; }

private:
    static constexpr size_t runLength = 16;

    void measure (const float* reach, size_t frames);
    std::array<float, runLength> boundsOf (const float* reachMagnitudes, size_t count) const;
    float pointsAt (const float* newest) const;  // the highest magnitude of the other phases' points at a sample

    int factor;
    size_t history = 0;                           // samples an interpolated point reaches back
    std::vector<std::array<double, 4>> taps;      // per sample back (newest first): each phase's coefficient
    std::vector<float> reachOf;                   // per sample back: the largest coefficient of phases 1 and up, with room for rounding
    double bound = 0;                             // an interpolated point is at most this times its samples' highest
    std::vector<std::vector<float>> recent;       // per channel: its last `history` samples, then the block being added
    std::vector<float> magnitudes;                // of a block being measured
    double highest = 0;
};
