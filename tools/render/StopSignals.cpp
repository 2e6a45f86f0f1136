/*
 * Holds the process's one stop request, filled in by the console handler and read through the
 * reference that installStopSignals returns.
 */
#include "StopSignals.h"

namespace
{
StopRequest request;

bool onStop (console::StopKind kind)
{
    if (request.requested.load() && request.kind.load() == (int) kind)
        return false;
    // Stored before the flag, so a thread that sees requested set also reads a matching kind.
    request.kind = (int) kind;
    request.requested = true;
    return true;
}
} // namespace

juce::String StopRequest::reason() const
{
    return console::nameOf ((console::StopKind) kind.load());
}

int StopRequest::exitStatus() const
{
    return console::exitStatusOf ((console::StopKind) kind.load());
}

StopRequest& installStopSignals()
{
    console::installStopHandler (onStop);
    return request;
}
