/*
 * Runs the whole processor over noise and requires that the audio path makes no heap allocation,
 * free or mutex lock. One test first proves that the counter notices such calls, since a zero from
 * a blind counter would mean nothing. The other sweeps channel layouts, block sizes and parameter
 * settings, with only the processBlock calls inside the counted lambda. Preparation, parameter
 * changes and filling the buffer stay outside it, so they may allocate.
 */
#include "AllocationCounter.h"

#include "processor/OlmaProcessor.h"
#include "support/ParameterSnapshot.h"
#include "support/TempDocuments.h"

namespace
{
using RealtimeSafety = TempDocuments;

// Rows are filled by position, so the field order must match the tables below. A row of eight
// values leaves listen and match false.
struct Setting
{
    float presence, air, silk, trim, mix;
    bool clean, stereo, bypass;
    bool listen = false, match = false;
};

// Values are in each parameter's own units, not 0 to 1; switches go in as 1 or 0.
void apply (OlmaProcessor& p, const Setting& s)
{
    setReal (p.parameters, "presence", s.presence);
    setReal (p.parameters, "air", s.air);
    setReal (p.parameters, "silk", s.silk);
    setReal (p.parameters, "trim", s.trim);
    setReal (p.parameters, "mix", s.mix);
    setReal (p.parameters, "clean", s.clean ? 1.0f : 0.0f);
    setReal (p.parameters, "stereo", s.stereo ? 1.0f : 0.0f);
    setReal (p.parameters, "bypass", s.bypass ? 1.0f : 0.0f);
    setReal (p.parameters, "listen", s.listen ? 1.0f : 0.0f);
    setReal (p.parameters, "match", s.match ? 1.0f : 0.0f);
}
} // namespace

TEST_F (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    const auto counts = realtime::count ([]
    {
        std::vector<float> v (100);
        juce::CriticalSection lock;
        const juce::ScopedLock held (lock);
    });
    // Lower bounds, because the library may allocate more than the one vector buffer.
    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.frees, 1);
    EXPECT_GE (counts.locks, 1);
}

TEST_F (RealtimeSafety, ProcessBlockNeverAllocatesOrLocks)
{
    const Setting settings[] = {
        { 40, 50, 40, 0, 100, true, false, false },  { 100, 100, 100, 12, 100, false, true, false },
        { 0, 0, 0, -12, 0, true, true, true },       { 70, 80, 50, 3, 50, false, false, true },
        { 100, 100, 0, 0, 100, true, true, false },
        { 60, 90, 30, 4, 100, true, false, false, true, true }, { 60, 90, 30, 4, 100, true, false, true, true, true },
    };
    for (int channels : { 1, 2 })
    {
        // One processor serves all block sizes of a layout, so it is also prepared again after
        // use.
        OlmaProcessor p;
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (p.setBusesLayout (layout));

        for (int blockSize : { 1, 7, 16, 100, 512, 4096 })
        {
            p.prepareToPlay (44100, blockSize);
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            // Seeded by block size, so a failure repeats with the same noise.
            juce::Random random (blockSize);
            for (const auto& s : settings)
            {
                apply (p, s);
                // Learn listening (its capture armed) for every other setting: the capture filling,
                // then full and dropping, as when the message thread is slow to take it.
                if ((&s - settings) % 2 == 0)
                    p.getSession().getLearnCapture().arm();
                else
                    p.getSession().getLearnCapture().disarm();
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2 - 1);

                // Counting starts at the first block after the change, so work done on a new
                // setting is included. The buffer is processed in place: each of the 20 blocks
                // takes the previous output as input.
                const auto counts = realtime::count ([&]
                {
                    for (int block = 0; block < 20; ++block)
                        p.processBlock (buffer, midi);
                });
                EXPECT_EQ (counts.allocations, 0) << channels << " ch, block " << blockSize;
                EXPECT_EQ (counts.frees, 0) << channels << " ch, block " << blockSize;
                EXPECT_EQ (counts.locks, 0) << channels << " ch, block " << blockSize;
            }
        }
    }
}
