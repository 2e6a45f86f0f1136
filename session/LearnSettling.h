#pragma once

#include "BackgroundTask.h"

#include "engine/VoiceLearning.h"

#include <memory>

// A voice's proposal settled on the engine (VoiceLearning::settle) in the background. Made on the
// message thread, which polls it; a destroyed one stops at its next render.
class LearnSettling
{
public:
    LearnSettling (std::unique_ptr<VoiceLearning>, LearnProposal proposed, EngineSettings asSet);

    bool isDone() const noexcept { return task.isDone(); }
    // Once done: the settled proposal.
    const LearnProposal& getResult() const noexcept { return result; }

private:
    std::unique_ptr<VoiceLearning> learning;
    LearnProposal result;
    BackgroundTask task;  // last: what it reads and writes outlives it
};
