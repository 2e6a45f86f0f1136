#include "LearnSettling.h"

LearnSettling::LearnSettling (std::unique_ptr<VoiceLearning> l, LearnProposal proposed, EngineSettings asSet)
    : learning (std::move (l)), result (std::move (proposed))
{
    worker = std::thread ([this, asSet]
    {
        result = learning->settle (result, asSet, &stop);
        done = true;
    });
}

LearnSettling::~LearnSettling()
{
    stop = true;
    if (worker.joinable())
        worker.join();
}
