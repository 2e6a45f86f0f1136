#include "LevelMatch.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

KWeightingStage stage (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    KWeightingStage s;
    s.b0 = Float4::splat ((float) (b0 / a0));
    s.b1 = Float4::splat ((float) (b1 / a0));
    s.b2 = Float4::splat ((float) (b2 / a0));
    s.a1 = Float4::splat ((float) (a1 / a0));
    s.a2 = Float4::splat ((float) (a2 / a0));
    return s;
}
} // namespace

KWeighting KWeighting::design (double rate, bool asTabled) noexcept
{
    // BS.1770's two filters from their analogue prototypes, so that any rate gets them (at 48 kHz
    // these are the standard's tabled coefficients).
    KWeighting k;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double K = std::tan (pi * f0 / rate);
        const double vh = std::pow (10.0, gainDb / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        k.shelf = stage (vh + vb * K / q + K * K, 2.0 * (K * K - vh), vh - vb * K / q + K * K,
                         1.0 + K / q + K * K, 2.0 * (K * K - 1.0), 1.0 - K / q + K * K);
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double K = std::tan (pi * f0 / rate);
        const double a0 = 1.0 + K / q + K * K, gain = asTabled ? a0 : 1.0;
        k.highPass = stage (gain, -2.0 * gain, gain, a0, 2.0 * (K * K - 1.0), 1.0 - K / q + K * K);
    }
    return k;
}

void LevelMatch::prepare (double sampleRate, bool stereo) noexcept
{
    weighting = KWeighting::design (sampleRate);
    pieceLength = std::max (1, (int) std::lround (sampleRate * pieceSeconds));
    // Loudness = -0.691 + 10 log10 (sum over channels of the weighted mean square); in mid/side
    // terms the stereo sum is 2 (M² + S²), the mono one M².
    const double meanSquare = std::pow (10.0, (silenceGateLufs + 0.691) / 10.0) / (stereo ? 2.0 : 1.0);
    gateEnergy = (float) (meanSquare * pieceLength);
    reset();
}

void LevelMatch::reset() noexcept
{
    state = {};
    energy = Float4::splat (0.0f);
    pieceCount = 0;
    std::fill (std::begin (inputEnergy), std::end (inputEnergy), 0.0f);
    std::fill (std::begin (processedEnergy), std::end (processedEnergy), 0.0f);
    nextPiece = 0;
    ratio = 1.0f;
}

void LevelMatch::finishPiece() noexcept
{
    const float in = energy.lane0() + energy.lane1();
    const float processed = energy.upperPair().lane0() + energy.upperPair().lane1();
    energy = Float4::splat (0.0f);
    pieceCount = 0;
    // Silence leaves the window as it is: the gain holds through a pause.
    if (! (in > gateEnergy) || ! std::isfinite (processed))
        return;

    inputEnergy[nextPiece] = in;
    processedEnergy[nextPiece] = processed;
    nextPiece = (nextPiece + 1) % pieces;
    float inSum = 0.0f, processedSum = 0.0f;
    for (int i = 0; i < pieces; ++i)
    {
        inSum += inputEnergy[i];
        processedSum += processedEnergy[i];
    }
    ratio = processedSum / inSum;
}

float LevelMatch::gain (float trimGain) const noexcept
{
    constexpr float lowest = 0.25118864f, highest = 3.98107171f;  // -12 dB, +12 dB
    return std::clamp (std::sqrt (ratio) * trimGain, lowest, highest);
}
