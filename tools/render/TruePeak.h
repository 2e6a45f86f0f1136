#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The true peak (dBTP, ITU-R BS.1770's oversampled peak) of an interleaved stream, as libebur128
// measures it, at a fraction of its cost. The library's 4x interpolator is the most expensive part
// of a loudness report; most of a voice's blocks cannot beat the peak already found, and those are
// skipped. The result equals the library's over the whole stream exactly:
//  - an interpolated point is a finite sum over the last `history` frames, so it is at most `bound`
//    times their highest sample; a block whose points cannot exceed the peak found is skipped;
//  - a block that may is fed after its `history` preceding frames, so the library's filter holds
//    what it would hold in a full run, and only the block's own points are read.
// `bound` and `history` are measured from the library's own filter (its impulse response), so the
// skip stays exact whatever filter a library version uses.
class TruePeak
{
public:
    TruePeak (int channels, double sampleRate);
    ~TruePeak();

    // `frames` interleaved frames.
    void add (const float* interleaved, size_t frames);

    // The highest true peak over the channels, linear (0 for silence or nothing measured).
    double peak() const { return highest; }

private:
    struct Meter;  // libebur128's
    std::unique_ptr<Meter> meter;
    int channels;
    size_t history = 0;        // frames an interpolated point reaches back
    double bound = 0;          // an interpolated point is at most this times its frames' highest sample
    std::vector<float> frames; // the last `history` frames of the stream, then the block being added
    double highest = 0;
};
