#pragma once

#include "Float4.h"
#include "ForceInline.h"

// Level Match: the gain that brings the untouched input to the loudness the processed signal has
// now, so that Bypass compares at equal loudness. Loudness is ITU-R BS.1770's: K-weighted mean
// square, measured over the last 3 s in 100 ms pieces; pieces whose input is below the silence
// gate are left out (so the gain holds through a pause). Limited to ±12 dB.
//
// Both signals are measured in mid/side: K-weighting is linear, so L² + R² = 2 (M² + S²) and the
// ratio of the two loudnesses is the same in either form.

// One biquad of the K-weighting, as coefficients for all four lanes (transposed direct form II).
struct KWeightingStage
{
    Float4 b0 = Float4::splat (1.0f), b1 = Float4::splat (0.0f), b2 = Float4::splat (0.0f);
    Float4 a1 = Float4::splat (0.0f), a2 = Float4::splat (0.0f);
};

struct KWeighting
{
    KWeightingStage shelf, highPass;  // BS.1770's pre-filter, then its RLB high-pass

    // `asTabled`: the high-pass's numerator as BS.1770 tables it at 48 kHz, (1, -2, 1) without the
    // bilinear transform's normalisation, so its pass band sits a0 above unity (+0.04 dB at 48 kHz,
    // +0.26 dB at 8 kHz): what absolute loudness meters read (libebur128 among them). A ratio of two
    // loudnesses, as Level Match takes, is the same either way.
    static KWeighting design (double sampleRate, bool asTabled = false) noexcept;
};

struct KWeightingState
{
    Float4 shelf1 = Float4::splat (0.0f), shelf2 = Float4::splat (0.0f);
    Float4 high1 = Float4::splat (0.0f), high2 = Float4::splat (0.0f);
};

// Lanes: input mid, input side, processed mid, processed side. Returns the weighted samples.
OLMA_FORCE_INLINE Float4 kWeightingStep (Float4 x, const KWeighting& k, KWeightingState& s) noexcept
{
    const Float4 y1 = k.shelf.b0 * x + s.shelf1;
    s.shelf1 = k.shelf.b1 * x - k.shelf.a1 * y1 + s.shelf2;
    s.shelf2 = k.shelf.b2 * x - k.shelf.a2 * y1;
    const Float4 y2 = k.highPass.b0 * y1 + s.high1;
    s.high1 = k.highPass.b1 * y1 - k.highPass.a1 * y2 + s.high2;
    s.high2 = k.highPass.b2 * y1 - k.highPass.a2 * y2;
    return y2;
}

class LevelMatch
{
public:
    static constexpr float windowSeconds = 3.0f;
    static constexpr float pieceSeconds = 0.1f;
    static constexpr float silenceGateLufs = -60.0f;

    void prepare (double sampleRate, bool stereo) noexcept;

    // Starts measuring afresh; the gain holds until the first piece above the gate is complete.
    void reset() noexcept;

    // One sample: lanes input mid, input side, processed mid, processed side (before trim).
    OLMA_FORCE_INLINE void add (Float4 inAndProcessed) noexcept
    {
        const Float4 y = kWeightingStep (inAndProcessed, weighting, state);
        energy = energy + y * y;
        if (++pieceCount == pieceLength)
            finishPiece();
    }

    // The gain for the input (linear) that matches the processed signal times `trimGain`.
    float gain (float trimGain) const noexcept;

private:
    static constexpr int pieces = (int) (windowSeconds / pieceSeconds + 0.5f);

    void finishPiece() noexcept;

    KWeighting weighting;
    KWeightingState state;
    Float4 energy = Float4::splat (0.0f);
    int pieceCount = 0, pieceLength = 4800;
    float gateEnergy = 0.0f;  // a piece's input energy at the silence gate

    float inputEnergy[pieces] {}, processedEnergy[pieces] {};
    int nextPiece = 0;
    float ratio = 1.0f;  // processed over input energy in the window
};
