#include "VoiceBalance.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1.0e-20f;

float toDb (double power)
{
    return (float) (10.0 * std::log10 (std::max (power, (double) tiny)));
}

// About 40 ms, a power of two: whole bands from 1 kHz up at every rate.
int frameLengthFor (double sampleRate)
{
    int length = 512;
    while (length < 0.04 * sampleRate)
        length *= 2;
    return length;
}

// The value below which `fraction` of `values` lie (nearest rank).
float percentile (std::vector<float> values, double fraction)
{
    if (values.empty())
        return 0.0f;
    const auto rank = (size_t) std::clamp ((double) std::lround (fraction * (double) (values.size() - 1)), 0.0, (double) values.size() - 1);
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) rank, values.end());
    return values[rank];
}

template <size_t n>
double meanPower (const std::array<float, VoiceBalance::bandCount>& levelDb, const std::array<int, n>& bands,
                  const std::array<bool, VoiceBalance::bandCount>& present, int& counted)
{
    double sum = 0.0;
    counted = 0;
    for (int b : bands)
        if (present[(size_t) b])
        {
            sum += std::pow (10.0, levelDb[(size_t) b] / 10.0);
            ++counted;
        }
    return counted > 0 ? sum / counted : 0.0;
}
} // namespace

VoiceBalance::VoiceBalance (double sampleRate) : rate (sampleRate), spectrum (frameLengthFor (sampleRate))
{
    const int length = spectrum.frameLength();
    const double binHz = rate / length;
    for (size_t b = 0; b < (size_t) bandCount; ++b)
    {
        const double low = bandCentresHz[b] * std::pow (2.0, -1.0 / 6.0), high = bandCentresHz[b] * std::pow (2.0, 1.0 / 6.0);
        firstBin[b] = std::min ((int) std::ceil (low / binHz), length / 2 + 1);
        endBin[b] = std::min ((int) std::ceil (high / binHz), length / 2 + 1);
    }
    pending.reserve ((size_t) length);
}

void VoiceBalance::reset()
{
    pending.clear();
    frames.clear();
}

void VoiceBalance::add (const float* mid, int count)
{
    const int length = spectrum.frameLength();
    for (int i = 0; i < count;)
    {
        const int taken = std::min (count - i, length - (int) pending.size());
        pending.insert (pending.end(), mid + i, mid + i + taken);
        i += taken;
        if ((int) pending.size() < length)
            break;

        spectrum.compute (pending.data(), power);
        std::array<float, bandCount + 1> frame {};
        double total = 0.0;
        for (float p : power)
            total += p;
        for (size_t b = 0; b < (size_t) bandCount; ++b)
        {
            double sum = 0.0;
            for (int k = firstBin[b]; k < endBin[b]; ++k)
                sum += power[(size_t) k];
            frame[b] = (float) sum;
        }
        frame[(size_t) bandCount] = (float) total;
        frames.push_back (frame);
        // Half a frame on: the Hann windows overlap to an even weight.
        pending.erase (pending.begin(), pending.begin() + length / 2);
    }
}

VoiceBalance::Measure VoiceBalance::measure() const
{
    Measure m;
    m.frames = (int) frames.size();
    const double nyquist = rate / 2.0;
    for (size_t b = 0; b < (size_t) bandCount; ++b)
        m.present[b] = bandCentresHz[b] * std::pow (2.0, 1.0 / 6.0) < nyquist;
    if (frames.empty())
        return m;

    std::vector<float> totals;
    totals.reserve (frames.size());
    for (const auto& f : frames)
        totals.push_back (toDb (f[(size_t) bandCount]));
    const float activeAbove = percentile (totals, loudFramesPercentile) - activeWithinDb;

    std::array<double, bandCount> sums {};
    for (size_t i = 0; i < frames.size(); ++i)
        if (totals[i] >= activeAbove)
        {
            ++m.activeFrames;
            for (size_t b = 0; b < (size_t) bandCount; ++b)
                sums[b] += frames[i][b];
        }
    m.activeSeconds = m.activeFrames * (spectrum.frameLength() / 2) / rate;

    std::vector<float> band (frames.size());
    for (size_t b = 0; b < (size_t) bandCount; ++b)
    {
        for (size_t i = 0; i < frames.size(); ++i)
            band[i] = toDb (frames[i][b]);
        m.levelDb[b] = toDb (sums[b] / std::max (1, m.activeFrames));
        m.floorDb[b] = percentile (band, floorPercentile);
        m.depthDb[b] = m.levelDb[b] - m.floorDb[b];
    }

    int referenceCount = 0, presenceCount = 0, airCount = 0;
    const double reference = meanPower (m.levelDb, referenceBands, m.present, referenceCount);
    const double presence = meanPower (m.levelDb, presenceBands, m.present, presenceCount);
    const double air = meanPower (m.levelDb, airBands, m.present, airCount);
    m.balanceDb = toDb (presence) - toDb (reference);
    m.hasAir = airCount > 0;
    m.airBalanceDb = m.hasAir ? toDb (air) - toDb (reference) : 0.0f;
    return m;
}
