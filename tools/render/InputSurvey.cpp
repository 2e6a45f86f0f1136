#include "InputSurvey.h"

#include "InputFile.h"

namespace
{
constexpr int surveyChunkFrames = 32768;

// Learn's stretches of the file, read again (only when its search renders: nothing is kept while
// the whole file is measured), the guard given the file's floor.
std::vector<learnSearch::Stretch> stretchesOf (const juce::File& input, const FloorTrack& floors, const std::atomic<bool>* stop)
{
    const auto reader = openInput (input);
    const auto places = VoiceLearning::spreadOver (reader->frames, reader->sampleRate);
    std::vector<learnSearch::Stretch> stretches (places.size());
    for (size_t k = 0; k < places.size(); ++k)
    {
        auto& s = stretches[k];
        s.sampleRate = reader->sampleRate;
        s.warmUpFrames = places[k].warmUp;
        s.channels.assign ((size_t) reader->channels, std::vector<float> ((size_t) places[k].length));
        s.knownFloorDb = [&floors, start = places[k].start] (int64_t frame) { return floors.floorAt (start + frame); };
    }
    const auto end = places.back().start + places.back().length;
    InputChunks chunks (*reader, surveyChunkFrames);
    while (chunks.start() + chunks.length() < end && chunks.next())
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
        const auto from = (int64_t) chunks.start(), to = from + chunks.length();
        for (size_t k = 0; k < places.size(); ++k)
            for (auto i = std::max (from, places[k].start); i < std::min (to, places[k].start + places[k].length); ++i)
                for (int ch = 0; ch < reader->channels; ++ch)
                    stretches[k].channels[(size_t) ch][(size_t) (i - places[k].start)] = chunks.buffer().getSample (ch, (int) (i - from));
    }
    return stretches;
}
} // namespace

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
        learning.emplace (reader->sampleRate, reader->channels, asSet.clean, reader->frames, false);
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
        survey.learned = learning->settleOn (learning->propose (learning->measure(), *learn),
                                             [&] { return stretchesOf (input, track, stop); }, asSet, stop);
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
    }
    return survey;
}
