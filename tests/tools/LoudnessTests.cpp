// The renderer's loudness reads what libebur128, the reference, reads: within 0.05 LU over a table
// of signals, rates and channel counts, EBU Tech 3341's test sequences among them.
#include "Loudness.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
using Signal = std::function<float (int channel, double seconds)>;

// Both figures are in LUFS and belong to the scaled output; a signal with nothing to measure gives
// minus infinity in `ours`.
struct Measured
{
    double ours, reference;
};

// Feeds `signal` as both the input and (scaled) the output, in chunks as the renderer does.
Measured measure (const Signal& signal, int channels, double rate, double seconds, float outputGain)
{
    RenderLoudness ours (channels, rate);
    // Only integrated loudness is asked for, which is all that ebur128_loudness_global needs.
    ebur128_state* reference = ebur128_init ((unsigned) channels, (unsigned long) rate, EBUR128_MODE_I);
    // Rounded, not cut off, since a length such as 60.1 s times the rate may land just under a
    // whole number. At 48 kHz, 20 s is 960000 frames: 29 full chunks and one of 9728.
    const int total = (int) std::lround (seconds * rate), chunk = 32768;
    juce::AudioBuffer<float> in (channels, chunk), out (channels, chunk);
    std::vector<float> interleaved ((size_t) chunk * (size_t) channels);
    for (int start = 0; start < total; start += chunk)
    {
        const int n = std::min (chunk, total - start);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch)
            {
                // Asked for once per channel and frame, in time order, and kept in `x`: voiceLike
                // moves its state on at each call, so a second call for the reference would give
                // it a different signal. Time comes from the absolute frame index, so a chunk
                // border leaves no seam.
                const float x = signal (ch, (double) (start + i) / rate);
                in.setSample (ch, i, x);
                out.setSample (ch, i, x * outputGain);
                interleaved[(size_t) (i * channels + ch)] = x * outputGain;
            }
        // The buffers keep their full size, so in a short last chunk the samples past `n` are left
        // over from the chunk before. Both meters must be told the count.
        ours.add (in, out, n);
        ebur128_add_frames_float (reference, interleaved.data(), (size_t) n);
    }
    double lufs = 0.0;
    ebur128_loudness_global (reference, &lufs);
    ebur128_destroy (&reference);
    return { ours.outputLufs(), lufs };
}

float sine (double frequency, double dbfs, double t)
{
    // The level is that of the sine's peak: -20 dBFS gives an amplitude of 0.1.
    return (float) (std::pow (10.0, dbfs / 20.0) * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t));
}

// A level sequence: (dBFS, seconds) in turn, of a 1 kHz sine.
Signal steps (std::vector<std::pair<double, double>> levels)
{
    // The levels are copied into the closure, which outlives this call.
    return [levels] (int, double t)
    {
        for (const auto& [db, length] : levels)
        {
            if (t < length)
                return sine (1000.0, db, t);
            // `t` becomes the time within the next step. In case 3, 15 s is past the first 10 s,
            // so 5 s remain and the -23 dBFS step answers. The phase restarts there too, without a
            // jump as long as each step holds whole cycles.
            t -= length;
        }
        return 0.0f;
    };
}

// Noise through a gentle low-pass, bursts like words with pauses between, per channel a seed.
Signal voiceLike (double rate, bool lowHeavy)
{
    // The shared pointers let the closure change its state although std::function may copy it and
    // calls it as const. Copies go on from the same state, which has room for four channels.
    auto state = std::make_shared<std::array<double, 4>>();
    auto noise = std::make_shared<std::mt19937> (7);
    return [=] (int ch, double t)
    {
        std::uniform_real_distribution<double> u (-1.0, 1.0);
        const double a = lowHeavy ? 0.995 : 0.6;
        auto& s = (*state)[(size_t) ch];
        // A one-pole low-pass: the nearer `a` is to 1, the lower the cutoff and the weaker the
        // result, hence the larger factor. New noise enters scaled by 0.1 for the low-heavy signal
        // and by 1.2 for the other.
        s = a * s + (1.0 - a) * u (*noise) * (lowHeavy ? 20.0 : 3.0);
        const double envelope = std::fmod (t, 0.7) < 0.45 ? 0.3 : 0.002;  // words, then a pause
        // The channel number is a phase offset in radians, so the 80 Hz tone differs between
        // channels.
        return (float) (s * envelope + 0.05 * std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t + ch) * envelope);
        (void) rate;
    };
}
} // namespace

TEST (RenderLoudness, ReadsWhatTheReferenceReads)
{
    const struct
    {
        const char* name;
        Signal signal;
        int channels;
        double rate, seconds, expected;  // expected: Tech 3341's figure, or NaN for none
    } cases[] = {
        { "3341 case 1: 1 kHz at -23 dBFS", steps ({ { -23.0, 20.0 } }), 2, 48000, 20, -23.0 },
        { "3341 case 2: 1 kHz at -33 dBFS", steps ({ { -33.0, 20.0 } }), 2, 48000, 20, -33.0 },
        { "3341 case 3: -36, -23, -36", steps ({ { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }), 2, 48000, 80, -23.0 },
        { "3341 case 4: -72, -36, -23, -36, -72", steps ({ { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }), 2, 48000, 100, -23.0 },
        { "3341 case 5: -26, -20, -26", steps ({ { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }), 2, 48000, 60.1, -23.0 },
        { "voice, mono, 44.1 kHz", voiceLike (44100, false), 1, 44100, 30, std::nan ("") },
        { "voice, stereo, 96 kHz", voiceLike (96000, false), 2, 96000, 20, std::nan ("") },
        { "low rumble, stereo, 192 kHz", voiceLike (192000, true), 2, 192000, 12, std::nan ("") },
        { "voice, mono, 22.05 kHz", voiceLike (22050, false), 1, 22050, 30, std::nan ("") },
        { "voice, stereo, 8 kHz", voiceLike (8000, false), 2, 8000, 30, std::nan ("") },
        { "quiet sine, 44.1 kHz", steps ({ { -60.0, 15.0 } }), 2, 44100, 15, std::nan ("") },
        { "3 kHz, 8 kHz", [] (int, double t) { return sine (3000.0, -20.0, t); }, 1, 8000, 5, std::nan ("") },
        { "1 kHz, 8 kHz", [] (int, double t) { return sine (1000.0, -20.0, t); }, 1, 8000, 5, std::nan ("") },
        { "100 Hz, 8 kHz", [] (int, double t) { return sine (100.0, -20.0, t); }, 1, 8000, 5, std::nan ("") },
        { "3 kHz, 22 kHz", [] (int, double t) { return sine (3000.0, -20.0, t); }, 1, 22050, 5, std::nan ("") },
    };
    for (const auto& c : cases)
    {
        const auto m = measure (c.signal, c.channels, c.rate, c.seconds, 1.0f);
        EXPECT_NEAR (m.ours, m.reference, 0.05) << c.name;
        // NaN compares unequal even to itself, so isnan has to pick out the cases without a
        // figure.
        if (! std::isnan (c.expected))
            EXPECT_NEAR (m.ours, c.expected, 0.1) << c.name;
    }

    // Silence has no loudness, and neither has less than one 400 ms block.
    EXPECT_EQ (measure ([] (int, double) { return 0.0f; }, 2, 48000, 5, 1.0f).ours, -std::numeric_limits<double>::infinity());
    // The level is ample and only the length falls short: 0.3 s of a 1 s step. EXPECT_EQ suits
    // infinities, whereas EXPECT_NEAR would subtract them and get NaN.
    EXPECT_EQ (measure (steps ({ { -20.0, 1.0 } }), 2, 48000, 0.3, 1.0f).ours, -std::numeric_limits<double>::infinity());
}
