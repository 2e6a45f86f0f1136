/*
 * Runs one biquad over the whole signal and returns a new vector of equal length, with
 * coefficients computed once and filter memory local to each call.
 */
#pragma once

#include <cmath>
#include <vector>

// A voice made darker or brighter above `frequencyHz` by `gainDb`: RBJ's high shelf (S = 1), in double.
inline std::vector<float> highShelved (const std::vector<float>& in, double rate, double frequencyHz, double gainDb)
{
    const double pi = 3.14159265358979323846;
    // A is the square root of the linear gain: 12 dB gives A = 2.0, and the shelf's top reaches A
    // squared, about 4, while DC stays at 1.
    const double A = std::pow (10.0, gainDb / 40.0), w = 2.0 * pi * frequencyHz / rate;
    const double alpha = std::sin (w) / 2.0 * std::sqrt (2.0), c = std::cos (w), root = 2.0 * std::sqrt (A) * alpha;
    const double a0 = (A + 1) - (A - 1) * c + root;
    const double b0 = A * ((A + 1) + (A - 1) * c + root) / a0, b1 = -2 * A * ((A - 1) + (A + 1) * c) / a0,
                 b2 = A * ((A + 1) + (A - 1) * c - root) / a0, a1 = 2 * ((A - 1) - (A + 1) * c) / a0, a2 = ((A + 1) - (A - 1) * c - root) / a0;
    std::vector<float> out (in.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const double x = in[i], y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // Older samples shift first; setting x1 before x2 would lose the previous input.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = (float) y;
    }
    return out;
}
