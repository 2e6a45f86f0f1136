#pragma once

#include "tools/console/Console.h"

#include <atomic>

// A stop asked for from outside: Ctrl-C, or a scheduler ending the job (Slurm, Kubernetes and GNU
// parallel send SIGTERM; a closed terminal sends SIGHUP; on Windows, a closed console). The
// renders stop between chunks, their temporaries go, and the program exits with the conventional
// status (128 + the POSIX signal).
struct StopRequest
{
    std::atomic<bool> requested { false };
    std::atomic<int> kind { 0 };  // a console::StopKind

    juce::String reason() const;  // "Ctrl-C", "SIGTERM", "SIGHUP"
    int exitStatus() const;       // 130, 143, 129
};

// Sets up the handlers (once, at start): the first stop sets the request; a second of the same
// kind ends the program at once, as if there were no handler.
StopRequest& installStopSignals();
