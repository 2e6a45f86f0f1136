/*
 * Synthesizes a voice one sample at a time: a falling pulse train drives three parallel
 * resonators, and random noise is added as hiss, breath and room tone. Position, pitch phase,
 * filter memory and the random generator all carry over between calls to render, so consecutive
 * blocks join into one continuous signal.
 */
#include "DemoVoice.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double phraseSeconds = 2.8, voicedSeconds = 1.6;
} // namespace

DemoVoice::Resonator::Resonator (double frequency, double bandwidth, double sampleRate)
{
    // The pole radius stays below 1 for a positive bandwidth, so the ringing dies away; 90 Hz at
    // 48 kHz gives about 0.994.
    const double r = std::exp (-juce::MathConstants<double>::pi * bandwidth / sampleRate);
    a1 = 2 * r * std::cos (twoPi * frequency / sampleRate);
    a2 = -r * r;
    gain = 1 - r;
}

double DemoVoice::Resonator::process (double x)
{
    const double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
}

DemoVoice::DemoVoice (double sampleRate, juce::uint32 seed)
    : rate (sampleRate), random ((juce::int64) seed), f1 (650, 90, sampleRate), f2 (1150, 110, sampleRate), f3 (2700, 160, sampleRate)
{
}

void DemoVoice::render (float* const* channels, int numChannels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const double t = (double) position / rate;
        const double inPhrase = std::fmod (t, phraseSeconds);
        const bool voiced = inPhrase < voicedSeconds;  // phrases with pauses between them
        // Ramps over 50 ms at each end of the voiced part; in the pause the second term is
        // negative and clamps to 0.
        const double fade = juce::jlimit (0.0, 1.0, std::min (inPhrase, voicedSeconds - inPhrase) * 20.0);

        const double pitch = 165 + 35 * std::sin (twoPi * 0.4 * t) + 4 * std::sin (twoPi * 5.5 * t);
        phase += pitch / rate;
        if (phase >= 1)
            phase -= 1;
        // The pulse falls from 1 to 0 over 8% of the cycle, so its mean is 0.04; subtracting that
        // removes the constant offset.
        const double buzz = voiced ? (phase < 0.08 ? 1.0 - phase / 0.08 : 0.0) - 0.04 : 0.0;

        const double noise = random.nextDouble() * 2 - 1;
        hissLowpass += 0.2 * (noise - hissLowpass);
        const double hiss = noise - hissLowpass;  // bright noise
        const bool sibilant = voiced && inPhrase > 1.2 && inPhrase < 1.45;

        double voice = (f1.process (buzz) * 3.0 + f2.process (buzz) * 2.0 + f3.process (buzz) * 1.2) * fade;
        voice += sibilant ? 0.12 * hiss : 0.0;
        voice += voiced ? 0.004 * noise : 0.0;  // breath
        voice += 0.0008 * noise;                // the room's noise floor

        // The second channel is slightly quieter and carries extra hiss, so the two are never
        // plain copies.
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = (float) (0.2 * voice * (ch == 0 ? 1.0 : 0.93) + (ch == 0 ? 0.0 : 0.0005 * hiss));
    }
}

juce::AudioBuffer<float> makeDemoVoice (double sampleRate, double seconds, int channels, juce::uint32 seed)
{
    juce::AudioBuffer<float> buffer (juce::jlimit (1, 2, channels), (int) (sampleRate * seconds));
    DemoVoice (sampleRate, seed).render (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    return buffer;
}
