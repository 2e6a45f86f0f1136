/*
 * Lifts presence and air in a voice, backing off when the level nears the noise floor or the highs
 * turn harsh. For each sample process encodes left and right as mid and side, runs them through a
 * bell and a shelf, then blends, trims and decodes in place. On every sixteenth sample it first
 * calls controlStep, which measures the input ahead and sets new target coefficients; the live
 * coefficients glide towards these sample by sample. prepare must run first, since it derives the
 * smoothing factors from the sample rate and clears the state.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
float coefficient (float fsf, float seconds)
{
    // One-pole smoothing factor: after the given time about 63% of a step is covered. 2 ms at
    // 48000 Hz is 96 samples, giving about 0.0104.
    return 1.0f - std::exp (-1.0f / (fsf * seconds));
}

void glide (SvfCoefficients& current, const SvfCoefficients& target, float c)
{
    current.g  += (target.g  - current.g)  * c;
    current.k  += (target.k  - current.k)  * c;
    current.m0 += (target.m0 - current.m0) * c;
    current.m1 += (target.m1 - current.m1) * c;
    current.m2 += (target.m2 - current.m2) * c;
}
} // namespace

void ReferenceEngine::prepare (double sampleRate, int channels)
{
    fs = sampleRate;
    fsf = (float) sampleRate;
    numChannels = channels < 1 ? 1 : (channels > 2 ? 2 : channels);

    coefficientGlide = coefficient (fsf, 0.002f);
    fastAttack       = coefficient (fsf, 0.001f);
    fastRelease      = coefficient (fsf, 0.040f);
    slowAttack       = coefficient (fsf, 0.300f);
    slowRelease      = coefficient (fsf, 1.0f);
    envelopeAttack   = coefficient (fsf, 0.005f);
    envelopeRelease  = coefficient (fsf, 0.120f);
    outputGlide      = coefficient (fsf, 0.020f);

    detector = {};
    detector.g = prewarp (fs, 6000.0f);
    detector.k = 1.4142f;

    detectorState = midBell = sideBell = midShelfState = sideShelfState = {};
    bellTarget = bell = makeBell (fs, 4200.0f, 0.8f, 0.0f);
    midShelfTarget = midShelf = sideShelfTarget = sideShelf = makeHighShelf (fs, 9000.0f, 0.6f, 0.0f);

    fastEnergy = slowEnergy = envelope = 0;
    floorDb = -90;
    for (auto& e : floorRing)
        e = 0;
    // Zero is the neutral start for the minimum and the ring: an empty slot reads 0 dB and loses
    // to any lower level.
    runningMinimum = 0;
    ringTimer = 0;
    ringIndex = 0;
    guardAmount = 1;
    harshness = 0;
    controlCounter = 0;

    wetAmount = settings.bypass ? 0.0f : 1.0f;
    trimGain = std::pow (10.0f, settings.trimDb / 20.0f);
    firstBlockSincePrepare = true;
}

void ReferenceEngine::controlStep (float* const* ch, int channels, int j, int n)
{
    const bool stereo = channels == 2;
    // Stops at the end of the block, so nothing past the buffer is read; dt below shrinks with it.
    const int cnt = std::min (16, n - j);

    for (int i = j; i < j + cnt; ++i)
    {
        float x = ch[0][i];
        if (stereo)
            x = (ch[0][i] + ch[1][i]) * 0.5f;

        const float a = std::fabs (x);
        if (a > envelope)
            envelope += (a - envelope) * envelopeAttack;
        else
            envelope += (a - envelope) * envelopeRelease;

        const auto r = svfStep (x, detector, detectorState);
        // The high-pass is what remains of the input once the band-pass and low-pass parts are
        // taken away.
        const float h = x - detector.k * r.bandPass - r.lowPass;
        const float e = h * h;

        if (e > fastEnergy)
            fastEnergy += (e - fastEnergy) * fastAttack;
        else
            fastEnergy += (e - fastEnergy) * fastRelease;

        if (e > slowEnergy)
            slowEnergy += (e - slowEnergy) * slowAttack;
        else
            slowEnergy += (e - slowEnergy) * slowRelease;
    }

    const float dt = (float) cnt / fsf;

    if (envelope > 0)
        currentLevelDb = std::max (20.0f * std::log10 (envelope), -100.0f);
    else
        currentLevelDb = -100.0f;

    runningMinimum = std::min (currentLevelDb, runningMinimum);
    ringTimer += dt;
    // Each slot keeps the lowest level of half a second, so eight slots remember about four
    // seconds and a short pause still marks the floor while speech goes on.
    if (ringTimer >= 0.5f)
    {
        floorRing[ringIndex] = runningMinimum;
        ringIndex = (ringIndex + 1) % 8;
        runningMinimum = 0;
        ringTimer = 0;
    }

    float m = runningMinimum;
    for (float v : floorRing)
        m = std::min (m, v);
    // Capped at -38 dB so that steady loud sound is not taken for noise: a minimum of -20 still
    // gives -38.
    const float floorTarget = m < -100.0f ? -100.0f : std::min (m, -38.0f);

    // The floor falls quickly (0.05 s) and rises slowly (0.6 s). Limiting the step to 1 keeps it
    // from overshooting its target.
    const float tau = floorDb > floorTarget ? 0.05f : 0.6f;
    floorDb += (floorTarget - floorDb) * std::min (dt / tau, 1.0f);

    float guardTarget = 1.0f;
    // Closed up to 9 dB above the floor and fully open at 17 dB. With the floor at -60, a level of
    // -47 gives (-47 + 51) * 0.125 = 0.5.
    if (settings.clean)
        guardTarget = std::clamp ((currentLevelDb - (floorDb + 9.0f)) * 0.125f, 0.0f, 1.0f);
    if (guardTarget > guardAmount)
        guardAmount += (guardTarget - guardAmount) * 0.35f;
    else
        guardAmount += (guardTarget - guardAmount) * 0.06f;

    // Harshness starts when the fast high-band energy is 3 dB over the slow one and is full at 9
    // dB; 6 dB gives 0.5. The tiny offset keeps the logarithm finite in silence.
    const float harshTarget = std::clamp ((10.0f * std::log10 (fastEnergy + 1e-12f) - 10.0f * std::log10 (slowEnergy + 1e-12f) - 3.0f) / 6.0f,
                                          0.0f, 1.0f);
    if (harshTarget > harshness)
        harshness += (harshTarget - harshness) * 0.5f;
    else
        harshness += (harshTarget - harshness) * 0.08f;

    if (! settings.bypass)
    {
        // Silk cuts the air more than the presence. With air, presence, guard and harshness at 1
        // and silk at 0.5, air gets 0.575 * 12 = 6.9 dB and presence 0.8 * 6 = 4.8 dB.
        airBoostDb = (1.0f - settings.silk * 0.85f * harshness) * (settings.air * 12.0f) * guardAmount;
        presenceBoostDb = (1.0f - settings.silk * 0.4f * harshness) * (settings.presence * 6.0f) * guardAmount;
    }
    else
    {
        airBoostDb = 0;
        presenceBoostDb = 0;
    }

    bellTarget = makeBell (fs, 4200.0f, 0.8f, presenceBoostDb);
    midShelfTarget = makeHighShelf (fs, 9000.0f, 0.6f, airBoostDb);
    float sideGain = airBoostDb;
    float sideFrequency = 9000.0f;
    if (settings.stereoAir)
    {
        // An air boost of 6 dB at air 0.5 with the guard open gives 9 + 1 = 10 dB; a boost of 12
        // dB at air 1 would give 20 and is held at 16.
        sideGain = std::min (1.5f * airBoostDb + 2.0f * settings.air * guardAmount, 16.0f);
        sideFrequency = 0.85f * 9000.0f;
    }
    sideShelfTarget = makeHighShelf (fs, sideFrequency, 0.6f, sideGain);
}

void ReferenceEngine::process (float* const* ch, int channelCount, int n)
{
    const int channels = std::min (channelCount, numChannels);
    const bool stereo = channels == 2;
    const float trimTarget = std::pow (10.0f, settings.trimDb / 20.0f);
    const float wetTarget = settings.bypass ? 0.0f : 1.0f;
    if (firstBlockSincePrepare)
    {
        // The first block after prepare starts at the settings it is given, without a glide.
        firstBlockSincePrepare = false;
        wetAmount = wetTarget;
        trimGain = trimTarget;
    }

    for (int j = 0; j < n; ++j)
    {
        if (controlCounter == 0)
            controlStep (ch, channels, j, n);
        // Runs on across blocks, so control steps keep a 16-sample spacing whatever the block
        // size.
        controlCounter = (controlCounter + 1) % 16;

        glide (bell, bellTarget, coefficientGlide);
        glide (midShelf, midShelfTarget, coefficientGlide);
        glide (sideShelf, sideShelfTarget, coefficientGlide);
        wetAmount += (wetTarget - wetAmount) * outputGlide;
        trimGain += (trimTarget - trimGain) * outputGlide;

        // Both inputs are read before either output is written, because the buffers are processed
        // in place.
        const float L = ch[0][j];
        const float R = stereo ? ch[1][j] : L;
        const float M = stereo ? (L + R) * 0.5f : L;
        const float S = stereo ? (L - R) * 0.5f : 0.0f;

        const float M1 = svfStep (M, bell, midBell).output;
        const float M2 = svfStep (M1, midShelf, midShelfState).output;
        float S2 = 0;
        if (stereo)
        {
            const float S1 = svfStep (S, bell, sideBell).output;
            S2 = svfStep (S1, sideShelf, sideShelfState).output;
        }

        const float e = wetAmount * settings.mix;
        const float Mout = M + (M2 - M) * e;
        const float Sout = S + (S2 - S) * e;
        // Trim fades with the wet amount, so in full bypass G is 1 and e is 0, and the input
        // passes unchanged.
        const float G = 1.0f + (trimGain - 1.0f) * wetAmount;

        ch[0][j] = (Mout + Sout) * G;
        if (stereo)
            ch[1][j] = (Mout - Sout) * G;
    }

    publishedAir = airBoostDb;
    publishedLevel = currentLevelDb;
    // The level at which the guard starts to open.
    publishedGuard = floorDb + 9.0f;
}
