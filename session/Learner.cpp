#include "Learner.h"

#include "parameters/ParameterCodec.h"
#include "parameters/ParameterValues.h"
#include "parameters/Parameters.h"

namespace
{
constexpr int readFrames = 4096;
// The voice heard so far is measured this often (in seconds of audio): the progress and the trace.
constexpr double measureEverySeconds = 0.25;
} // namespace

Learner::Learner (juce::AudioProcessorValueTreeState& parameters, CaptureRing& c, EditHistory& h)
    : processor (parameters.processor), settingsNow (parameters), capture (c), history (h)
{
    left.resize ((size_t) readFrames);
    right.resize ((size_t) readFrames);
}

Learner::~Learner()
{
    cancel();
}

void Learner::aimAt (const LearnTarget& t)
{
    aim = t;
    if (isListening())
        target = t;
}

void Learner::start (double sampleRate)
{
    cancel();
    target = aim;
    rate = sampleRate > 0 ? sampleRate : 48000.0;
    learning = std::make_unique<VoiceLearning> (rate, 2, settingsNow.read().clean);
    problem.clear();
    unmeasured = 0;
    heard = 0;
    silentFrames = 0;
    startedAtMs = juce::Time::getMillisecondCounterHiRes();
    progress = 0;
    measured.reset();
    capture.arm();
}

bool Learner::startFromFile (const juce::File& voice)
{
    cancel();
    target = aim;
    file = FileLearning::start (voice, settingsNow.read(), target, problem);
    if (file == nullptr)
        return false;
    problem.clear();
    rate = file->getSampleRate();
    fileName = voice.getFileName();
    measured.reset();
    return true;
}

void Learner::cancel()
{
    capture.disarm();
    learning.reset();
    file.reset();
    settling.reset();
    progress = 0;
}

bool Learner::update (double sampleRate)
{
    if (file != nullptr)
    {
        progress = file->getProgress();
        if (! file->isDone())
            return false;
        measured = file->getMeasure();
        auto proposal = file->getResult();
        if (! proposal)
            problem = "Could not read all of " + fileName + ": nothing set";
        file.reset();
        progress = 0;
        finish (std::move (proposal));
        return true;
    }
    if (settling != nullptr)
    {
        if (! settling->isDone())
            return false;
        auto proposal = settling->getResult();
        settling.reset();
        progress = 0;
        finish (std::move (proposal));
        return true;
    }
    if (learning == nullptr)
        return false;
    if (sampleRate > 0 && sampleRate != rate)
    {
        start (sampleRate);  // what was heard at the old rate no longer fits the filters
        return false;
    }

    // At most one ring's worth a tick: a host playing faster than real time (an offline bounce)
    // writes as fast as this reads, and the message thread must never read on and on; what the
    // ring cannot hold meanwhile it drops.
    for (int n, budget = CaptureRing::capacity;
         budget > 0 && (n = capture.read (left.data(), right.data(), std::min (readFrames, budget))) > 0; budget -= n)
    {
        for (int i = 0; i < n; ++i)
            silentFrames = left[(size_t) i] == 0.0f && right[(size_t) i] == 0.0f ? silentFrames + 1 : 0;
        const float* channels[] = { left.data(), right.data() };
        learning->add (channels, 2, n);
        unmeasured += n;
        heard += n;
    }

    if (unmeasured < (int) (measureEverySeconds * rate))
        return false;
    unmeasured = 0;
    measured = learning->measure();
    progress = (float) juce::jlimit (0.0, 1.0, measured->activeSeconds / voiceSecondsToHear);
    if (progress < 1.0f && heard < mostSecondsToListen * rate)
        return false;
    capture.disarm();
    // Settled on the engine on a thread of its own; set once that is done.
    auto proposal = learning->propose (*measured, target);
    if (! proposal.setsValues())
    {
        learning.reset();
        finish (std::move (proposal));
        return true;
    }
    settling = std::make_unique<LearnSettling> (std::move (learning), std::move (proposal), settingsNow.read());
    return false;
}

void Learner::finish (std::optional<LearnProposal> proposal)
{
    if (! proposal)
        return;
    result = std::move (proposal);
    if (result->setsValues())
        apply (*result);
}

void Learner::apply (const LearnProposal& proposal)
{
    auto values = parameterValues::capture (processor);
    const auto& parameters = processor.getParameters();
    for (const auto& [id, value] : { std::pair { parameterIds::presence, proposal.presence }, { parameterIds::air, proposal.air },
                                     { parameterIds::silk, proposal.silk } })
        if (auto* p = parameterCodec::find (processor, id))
            values[(size_t) parameters.indexOf (p)] = p->convertTo0to1 (100.0f * value);

    const EditHistory::Step step (history, "Learn");
    parameterValues::setAsGestures (processor, values);
}
