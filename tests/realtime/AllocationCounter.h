#pragma once

#include <functional>

namespace realtime
{
struct Counts
{
    int allocations, frees, locks;
};

// Runs `work` on this thread and counts its heap allocations, frees and mutex locks.
Counts count (const std::function<void()>& work);
} // namespace realtime
