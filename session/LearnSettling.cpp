/*
 * Its task replaces the stored proposal with the settled one, so read it only once done.
 */
#include "LearnSettling.h"

LearnSettling::LearnSettling (std::unique_ptr<VoiceLearning> l, LearnProposal proposed, EngineSettings asSet)
    : learning (std::move (l)), result (std::move (proposed)),
      task ([this, asSet] (const std::atomic<bool>& stop) { result = learning->settle (result, asSet, &stop); })
{
}
