#pragma once

#include <atomic>
#include <functional>
#include <thread>

// Work on a thread of its own, off the message and audio threads: its owner polls isDone(), and a
// task destroyed before it is done is told to stop (the work reads the flag it is given) and
// joined. Declare it after everything the work touches, so that it goes first.
class BackgroundTask
{
public:
    explicit BackgroundTask (std::function<void (const std::atomic<bool>& stop)> work)
        : worker ([this, work = std::move (work)]
                  {
                      work (stop);
                      done = true;
                  })
    {
    }

    ~BackgroundTask()
    {
        stop = true;
        worker.join();
    }

    bool isDone() const noexcept { return done.load(); }

private:
    std::atomic<bool> done { false }, stop { false };
    std::thread worker;  // last: started once the flags exist
};
