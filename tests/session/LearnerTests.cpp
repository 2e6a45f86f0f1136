#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"
#include "support/TestVoice.h"

#include "session/Learner.h"

namespace
{
using Learning = ProcessorFixture;

// Plays `samples` (mono, as both channels) through the processor in blocks, updating `learner`
// after each block as the editor's timer would, until it stops listening or the samples end.
void play (OlmaProcessor& p, Learner& learner, const std::vector<float>& samples, double rate)
{
    constexpr int block = 1024;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (size_t start = 0; start + block <= samples.size() && learner.isListening(); start += block)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, samples.data() + start, block);
        p.processBlock (buffer, midi);
        learner.update (rate);
    }
}
} // namespace

TEST_F (Learning, ProposesOnceEnoughVoiceIsHeardAndGivesUpOnSilence)
{
    const double rate = 48000;
    processor->prepareToPlay (rate, 1024);

    // Pauses do not count: the test voice sounds about 40 % of the time (syllables, pauses between
    // phrases), so ten seconds of voice take about twenty-six of audio.
    {
        auto& learner = processor->getSession().getLearner();
        TestVoice voice;
        voice.slopeDb = 8.0;
        learner.start (rate);
        play (*processor, learner, voice.make (20.0), rate);
        EXPECT_TRUE (learner.isListening()) << "finished before ten seconds of voice";
        EXPECT_GT (learner.getProgress(), 0.6f);
        play (*processor, learner, voice.make (15.0, 20.0), rate);
        ASSERT_FALSE (learner.isListening());
        ASSERT_TRUE (learner.getResult().has_value());
        EXPECT_EQ (learner.getResult()->outcome, LearnProposal::Outcome::lifted) << learner.getResult()->outcomeText();
        EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), "Learn");
        EXPECT_NEAR (getReal (processor->parameters, "air"), 100.0f * learner.getResult()->air, 0.51f);
    }

    // A host playing silence: Learn stops after two minutes, hears no voice and sets nothing.
    processor->getSession().getHistory().clear();
    const float air = getReal (processor->parameters, "air");
    auto& learner = processor->getSession().getLearner();
    learner.start (rate);
    play (*processor, learner, std::vector<float> ((size_t) (125 * rate)), rate);
    ASSERT_FALSE (learner.isListening()) << "still listening after two minutes";
    EXPECT_EQ (learner.getResult()->outcome, LearnProposal::Outcome::noVoice);
    EXPECT_FALSE (processor->getSession().getLearnCapture().isArmed());
    EXPECT_EQ (getReal (processor->parameters, "air"), air);
    EXPECT_FALSE (processor->getSession().getHistory().canUndo());
}
