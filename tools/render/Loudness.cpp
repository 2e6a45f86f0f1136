/*
 * Measures the integrated loudness of a render's input and output side by side, and the peaks of a
 * signal. add() filters both signals in one pass and stores their energy per 100 ms piece;
 * integrated() later joins the pieces into overlapping blocks and averages them in two gated
 * passes. Filter history, energy and the piece's sample count carry over between calls, so chunks
 * may have any length but must come in order. A piece still unfinished at the end doesn't count.
 */
#include "Loudness.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double absoluteGateLufs = -70.0, relativeGateLu = -10.0;
constexpr int piecesPerBlock = 4;  // 400 ms blocks, a new one every 100 ms

double toDb (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

double lufsOf (double meanSquare)
{
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10 (meanSquare) : -std::numeric_limits<double>::infinity();
}
} // namespace

// Adding 5 before the division rounds to the nearest sample: 48000 Hz gives 4800, 11025 Hz gives
// 1103.
RenderLoudness::RenderLoudness (int numChannels, double sampleRate)
    : weighting (KWeighting::design (sampleRate, true)),
      channels (numChannels),
      pieceLength (juce::jmax (1, (int) ((sampleRate + 5.0) / 10.0)))  // 100 ms, rounded as the reference rounds it
{
}

void RenderLoudness::add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int frames)
{
    const float* inL = input.getReadPointer (0);
    const float* inR = channels > 1 ? input.getReadPointer (1) : nullptr;
    const float* outL = output.getReadPointer (0);
    const float* outR = channels > 1 ? output.getReadPointer (1) : nullptr;
    // Copies, so that the loop keeps them in registers.
    const auto sh = weighting.shelf;
    const auto hp = weighting.highPass;
    History h = state;
    Float4 sum = energy;
    for (int i = 0; i < frames; ++i)
    {
        const Float4 x = Float4::make (inL[i], inR != nullptr ? inR[i] : 0.0f, outL[i], outR != nullptr ? outR[i] : 0.0f);
        // Direct form I: each output waits only on the product with the one before (the
        // transposed form, as the engine filters, waits on three operations per sample).
        const Float4 y1 = (sh.b0 * x + sh.b1 * h.x1 + sh.b2 * h.x2 - sh.a2 * h.y2) - sh.a1 * h.y1;
        const Float4 y2 = (hp.b0 * y1 + hp.b1 * h.y1 + hp.b2 * h.y2 - hp.a2 * h.z2) - hp.a1 * h.z1;
        // The local `y2` is the second filter's output, whereas h.y2 is the first filter's output
        // two samples back. Each stage's newest value therefore moves into slot 1 and the old slot
        // 1 into slot 2.
        h = { x, h.x1, y1, h.y1, y2, h.z1 };
        sum = sum + y2 * y2;
        if (++inPiece == pieceLength)
        {
            // Summed over the channels (each weighs 1): lanes 0 + 1 for the input, 2 + 3 for the output.
            const Float4 upper = sum.upperPair();
            pieces.push_back ({ (double) sum.lane0() + (double) sum.lane1(), (double) upper.lane0() + (double) upper.lane1() });
            sum = Float4::splat (0.0f);
            inPiece = 0;
        }
    }
    state = h;
    energy = sum;
}

// `which` picks the signal: 0 for the input, 1 for the output.
double RenderLoudness::integrated (int which) const
{
    // Blocks start at each piece that has three more after it: 10 pieces make 7 blocks, and fewer
    // than 4 make none, which reads as silence.
    const int blocks = (int) pieces.size() - (piecesPerBlock - 1);
    if (blocks <= 0)
        return -std::numeric_limits<double>::infinity();
    std::vector<double> meanSquares ((size_t) blocks);
    for (int b = 0; b < blocks; ++b)
    {
        double sum = 0.0;
        for (int p = 0; p < piecesPerBlock; ++p)
            sum += pieces[(size_t) (b + p)][(size_t) which];
        // Pieces hold sums of squares, so the divisor is the block's sample count, 19200 at 48000
        // Hz.
        meanSquares[(size_t) b] = sum / (double) (piecesPerBlock * pieceLength);
    }

    const auto gatedMean = [&] (double threshold)
    {
        double sum = 0.0;
        int count = 0;
        for (const double z : meanSquares)
            if (lufsOf (z) > threshold)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const double aboveAbsolute = gatedMean (absoluteGateLufs);
    if (aboveAbsolute <= 0.0)
        return -std::numeric_limits<double>::infinity();
    // The second pass goes over the blocks again, with a threshold 10 LU below the first pass's
    // loudness: -20 LUFS there sets it at -30. The mean is taken of energies, not of decibels.
    return lufsOf (gatedMean (lufsOf (aboveAbsolute) + relativeGateLu));
}

PeakMeter::PeakMeter (int numChannels, double sampleRate, bool withTruePeak) : channels (numChannels)
{
    if (withTruePeak)
        truePeak.emplace (numChannels, sampleRate);
}

void PeakMeter::add (const juce::AudioBuffer<float>& audio, int frames)
{
    if (frames <= 0)
        return;
    for (int ch = 0; ch < channels; ++ch)
        samplePeak = std::max (samplePeak, audio.getMagnitude (ch, 0, frames));
    if (truePeak)
        truePeak->add (audio.getArrayOfReadPointers(), (size_t) frames);
}

double PeakMeter::samplePeakDb() const
{
    return toDb (samplePeak);
}

double PeakMeter::truePeakDb() const
{
    // The sample peak is a floor, so the true peak never reads lower than it. Without a true peak
    // meter the result is -inf, not the sample peak.
    return toDb (truePeak ? std::max (truePeak->peak(), (double) samplePeak) : 0.0);
}
