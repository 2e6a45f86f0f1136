#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// A sung-spoken vowel stream: harmonics of a gliding pitch whose levels fall `slopeDb` an octave
// above 1 kHz (a dark voice falls faster), in syllables of about a fifth of a second with pauses
// between phrases; `hiss` of white noise under it all; nothing above `bandwidthHz`.
struct TestVoice
{
    double slopeDb = 12.0, hiss = 0.0, bandwidthHz = 20000.0, gain = 0.2;
    unsigned seed = 1;
    double rate = 48000.0;

    static constexpr double pi = 3.14159265358979323846;

    std::vector<float> make (double seconds, double startSeconds = 0.0) const
    {
        std::vector<float> out ((size_t) (seconds * rate));
        unsigned noise = seed * 7919u + 17u;
        double phase = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = startSeconds + (double) i / rate;
            const double f0 = 110.0 + 30.0 * seed + 15.0 * std::sin (2.0 * pi * 0.7 * t);
            phase += 2.0 * pi * f0 / rate;
            // Syllables at 4.5 per second, phrases of 2 s with 0.6 s pauses.
            const double syllable = std::pow (std::max (0.0, std::sin (pi * 4.5 * t)), 2.0);
            const double phrase = std::fmod (t, 2.6) < 2.0 ? 1.0 : 0.0;
            double v = 0.0;
            if (syllable * phrase > 0.0)
            {
                // sin (h·θ) by the recurrence sin (h·θ) = 2 cos θ · sin ((h − 1)·θ) − sin ((h − 2)·θ).
                const double c = 2.0 * std::cos (phase);
                double previous = 0.0, current = std::sin (phase);
                for (int h = 1; h * f0 < std::min (bandwidthHz, rate / 2.0); ++h)
                {
                    const double f = h * f0;
                    const double level = f < 1000.0 ? 1.0 : std::pow (2.0, -slopeDb / 6.02 * std::log2 (f / 1000.0));
                    v += level * current;
                    const double next = c * current - previous;
                    previous = current;
                    current = next;
                }
            }
            noise = noise * 1664525u + 1013904223u;
            const double n = (double) (noise >> 8) / 8388608.0 - 1.0;
            out[i] = (float) (gain * 0.1 * v * syllable * phrase + hiss * n);
        }
        return out;
    }
};

