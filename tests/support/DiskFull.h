#pragma once

#include <csignal>
#include <sys/resource.h>

// While alive, no file this process writes may grow past `bytes`: a disk that fills up mid-write.
// Unlike folder permissions, this holds for root too.
class DiskFullAfter
{
public:
    explicit DiskFullAfter (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { bytes, saved.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limit);
    }
    ~DiskFullAfter()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
