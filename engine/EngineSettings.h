#pragma once

#include <limits>

// The per-block parameter snapshot the processor hands the engine.
struct EngineSettings
{
    float presence  = 0.4f;  // 0..1
    float air       = 0.5f;  // 0..1
    float silk      = 0.4f;  // 0..1
    bool  clean     = true;
    bool  stereoAir = false;
    bool  bypass    = false;
    float trimDb    = 0.0f;
    float mix       = 1.0f;  // 0..1
    bool  listen    = false; // only what the enhancement adds
    bool  match     = false; // Bypass plays the input at the processed loudness
    // A noise floor known from outside (dBFS; the renderer reads it from the file's own pauses):
    // the guard takes it instead of its own estimate, from the first sample. NaN: its own.
    float knownFloorDb = std::numeric_limits<float>::quiet_NaN();
};
