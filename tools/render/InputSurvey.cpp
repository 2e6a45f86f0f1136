/*
 * Reads an input once from start to end before it is rendered, to gather the noise floor and, when
 * asked, the measure of the voice. Each chunk goes either to the learning object, which passes its
 * levels on to the floor track, or straight to the floor track. The floors must be finished before
 * Learn settles its proposal, because the stretches it renders look their floor up there. Those
 * stretches come from a second, partial read of the same file.
 */
#include "InputSurvey.h"

#include "InputFile.h"

namespace
{
constexpr int surveyChunkFrames = 32768;
} // namespace

InputSurvey surveyInput (const juce::File& input, const std::optional<LearnTarget>& learn, const EngineSettings& asSet,
                         const std::atomic<bool>* stop, bool hear)
{
    const auto reader = openInput (input);
    // Learn renders as the file will be rendered: with the guard seeded from the file.
    InputSurvey survey { FloorTrack (reader->sampleRate, reader->channels), std::nullopt, nullptr };
    // Learn's stretches are read again only when its search renders: nothing is kept meanwhile.
    std::unique_ptr<VoiceLearning> learning;
    if (learn || hear)
    {
        // Learn follows the engine's level anyway: the floor is read from its follower.
        learning = std::make_unique<VoiceLearning> (reader->sampleRate, reader->channels, asSet.clean, reader->frames, false);
        // The learning object now feeds the floor track, so the loop below must not also call
        // `floors.add`, or the levels would be counted twice.
        learning->setLevelListener (&survey.floors);
    }

    InputChunks chunks (*reader, surveyChunkFrames);
    while (chunks.next())
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
        const auto* const* audio = chunks.buffer().getArrayOfReadPointers();
        if (learning)
            learning->add (audio, reader->channels, chunks.length());
        else
            survey.floors.add (audio, chunks.length());
    }
    survey.floors.finish();
    // The listener is a pointer into the local `survey`, while the learning object may leave with
    // the result: detached, it cannot call a track that has moved.
    if (learning)
        learning->setLevelListener (nullptr);
    if (learn)
    {
        const auto& track = survey.floors;
        const auto places = VoiceLearning::spreadOver (reader->frames, reader->sampleRate);
        // The stretches are read through a callback, so the file is opened again only if the
        // search asks for them.
        survey.learned = learning->settleOn (learning->propose (learning->measure(), *learn),
                                             [&] { return stretchesOf (input, places, track, stop); }, asSet, stop);
        // A stop during the search ends as an error too, so a proposal from an interrupted search
        // is never returned.
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
    }
    // Moved only now, as the search above still needed it.
    if (hear)
        survey.heard = std::move (learning);
    return survey;
}

std::vector<learnSearch::Stretch> stretchesOf (const juce::File& input, const std::vector<VoiceLearning::Place>& places,
                                               const FloorTrack& floors, const std::atomic<bool>* stop)
{
    if (places.empty())
        return {};
    const auto reader = openInput (input);
    std::vector<learnSearch::Stretch> stretches (places.size());
    for (size_t k = 0; k < places.size(); ++k)
    {
        auto& s = stretches[k];
        s.sampleRate = reader->sampleRate;
        s.warmUpFrames = places[k].warmUp;
        s.channels.assign ((size_t) reader->channels, std::vector<float> ((size_t) places[k].length));
        // The guard counts frames from the stretch's start and the track from the file's, hence
        // the added start. `floors` is held by reference and must outlive the stretches.
        s.knownFloorDb = [&floors, start = places[k].start] (int64_t frame) { return floors.floorAt (start + frame); };
    }
    int64_t end = 0;
    for (const auto& p : places)
        end = std::max (end, p.start + p.length);
    InputChunks chunks (*reader, surveyChunkFrames);
    // Reads no further than the last place needs: with an end at 40000, two chunks of 32768 frames
    // are enough.
    while (chunks.start() + chunks.length() < end && chunks.next())
    {
        if (stop != nullptr && stop->load())
            throw RenderError { "stopped" };
        // A place may straddle chunks, so each chunk fills only the overlap: one starting at 30000
        // gets its frames 0 to 2767 from the first chunk and the rest from the next.
        const auto from = (int64_t) chunks.start(), to = from + chunks.length();
        for (size_t k = 0; k < places.size(); ++k)
            for (auto i = std::max (from, places[k].start); i < std::min (to, places[k].start + places[k].length); ++i)
                for (int ch = 0; ch < reader->channels; ++ch)
                    stretches[k].channels[(size_t) ch][(size_t) (i - places[k].start)] = chunks.buffer().getSample (ch, (int) (i - from));
    }
    return stretches;
}
