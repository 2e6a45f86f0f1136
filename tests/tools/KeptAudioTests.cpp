// The enhancement kept between the loudness passes: in memory while small, in a temporary beside
// the output when not, read back chunk for chunk as it was kept, and nothing left behind.
#include "KeptAudio.h"
#include "support/TempDocuments.h"

#include <random>

namespace
{
using KeptAudioTest = TempDocuments;

juce::AudioBuffer<float> noise (int channels, int frames, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> u (-1.0f, 1.0f);
    juce::AudioBuffer<float> b (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            b.setSample (ch, i, u (rng));
    return b;
}
} // namespace

TEST_F (KeptAudioTest, ComesBackAsKeptInMemoryAndOnDisk)
{
    const int chunks[] = { 4096, 4096, 1000, 17 };
    const int total = 4096 + 4096 + 1000 + 17;
    for (const bool inMemory : { true, false })
    {
        const auto beside = documents.getChildFile ("out.wav.enhanced");
        {
            KeptAudio kept (total, 2, beside, inMemory ? KeptAudio::mostBytesInMemory : 0);
            ASSERT_TRUE (kept.getError().isEmpty()) << kept.getError();
            std::vector<juce::AudioBuffer<float>> appended;
            for (unsigned i = 0; i < std::size (chunks); ++i)
            {
                appended.push_back (noise (2, 4096, i + 1));
                ASSERT_TRUE (kept.append (appended.back(), chunks[i]));
            }
            ASSERT_TRUE (kept.finish());
            const auto files = documents.findChildFiles (juce::File::findFiles, false);
            EXPECT_EQ (files.size(), inMemory ? 0 : 1) << "in memory: " << inMemory;

            for (int pass = 0; pass < 2; ++pass)  // a lossy output is written again from it
            {
                auto reader = kept.read();
                juce::AudioBuffer<float> chunk (2, 4096);
                for (unsigned i = 0; i < std::size (chunks); ++i)
                {
                    ASSERT_TRUE (reader.next (chunk, chunks[i]));
                    for (int ch = 0; ch < 2; ++ch)
                        for (int s = 0; s < chunks[i]; ++s)
                            ASSERT_EQ (chunk.getSample (ch, s), appended[i].getSample (ch, s)) << "chunk " << i << ", in memory: " << inMemory;
                }
                EXPECT_FALSE (reader.next (chunk, 1)) << "nothing past what was kept";
            }
        }
        EXPECT_EQ (documents.findChildFiles (juce::File::findFiles, false).size(), 0) << "its temporary goes with it";
    }

    // A temporary that cannot be made is said so at once, before any audio is rendered for it.
    KeptAudio nowhere (total, 2, juce::File ("/proc/no-such-folder/out.wav.enhanced"), 0);
    EXPECT_TRUE (nowhere.getError().isNotEmpty());
    EXPECT_FALSE (nowhere.append (noise (2, 16, 9), 16));
}
