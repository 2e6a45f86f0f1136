#pragma once

#include "ForceInline.h"

// Trapezoidal-integration (TPT) state-variable filter: coefficients, state and one step.
// Output = m0·x + m1·band-pass + m2·low-pass.

struct SvfCoefficients
{
    float g  = 0.0f;  // pre-warped integrator gain
    float k  = 0.0f;  // damping
    float m0 = 1.0f;
    float m1 = 0.0f;
    float m2 = 0.0f;
};

struct SvfState
{
    float ic1eq = 0.0f;
    float ic2eq = 0.0f;
};

struct SvfStepResult
{
    float output;
    float bandPass;
    float lowPass;
};

// a1..a3 are derived from g and k on every call because the coefficients glide.
OLMA_FORCE_INLINE SvfStepResult svfStep (float x, const SvfCoefficients& c, SvfState& s) noexcept
{
    const float a1 = 1.0f / (1.0f + c.g * (c.g + c.k));
    const float a2 = c.g * a1;
    const float a3 = c.g * a2;
    const float t  = x - s.ic2eq;
    const float bp = a1 * s.ic1eq + a2 * t;
    const float lp = s.ic2eq + a2 * s.ic1eq + a3 * t;
    s.ic1eq = 2.0f * bp - s.ic1eq;
    s.ic2eq = 2.0f * lp - s.ic2eq;
    return { c.m0 * x + c.m1 * bp + c.m2 * lp, bp, lp };
}
