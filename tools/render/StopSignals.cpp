#include "StopSignals.h"

#include <csignal>

namespace
{
StopRequest request;

void onSignal (int number)
{
    if (request.requested.load() && request.signal.load() == number)
    {
        std::signal (number, SIG_DFL);
        std::raise (number);
        return;
    }
    request.signal = number;
    request.requested = true;
}
} // namespace

juce::String StopRequest::reason() const
{
    switch (signal.load())
    {
        case SIGINT: return "Ctrl-C";
        case SIGTERM: return "SIGTERM";
       #ifdef SIGHUP
        case SIGHUP: return "SIGHUP";
       #endif
        default: return "a signal";
    }
}

int StopRequest::exitStatus() const
{
    return 128 + (signal.load() != 0 ? signal.load() : SIGINT);
}

StopRequest& installStopSignals()
{
    for (const int number : { SIGINT, SIGTERM
                             #ifdef SIGHUP
                              , SIGHUP
                             #endif
         })
        std::signal (number, onSignal);
   #ifdef SIGXFSZ
    // A full disk or a file-size limit is a write error to report, not a signal that kills us.
    std::signal (SIGXFSZ, SIG_IGN);
   #endif
    return request;
}
