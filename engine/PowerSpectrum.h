#pragma once

#include <vector>

// Power spectra of Hann-windowed frames of a real signal (an in-place radix-2 FFT on split real
// and imaginary arrays). Allocates when made, never when used.
class PowerSpectrum
{
public:
    // `frameLength`: a power of two.
    explicit PowerSpectrum (int frameLength);

    int frameLength() const noexcept { return length; }

    // |X(k)|² for k = 0 .. frameLength/2 of `frame` (frameLength samples) windowed, into `power`
    // (frameLength/2 + 1 values).
    void compute (const float* frame, std::vector<float>& power) noexcept;

private:
    int length;
    std::vector<float> window, cosines, sines, re, im;
    std::vector<float> stageCosines, stageSines;  // each stage's twiddles in the order its butterflies take them
    std::vector<int> bitReversed;
};
