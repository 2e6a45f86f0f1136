#pragma once

#include <atomic>

// Published by the audio thread after every block, read by the editor's timer.
// Each cell is atomic on its own; the three are not a consistent set.
struct EngineReadout
{
    std::atomic<float> airGainDb { 0.0f };           // dB, 0..12
    std::atomic<float> levelDb { -100.0f };          // dBFS
    std::atomic<float> guardThresholdDb { -80.0f };  // noise floor + 9 dB
};
