#include "InputSurvey.h"

#include "InputFile.h"

namespace
{
constexpr int surveyChunkFrames = 32768;
}

InputSurvey surveyInput (const juce::File& input, bool floors, const std::optional<LearnTarget>& learn, const EngineSettings& asSet,
                         const std::atomic<bool>* stop)
{
    const auto reader = openInput (input);
    InputSurvey survey;
    // Learn renders as the file will be rendered: with the guard seeded from the file.
    if (floors || learn)
        survey.floors.emplace (reader->sampleRate, reader->channels);
    std::optional<VoiceLearning> learning;
    if (learn)
    {
        // Learn follows the engine's level anyway: the floor is read from its follower.
        learning.emplace (reader->sampleRate, reader->channels, asSet.clean, reader->frames);
        learning->setLevelListener (&*survey.floors);
    }

    InputChunks chunks (*reader, surveyChunkFrames);
    while (chunks.next())
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
        const auto* const* audio = chunks.buffer().getArrayOfReadPointers();
        if (learning)
            learning->add (audio, reader->channels, chunks.length());
        else if (survey.floors)
            survey.floors->add (audio, chunks.length());
    }
    if (survey.floors)
        survey.floors->finish();
    if (learning)
    {
        learning->setLevelListener (nullptr);
        const auto& track = *survey.floors;
        survey.learned = learning->settle (learning->propose (learning->measure(), *learn), asSet, stop,
                                           [&track] (int64_t frame) { return track.floorAt (frame); });
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
    }
    return survey;
}
