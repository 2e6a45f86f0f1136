// The renderer's true peak, its own interpolator that skips blocks that cannot beat the peak
// found, must read exactly what libebur128 reads when it is given every sample.
#include "TruePeak.h"

#include "DemoVoice.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// What libebur128 reads with every frame through its interpolator.
double libraryTruePeak (const std::vector<float>& interleaved, int channels, double rate)
{
    auto* state = ebur128_init ((unsigned int) channels, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float (state, interleaved.data(), interleaved.size() / (size_t) channels);
    double highest = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        double p = 0.0;
        ebur128_true_peak (state, (unsigned int) ch, &p);
        highest = std::max (highest, p);
    }
    ebur128_destroy (&state);
    return highest;
}

double samplePeak (const std::vector<float>& interleaved)
{
    float highest = 0.0f;
    for (float x : interleaved)
        highest = std::max (highest, std::abs (x));
    return highest;
}

using Signal = std::function<float (size_t frame, int channel, double rate)>;

std::vector<float> make (const Signal& signal, size_t frames, int channels, double rate)
{
    std::vector<float> out (frames * (size_t) channels);
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            out[i * (size_t) channels + (size_t) ch] = signal (i, ch, rate);
    return out;
}

std::vector<float> demoVoice (size_t frames, int channels, double rate)
{
    DemoVoice voice (rate, 3);
    std::vector<std::vector<float>> planes ((size_t) channels, std::vector<float> (frames));
    std::vector<float*> pointers;
    for (auto& p : planes)
        pointers.push_back (p.data());
    voice.render (pointers.data(), channels, (int) frames);
    std::vector<float> out (frames * (size_t) channels);
    for (size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            out[i * (size_t) channels + (size_t) ch] = planes[(size_t) ch][i] * 3.0f;  // peaks above full scale, as a lifted output may
    return out;
}
} // namespace

TEST (TruePeak, ReadsExactlyWhatTheLibraryReadsOverEverySample)
{
    constexpr double pi = 3.14159265358979323846;
    // An fs/4 sine at 45 degrees: every sample sits at 0.707 of the peak between them (+3 dB true peak).
    const Signal quarterRate = [] (size_t i, int ch, double) { return 0.5f * (float) std::sin (pi / 2.0 * (double) i + pi / 4.0 + ch); };
    // Quiet, then one inter-sample burst late in the stream, then quiet again: the late block must be found.
    const Signal lateBurst = [] (size_t i, int, double rate) {
        const double t = (double) i / rate;
        const float quiet = 0.01f * (float) std::sin (2.0 * pi * 440.0 * t);
        return (t > 1.5 && t < 1.5005) ? 0.9f * (float) std::sin (pi / 2.0 * (double) i + pi / 4.0) : quiet;
    };
    // A single loud sample right after a block boundary, whose ringing falls into the block before.
    const Signal clickAtBoundary = [] (size_t i, int ch, double) { return i == 1024 * 5 ? (ch == 0 ? 0.8f : -0.8f) : (i % 7 == 0 ? 0.1f : -0.05f); };
    // Samples of 0.8 first; later samples of 0.67 whose peak between them is 0.95: that block must
    // not be skipped for its lower samples.
    const Signal overBetweenSamples = [] (size_t i, int, double rate) {
        return i < 4096 ? 0.8f * (float) std::sin (2.0 * pi * 50.0 * (double) i / rate)
                        : 0.95f * (float) std::sin (pi / 2.0 * (double) i + pi / 4.0);
    };
    // A quiet stretch that is skipped, and a short loud burst right after it whose first points
    // between samples reach back into the skipped frames.
    const Signal burstAfterSkipped = [] (size_t i, int, double rate) {
        if (i < 2048)
            return 0.5f * (float) std::sin (2.0 * pi * 100.0 * (double) i / rate);
        const float amplitude = i < 5120 ? 0.3f : i < 5126 ? 0.9f : 0.0f;
        return amplitude * (float) std::sin (pi / 2.0 * (double) i + pi / 4.0);
    };
    const Signal silence = [] (size_t, int, double) { return 0.0f; };

    struct Case
    {
        const char* name;
        std::vector<float> audio;
        int channels;
        double rate;
    };
    std::vector<Case> cases;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int channels : { 1, 2 })
        {
            const auto frames = (size_t) (2.0 * rate);
            cases.push_back ({ "demo voice", demoVoice (frames, channels, rate), channels, rate });
            cases.push_back ({ "quarter-rate sine", make (quarterRate, frames, channels, rate), channels, rate });
            cases.push_back ({ "late burst", make (lateBurst, frames, channels, rate), channels, rate });
        }
    cases.push_back ({ "click at a block boundary", make (clickAtBoundary, 20000, 2, 48000.0), 2, 48000.0 });
    cases.push_back ({ "over between samples", make (overBetweenSamples, 20000, 1, 48000.0), 1, 48000.0 });
    cases.push_back ({ "burst after a skipped stretch", make (burstAfterSkipped, 20000, 1, 48000.0), 1, 48000.0 });
    cases.push_back ({ "silence", make (silence, 20000, 2, 48000.0), 2, 48000.0 });

    for (const auto& c : cases)
        for (const size_t chunk : { (size_t) 32768, (size_t) 4096, (size_t) 1000, (size_t) 7 })
        {
            TruePeak meter (c.channels, c.rate);
            const size_t frames = c.audio.size() / (size_t) c.channels;
            std::vector<std::vector<float>> planar ((size_t) c.channels, std::vector<float> (frames));
            for (size_t i = 0; i < c.audio.size(); ++i)
                planar[i % (size_t) c.channels][i / (size_t) c.channels] = c.audio[i];
            for (size_t start = 0; start < frames; start += chunk)
            {
                const float* channelData[] = { planar[0].data() + start, planar.back().data() + start };
                meter.add (channelData, std::min (chunk, frames - start));
            }
            const double expected = libraryTruePeak (c.audio, c.channels, c.rate);
            // The library never reports less than the sample peak; neither does the renderer.
            EXPECT_EQ (std::max (meter.peak(), samplePeak (c.audio)), expected)
                << c.name << ", " << c.channels << " channels at " << c.rate << " Hz in chunks of " << chunk;
        }
}
