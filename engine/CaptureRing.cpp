/*
 * Passes stereo audio from one writer to one reader without locks. written and taken count frames
 * and keep growing; their difference is the fill, and their remainder by capacity the place in the
 * buffers. write stores written, while arm and read store taken, so arm must not overlap a read.
 * After disarm, read still drains the frames already there.
 */
#include "CaptureRing.h"

#include <algorithm>
#include <cstring>

CaptureRing::CaptureRing() : left ((size_t) capacity), right ((size_t) capacity) {}

void CaptureRing::arm() noexcept
{
    // Everything written so far counts as taken: the reader starts from now.
    taken.store (written.load (std::memory_order_acquire), std::memory_order_release);
    droppedFrames.store (0, std::memory_order_relaxed);
    armed.store (true, std::memory_order_release);
}

void CaptureRing::disarm() noexcept
{
    armed.store (false, std::memory_order_release);
}

void CaptureRing::write (const float* const* channels, int channelCount, int count) noexcept
{
    if (! armed.load (std::memory_order_acquire) || count <= 0 || channelCount <= 0)
        return;
    const auto head = written.load (std::memory_order_relaxed);
    // A full ring loses the new frames, not the old: with a capacity of 8, written 10 and taken 5,
    // 3 places are free, so a block of 5 keeps its first 3 and counts 2 as dropped.
    const auto free = (std::uint64_t) capacity - (head - taken.load (std::memory_order_acquire));
    const int n = (int) std::min<std::uint64_t> ((std::uint64_t) count, free);
    if (n < count)
        droppedFrames.fetch_add ((std::uint64_t) (count - n), std::memory_order_relaxed);
    const float* l = channels[0];
    // A mono input fills both sides.
    const float* r = channelCount > 1 ? channels[1] : channels[0];
    for (int done = 0; done < n;)
    {
        // A run stops at the end of the buffer: with a capacity of 8, head 6 and n 4, the first
        // covers places 6 and 7, the second 0 and 1.
        const int at = (int) ((head + (std::uint64_t) done) % (std::uint64_t) capacity);
        const int run = std::min (n - done, capacity - at);
        std::memcpy (left.data() + at, l + done, (size_t) run * sizeof (float));
        std::memcpy (right.data() + at, r + done, (size_t) run * sizeof (float));
        done += run;
    }
    // Stored after the copies with release, so a reader that sees the new count also sees the
    // samples.
    written.store (head + (std::uint64_t) n, std::memory_order_release);
}

int CaptureRing::read (float* l, float* r, int maxFrames) noexcept
{
    const auto tail = taken.load (std::memory_order_relaxed);
    const int n = (int) std::min<std::uint64_t> ((std::uint64_t) std::max (0, maxFrames), written.load (std::memory_order_acquire) - tail);
    for (int done = 0; done < n;)
    {
        const int at = (int) ((tail + (std::uint64_t) done) % (std::uint64_t) capacity);
        const int run = std::min (n - done, capacity - at);
        std::memcpy (l + done, left.data() + at, (size_t) run * sizeof (float));
        std::memcpy (r + done, right.data() + at, (size_t) run * sizeof (float));
        done += run;
    }
    // Gives the places back after the copies; until then write counts them as occupied.
    taken.store (tail + (std::uint64_t) n, std::memory_order_release);
    return n;
}
