#include "support/ParameterSnapshot.h"
#include "support/ProcessorFixture.h"
#include "support/TestVoice.h"

#include "session/Learner.h"
#include "support/FrameworkCompat.h"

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

// Updates `learner` as the editor's timer would until it finishes (it settles what it heard on
// a thread of its own), or `seconds` pass.
bool untilFinished (Learner& learner, double seconds)
{
    for (int i = 0; i < (int) (seconds * 100); ++i)
    {
        if (learner.update (0.0))
            return true;
        juce::Thread::sleep (10);
    }
    return false;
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
        ASSERT_TRUE (learner.isListening() ? untilFinished (learner, 10.0) : true);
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

namespace
{
// `samples` as a mono WAV file of 32-bit floats.
juce::File writeVoice (const juce::File& file, const std::vector<float>& samples, double rate)
{
    juce::WavAudioFormat wav;
    auto writer = compat::createWriter (wav, file.createOutputStream(), rate, 1, 32);
    EXPECT_NE (writer, nullptr);
    const float* channels[] = { samples.data() };
    writer->writeFromFloatArrays (channels, 1, (int) samples.size());
    return file;
}

// Updates `learner` as the editor's timer does until it has finished (or `seconds` pass).
} // namespace

TEST_F (Learning, LearnsFromARecordedVoiceInTheBackgroundAsOneStep)
{
    const double rate = 44100;
    TestVoice voice;
    voice.slopeDb = 8.0;
    const auto file = writeVoice (documents.getChildFile ("take.wav"), voice.make (30.0), rate);
    auto& learner = processor->getSession().getLearner();
    const auto before = snapshot (*processor);

    ASSERT_TRUE (learner.startFromFile (file)) << learner.getProblem();
    EXPECT_TRUE (learner.isListening());
    EXPECT_TRUE (learner.isLearningFromFile());
    EXPECT_EQ (learner.getFileName(), "take.wav");
    EXPECT_FALSE (processor->getSession().getLearnCapture().isArmed()) << "a file is not the host's audio";
    ASSERT_TRUE (untilFinished (learner, 20.0));
    EXPECT_FALSE (learner.isListening());
    ASSERT_TRUE (learner.getResult().has_value());
    EXPECT_EQ (learner.getResult()->outcome, LearnProposal::Outcome::lifted) << learner.getResult()->outcomeText();
    EXPECT_EQ (processor->getSession().getHistory().getUndoDescription(), "Learn");
    EXPECT_NEAR (getReal (processor->parameters, "air"), 100.0f * learner.getResult()->air, 0.51f);
    ASSERT_TRUE (processor->getSession().getHistory().undo());
    EXPECT_EQ (snapshot (*processor), before) << "one undo takes the whole learn back";

    // A file Learn cannot read starts nothing and says why; a cancelled read sets nothing.
    documents.getChildFile ("notes.wav").replaceWithText ("not audio");
    for (const auto& bad : { documents.getChildFile ("notes.wav"), documents.getChildFile ("missing.wav") })
    {
        EXPECT_FALSE (learner.startFromFile (bad));
        EXPECT_FALSE (learner.isListening());
        EXPECT_TRUE (learner.getProblem().contains (bad.getFileName())) << learner.getProblem();
    }
    ASSERT_TRUE (learner.startFromFile (file));
    learner.cancel();  // read or not, what it heard is never set
    EXPECT_FALSE (learner.isListening());
    EXPECT_FALSE (learner.update (0.0));
    EXPECT_EQ (snapshot (*processor), before);
}
