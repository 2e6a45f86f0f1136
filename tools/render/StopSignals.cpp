/*
 * Keeps stops in one process-wide request, which the handler fills and the caller of
 * installStopSignals() reads.
 */
#include "StopSignals.h"

namespace
{
StopRequest request;

bool onStop (platform::StopKind kind)
{
    if (request.requested.load() && request.kind.load() == (int) kind)
        return false;
    // The kind goes in before the flag, so whoever sees the flag set finds a kind there.
    request.kind = (int) kind;
    request.requested = true;
    return true;
}
} // namespace

juce::String StopRequest::reason() const
{
    return platform::nameOf ((platform::StopKind) kind.load());
}

int StopRequest::exitStatus() const
{
    return platform::exitStatusOf ((platform::StopKind) kind.load());
}

StopRequest& installStopSignals()
{
    platform::installStopHandler (onStop);
    return request;
}
