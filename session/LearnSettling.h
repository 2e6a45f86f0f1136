#pragma once

#include "engine/VoiceLearning.h"

#include <atomic>
#include <memory>
#include <thread>

// A voice's proposal settled on the engine (VoiceLearning::settle) on a thread of its own, off
// the message and audio threads. Made on the message thread, which polls it; a destroyed one stops
// at its next render and joins its thread.
class LearnSettling
{
public:
    LearnSettling (std::unique_ptr<VoiceLearning>, LearnProposal proposed, EngineSettings asSet);
    ~LearnSettling();

    bool isDone() const noexcept { return done.load(); }
    // Once done: the settled proposal.
    const LearnProposal& getResult() const noexcept { return result; }

private:
    std::unique_ptr<VoiceLearning> learning;
    LearnProposal result;
    std::atomic<bool> done { false }, stop { false };
    std::thread worker;
};
