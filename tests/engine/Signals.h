/*
 * Makes repeatable sines, noise and sweeps as float buffers, and measures their level.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Deterministic test signals.
namespace signals
{
constexpr double twoPi = 6.283185307179586;

inline std::vector<float> sine (double frequency, double sampleRate, int length, float amplitude = 1.0f)
{
    // The phase comes from the sample index, not a running sum, so rounding does not build up over
    // long signals.
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (twoPi * frequency * i / sampleRate);
    return out;
}

inline std::vector<float> noise (int length, float amplitude = 1.0f, uint32_t seed = 1)
{
    // A fresh generator per call makes equal seeds give equal noise.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out ((size_t) length);
    for (auto& s : out)
        s = dist (rng);
    return out;
}

// A logarithmic sweep from f0 to f1 over the whole length.
inline std::vector<float> sweep (double f0, double f1, double sampleRate, int length, float amplitude = 1.0f)
{
    std::vector<float> out ((size_t) length);
    // The phase is the integral of f0 * exp(k * t / duration), so f0 and f1 must be positive and
    // differ. From 20 to 20000 Hz the midpoint is about 632 Hz.
    const double duration = length / sampleRate, k = std::log (f1 / f0);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        out[(size_t) i] = amplitude * (float) std::sin (twoPi * f0 * duration / k * (std::exp (t / duration * k) - 1.0));
    }
    return out;
}

inline double rms (const float* x, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}
} // namespace signals
