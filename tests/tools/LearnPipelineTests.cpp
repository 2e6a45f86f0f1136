// One Learn for every way a voice reaches it: the renderer's --learn on a file and the editor's
// LEARN on the same file propose the very same settings, settled on the engine the same way.
#include "LearnFile.h"
#include "processor/OlmaProcessor.h"
#include "support/FrameworkCompat.h"
#include "support/TempDocuments.h"
#include "support/TestVoice.h"

namespace
{
using LearnPipeline = TempDocuments;
} // namespace

TEST_F (LearnPipeline, TheRendererAndTheEditorProposeTheSameFromOneFile)
{
    for (const double slopeDb : { 8.0, 0.0 })  // a dark voice, and one already at the target
    {
        TestVoice voice;
        voice.slopeDb = slopeDb;
        const auto mono = voice.make (20.0);
        const auto file = documents.getChildFile ("take-" + juce::String (slopeDb) + ".wav");
        {
            juce::AudioBuffer<float> stereo (2, (int) mono.size());
            for (int ch = 0; ch < 2; ++ch)
                stereo.copyFrom (ch, 0, mono.data(), (int) mono.size(), ch == 0 ? 1.0f : 0.7f);
            juce::WavAudioFormat wav;
            auto writer = compat::createWriter (wav, file.createOutputStream(), 48000.0, 2, 32);
            ASSERT_NE (writer, nullptr);
            writer->writeFromAudioSampleBuffer (stereo, 0, stereo.getNumSamples());
        }

        OlmaProcessor processor;
        const auto rendered = learnFromFile (file, processor.getEngineSettings(), LearnTarget::speech());

        auto& learner = processor.getSession().getLearner();
        ASSERT_TRUE (learner.startFromFile (file)) << learner.getProblem();
        for (int i = 0; i < 2000 && ! learner.update (0.0); ++i)
            juce::Thread::sleep (5);
        ASSERT_TRUE (learner.getResult().has_value());
        const auto& edited = *learner.getResult();
        EXPECT_EQ (edited.outcome, rendered.outcome) << slopeDb;
        EXPECT_EQ (edited.presence, rendered.presence) << slopeDb;
        EXPECT_EQ (edited.air, rendered.air) << slopeDb;
        EXPECT_EQ (edited.silk, rendered.silk) << slopeDb;
        EXPECT_EQ (edited.measured.balanceDb, rendered.measured.balanceDb) << slopeDb;
        // As rendered: the renderer's guard knows the file's floor from the start, the plug-in's listens for it.
        EXPECT_NEAR (edited.predictedBalanceDb, rendered.predictedBalanceDb, 0.05) << slopeDb;
        EXPECT_EQ (edited.rendered, slopeDb > 0.0) << slopeDb;  // settled on the engine where it lifts
    }
}
