#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

// What the audio thread hears, handed to another thread: a ring of stereo frames with one writer
// (the audio thread: wait-free, no allocation, no lock) and one reader. Nothing is written until
// the reader arms it; what the reader is too slow to take is dropped, and counted, never waited for.
// The storage is made once, by the constructor.
class CaptureRing
{
public:
    // 2^17 frames: 2.7 s at 48 kHz, 0.7 s at 192 kHz, far more than a reader ticking 30 times a
    // second leaves waiting.
    static constexpr int capacity = 1 << 17;

    CaptureRing();

    // The reader: starts capturing afresh (what was left from before is dropped), or stops.
    void arm() noexcept;
    void disarm() noexcept;
    bool isArmed() const noexcept { return armed.load (std::memory_order_acquire); }  // read by the tests alone

    // The audio thread: `count` frames of 1 or 2 channels (mono is taken as both).
    void write (const float* const* channels, int channelCount, int count) noexcept;

    // The reader: up to `maxFrames` of the oldest frames not yet read; returns how many.
    int read (float* left, float* right, int maxFrames) noexcept;
    // Frames the reader was too slow for since the last arm().
    std::uint64_t dropped() const noexcept { return droppedFrames.load (std::memory_order_relaxed); }

private:
    std::vector<float> left, right;
    std::atomic<bool> armed { false };
    std::atomic<std::uint64_t> written { 0 }, taken { 0 }, droppedFrames { 0 };
};
