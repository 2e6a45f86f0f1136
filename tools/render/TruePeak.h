#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The true peak (dBTP, ITU-R BS.1770's oversampled peak) of an interleaved stream, as libebur128,
// the reference, measures it, at a fraction of its cost: the same interpolator (a 49-tap
// Hann-windowed sinc, 4x below 96 kHz, 2x below 192 kHz, none above), summed in double in the
// same order, two phases per vector; and blocks that cannot beat the peak already found skipped
// (an interpolated point is a sum over the last `history` frames, so it is at most `bound` times
// their highest sample). The result equals the library's exactly.
class TruePeak
{
public:
    TruePeak (int channels, double sampleRate);

    // `frames` interleaved frames.
    void add (const float* interleaved, size_t frames);

    // The highest true peak over the channels, linear (0 for silence or nothing measured).
    double peak() const { return highest; }

private:
    void measure (const float* reach, size_t frames);

    int channels, factor;
    size_t history = 0;                           // frames an interpolated point reaches back
    std::vector<std::array<double, 4>> taps;      // per frame back (newest first): each phase's coefficient
    std::vector<float> reachOf;                   // per frame back: the largest coefficient of phases 1 and up, with room for rounding
    double bound = 0;                             // an interpolated point is at most this times its frames' highest sample
    std::vector<float> frames;                    // the last `history` frames of the stream, then the block being added
    std::vector<float> magnitudes, localBounds;   // one channel of a block being measured
    double highest = 0;
};
