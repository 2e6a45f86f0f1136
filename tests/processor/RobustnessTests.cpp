/*
 * Plays generated signals through real processors block by block and checks what comes out: a
 * bounded peak across sample rates and parameter extremes, no subnormal samples after a long fade,
 * and finite output around a NaN input. Each test prepares a processor and then refills one stereo
 * buffer before each call, because processBlock works in place and leaves its output where the
 * input was.
 */
#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/TempDocuments.h"

#include "engine/Signals.h"

namespace
{
using Robustness = TempDocuments;

// Copies the stretch of both vectors that begins at start into channels 0 and 1. The buffer needs
// two channels, and start plus its length must stay within both vectors, since their indexing is
// not range-checked.
void fill (juce::AudioBuffer<float>& buffer, const std::vector<float>& left, const std::vector<float>& right, int start)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, left[(size_t) (start + i)]);
        buffer.setSample (1, i, right[(size_t) (start + i)]);
    }
}
} // namespace

TEST_F (Robustness, EveryRateAndEveryExtremeStaysBounded)
{
    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        // A tenth of a second, of which whole blocks are played: 800 samples at 8 kHz give one
        // block of 512, 38400 at 384 kHz give 75.
        const int length = (int) (rate * 0.1);
        const auto noise = signals::noise (length, 1.0f, 3);
        const auto sweep = signals::sweep (20, rate * 0.49, rate, length, 1.0f);
        // The seven low bits of combo each pick one end of a parameter, so 128 values cover all
        // pairings. Combo 9 has bits 0 and 3 set: presence 100 and trim +12, with the rest at zero
        // or off.
        for (int combo = 0; combo < 128; ++combo)
        {
            // A fresh processor for each combination, so no filter state carries over from the one
            // before.
            OlmaProcessor p;
            const auto bit = [combo] (int b) { return (combo >> b) & 1; };
            setReal (p.parameters, "presence", bit (0) * 100.0f);
            setReal (p.parameters, "air", bit (1) * 100.0f);
            setReal (p.parameters, "silk", bit (2) * 100.0f);
            setReal (p.parameters, "trim", bit (3) ? 12.0f : -12.0f);
            setReal (p.parameters, "mix", bit (4) * 100.0f);
            setReal (p.parameters, "clean", (float) bit (5));
            setReal (p.parameters, "stereo", (float) bit (6));
            p.prepareToPlay (rate, 512);

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            float peak = 0;
            for (int start = 0; start + 512 <= length; start += 512)
            {
                fill (buffer, noise, sweep, start);
                p.processBlock (buffer, midi);
                peak = std::max (peak, buffer.getMagnitude (0, 512));
            }
            ASSERT_TRUE (std::isfinite (peak)) << rate << " Hz, combination " << combo;
            // Full scale with every boost and +12 dB trim: far below this when stable.
            ASSERT_LT (peak, 64.0f) << rate << " Hz, combination " << combo;
        }
    }
}

TEST_F (Robustness, LongFadesIntoSilenceLeaveNoDenormals)
{
    OlmaProcessor p;
    setReal (p.parameters, "presence", 100);
    setReal (p.parameters, "air", 100);
    setReal (p.parameters, "clean", 0);
    setReal (p.parameters, "stereo", 1);
    p.prepareToPlay (48000, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    const auto noise = signals::noise (48000, 0.5f, 4);
    // One second of noise first, so that the filters have something to decay from.
    for (int start = 0; start < 48000; start += 480)
    {
        fill (buffer, noise, noise, start);
        p.processBlock (buffer, midi);
    }
    // Ten seconds of digital silence: the filter tails must flush to zero, not crawl through denormals.
    int subnormals = 0;
    for (int block = 0; block < 1000; ++block)
    {
        // The buffer still holds the last output, which would otherwise be fed back in as input.
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                subnormals += std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL ? 1 : 0;
    }
    EXPECT_EQ (subnormals, 0);
    EXPECT_LT (buffer.getMagnitude (0, 480), 1e-30f);  // at most a residue at the smallest normal numbers
}

// A single NaN enters the right channel in block 4 of ten. A recursive filter that stored it would
// go on returning it, so blocks 5 to 9 show whether the state recovered, and the last check rules
// out passing by staying silent.
TEST_F (Robustness, NonFiniteInputIsSilencedAndForgotten)
{
    OlmaProcessor p;
    p.prepareToPlay (48000, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto noise = signals::noise (256 * 10, 0.5f, 5);
    for (int block = 0; block < 10; ++block)
    {
        fill (buffer, noise, noise, block * 256);
        if (block == 4)
            buffer.setSample (1, 100, std::numeric_limits<float>::quiet_NaN());
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block;
    }
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.01f);  // playing again
}
