#pragma once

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
};
