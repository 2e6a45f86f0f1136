#include "DemoVoice.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// A two-pole resonator: one formant.
struct Resonator
{
    Resonator (double frequency, double bandwidth, double rate)
    {
        const double r = std::exp (-juce::MathConstants<double>::pi * bandwidth / rate);
        a1 = 2 * r * std::cos (twoPi * frequency / rate);
        a2 = -r * r;
        gain = 1 - r;
    }

    double process (double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    double a1, a2, gain, y1 = 0, y2 = 0;
};
} // namespace

juce::AudioBuffer<float> makeDemoVoice (double rate, double seconds, int channels, juce::uint32 seed)
{
    const int length = (int) (rate * seconds);
    juce::AudioBuffer<float> buffer (juce::jmax (1, channels), length);
    juce::Random random ((juce::int64) seed);

    Resonator f1 (650, 90, rate), f2 (1150, 110, rate), f3 (2700, 160, rate);
    double phase = 0, hissLowpass = 0;
    const double phraseSeconds = 2.8;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double inPhrase = std::fmod (t, phraseSeconds);
        const bool voiced = inPhrase < 1.6;                         // phrases with pauses between them
        const double fade = juce::jlimit (0.0, 1.0, std::min (inPhrase, 1.6 - inPhrase) * 20.0);

        const double pitch = 165 + 35 * std::sin (twoPi * 0.4 * t) + 4 * std::sin (twoPi * 5.5 * t);
        phase += pitch / rate;
        if (phase >= 1)
            phase -= 1;
        const double buzz = voiced ? (phase < 0.08 ? 1.0 - phase / 0.08 : 0.0) - 0.04 : 0.0;

        const double noise = random.nextDouble() * 2 - 1;
        hissLowpass += 0.2 * (noise - hissLowpass);
        const double hiss = noise - hissLowpass;                    // bright noise
        const bool sibilant = voiced && inPhrase > 1.2 && inPhrase < 1.45;

        double voice = (f1.process (buzz) * 3.0 + f2.process (buzz) * 2.0 + f3.process (buzz) * 1.2) * fade;
        voice += sibilant ? 0.12 * hiss : 0.0;
        voice += voiced ? 0.004 * noise : 0.0;                      // breath
        voice += 0.0008 * noise;                                    // the room's noise floor

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const double width = ch == 0 ? 1.0 : 0.93;               // a little stereo difference
            buffer.setSample (ch, i, (float) (0.2 * voice * width + (ch == 0 ? 0.0 : 0.0005 * hiss)));
        }
    }
    return buffer;
}
