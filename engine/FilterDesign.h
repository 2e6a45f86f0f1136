#pragma once

#include "Svf.h"

// Filter designs shared by the engine and the screen's response curve.
// Everything is single precision except the tangent, taken in double and stored as float.

// Design frequencies are held just below half the sample rate: beyond it tan(π·f/fs)
// turns negative and the filters diverge (8 kHz to 16 kHz rates).
constexpr double maxDesignFractionOfSampleRate = 0.49;

// tan(π·f/fs) with f clamped below Nyquist.
float prewarp (double sampleRate, float frequencyHz) noexcept;

// Peaking bell from a pre-warped gain: g, k = 1/(q·A), m = (1, k·(A²−1), 0), A = 10^(dB/40).
SvfCoefficients designBell (float prewarpedG, float q, float gainDb) noexcept;

// High shelf from a pre-warped gain: g·√A, k = 1/q, m = (A², k·(1−A)·A, 1−A²).
SvfCoefficients designHighShelf (float prewarpedG, float q, float gainDb) noexcept;

SvfCoefficients makeBell (double sampleRate, float frequencyHz, float q, float gainDb) noexcept;
SvfCoefficients makeHighShelf (double sampleRate, float frequencyHz, float q, float gainDb) noexcept;

// The filter's gain at `frequency`, linear: |m0 + (m2 + j·m1·v) / (1 − v² + j·k·v)| with
// v = tan(π·f/fs) / g, the response of the trapezoidal filter, in single precision.
float magnitudeAt (const SvfCoefficients&, double frequency, double sampleRate) noexcept;
