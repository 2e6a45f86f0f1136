#pragma once

#include "EditHistory.h"
#include "FileLearning.h"
#include "LearnSettling.h"

#include "engine/CaptureRing.h"
#include "engine/VoiceLearning.h"
#include "parameters/EngineSettingsSource.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

// Learn in a session: listens to what the host plays (the processor's capture of its input),
// measures the voice as it comes, and once about 10 s of voice is heard (pauses do not count)
// proposes Presence, Air and Silk, settles them on the engine over the last stretch it heard (on a
// thread of its own, with everything else as set), and sets them as one undo step ("Learn"), as
// host-notified gestures, so in the A/B slot shown. Nothing of it is saved. Message thread only: the editor calls
// update() from its timer, and the audio thread does no more than copy samples into the capture.
class Learner
{
public:
    static constexpr double voiceSecondsToHear = 10.0;
    // Listening ends after this much audio whatever was heard (a host playing silence, or a
    // voice in rare words): Learn then proposes from what it heard, or says it heard no voice.
    static constexpr double mostSecondsToListen = 120.0;

    Learner (juce::AudioProcessorValueTreeState&, CaptureRing&, EditHistory&);
    ~Learner();

    // Starts listening afresh at the processor's rate; Clean Guard is taken as it is set now.
    void start (double sampleRate);
    // Learns from a recorded voice instead (WAV or AIFF), read whole in the background, and sets
    // what it learned as the same one step. False, with getProblem() saying why, when the file
    // cannot be read.
    bool startFromFile (const juce::File&);
    // Stops listening and sets nothing (what was measured stays shown).
    void cancel();
    bool isListening() const noexcept { return learning != nullptr || file != nullptr || settling != nullptr; }
    // Learning from a file (its name), rather than from what the host plays.
    bool isLearningFromFile() const noexcept { return file != nullptr; }
    const juce::String& getFileName() const noexcept { return fileName; }
    // Why the last file could not be learned from; empty when it could.
    const juce::String& getProblem() const noexcept { return problem; }

    // Measures what the audio thread captured since; finishes once enough voice is heard. A new
    // sample rate starts the listening over. Returns true when a learn just finished.
    bool update (double sampleRate);

    // How much of the voice needed has been heard, 0..1.
    float getProgress() const noexcept { return progress; }
    // The last second or more of what came in was digital silence (every sample exactly zero): a
    // muted input, or a host that plays nothing. Speech, and a microphone's own noise, never are.
    bool hearsOnlySilence() const noexcept { return rate > 0 && silentFrames >= silenceToTellSeconds * rate; }
    // No audio at all has come since listening began, for that long by the clock: no device runs,
    // or the host does not play to the plug-in.
    bool hearsNothingAtAll() const noexcept
    {
        return learning != nullptr && heard == 0 && juce::Time::getMillisecondCounterHiRes() - startedAtMs >= 1000.0 * silenceToTellSeconds;
    }
    static constexpr double silenceToTellSeconds = 1.0;
    // The voice as measured so far, or as the last learn measured it; none before.
    const std::optional<VoiceBalance::Measure>& getMeasure() const noexcept { return measured; }
    // The last finished learn's proposal; none before.
    const std::optional<LearnProposal>& getResult() const noexcept { return result; }

    // What Learn aims at, from the next start, or from now while it listens. The session's, kept
    // while the editor closes and opens; never saved (Learn leaves nothing in the state but the
    // parameters it sets).
    void aimAt (const LearnTarget&);
    const LearnTarget& getAim() const noexcept { return aim; }
    // The target of the learn under way or last made (what its measure is shown against).
    const LearnTarget& getTarget() const noexcept { return target; }

private:
    void finish (std::optional<LearnProposal>);
    void apply (const LearnProposal&);

    juce::AudioProcessor& processor;
    EngineSettingsSource settingsNow;
    CaptureRing& capture;
    EditHistory& history;

    double rate = 0;
    std::unique_ptr<VoiceLearning> learning;  // while it listens to the host
    std::unique_ptr<FileLearning> file;       // while it reads a file
    std::unique_ptr<LearnSettling> settling;  // once it heard enough of the host's, while it settles
    juce::String fileName, problem;
    std::vector<float> left, right;
    int unmeasured = 0;      // samples taken since the last measure
    double heard = 0;        // samples taken since the start
    double silentFrames = 0; // exact zeros in a row, up to the last sample taken
    double startedAtMs = 0;  // when listening began, by the clock
    float progress = 0;
    std::optional<VoiceBalance::Measure> measured;
    std::optional<LearnProposal> result;
    LearnTarget aim = LearnTarget::speech();
    LearnTarget target = aim;

    JUCE_DECLARE_NON_COPYABLE (Learner)
};
