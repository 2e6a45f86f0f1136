/*
 * Cuts the mid signal into half-overlapping frames, reduces each spectrum to the powers of narrow
 * parts of the bands plus a total, and stores these until reset. Measuring is a separate pass that
 * leaves the stored frames as they are: it picks the active ones by their total, averages their
 * band powers, takes floors from all frames measured, and compares groups of bands. It can
 * therefore run between adds, over everything or a stretch. Samples short of a full frame wait in
 * pending and count in no measure.
 */
#include "VoiceBalance.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keeps the logarithm finite: zero power reads as about -200 dB.
constexpr float tiny = 1.0e-20f;

float toDb (double power)
{
    return (float) (10.0 * std::log10 (std::max (power, (double) tiny)));
}

// About 40 ms, a power of two: whole bands from 1 kHz up at every rate.
int frameLengthFor (double sampleRate)
{
    // At 48 kHz 0.04 s is 1920 samples, which gives 2048; rates up to 12.8 kHz stay at 512.
    int length = 512;
    while (length < 0.04 * sampleRate)
        length *= 2;
    return length;
}

// The value below which `fraction` of `values` lie (nearest rank).
float percentile (std::vector<float> values, double fraction)
{
    // The list is taken by value because nth_element reorders it, while the caller still needs its
    // frame order. For 21 values and 0.95 the rank is 19, the second largest.
    if (values.empty())
        return 0.0f;
    const auto rank = (size_t) std::clamp ((double) std::lround (fraction * (double) (values.size() - 1)), 0.0, (double) values.size() - 1);
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) rank, values.end());
    return values[rank];
}

// Averages powers, not decibels: bands at 0 and 10 dB give (1 + 10) / 2 = 5.5, or 7.4 dB. Bands
// not present are skipped, and `counted` tells a true mean from the 0 returned when none is left.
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

double VoiceBalance::partCentreHz (int band, int part) noexcept
{
    // Parts lie a ninth of an octave apart around the band's centre: about 926, 1000 and 1080 Hz
    // for the first band.
    return bandCentresHz[(size_t) band] * std::pow (2.0, (part - (partsPerBand - 1) / 2.0) / (3.0 * partsPerBand));
}

VoiceBalance::VoiceBalance (double sampleRate) : rate (sampleRate), spectrum (frameLengthFor (sampleRate))
{
    const int length = spectrum.frameLength();
    const double binHz = rate / length;
    for (int b = 0; b < bandCount; ++b)
        for (int part = 0; part < partsPerBand; ++part)
        {
            // A band's thirds tile it: edges a 1/18 octave either side of each third's centre.
            const double centre = partCentreHz (b, part), halfWidth = std::pow (2.0, 1.0 / (6.0 * partsPerBand));
            const auto p = (size_t) (b * partsPerBand + part);
            // Rounding both edges up gives half-open ranges, so neighbouring parts share no bin.
            // At 48 kHz (23.4 Hz bins) the part centred on 1000 Hz takes bins 42 to 44. The limit
            // is the number of power values, so a part wholly above Nyquist gets an empty range
            // and sums to 0.
            firstBin[p] = std::min ((int) std::ceil (centre / halfWidth / binHz), length / 2 + 1);
            endBin[p] = std::min ((int) std::ceil (centre * halfWidth / binHz), length / 2 + 1);
        }
    pending.reserve ((size_t) length);
}

void VoiceBalance::reset()
{
    pending.clear();
    frames.clear();
}

void VoiceBalance::addMid (const float* const* channels, int channelCount, int count, std::vector<float>& scratch)
{
    // A single channel is already the mid and goes straight on, leaving `scratch` untouched.
    if (channelCount < 2)
    {
        add (channels[0], count);
        return;
    }
    scratch.resize ((size_t) count);
    for (int i = 0; i < count; ++i)
        scratch[(size_t) i] = 0.5f * (channels[0][i] + channels[1][i]);
    add (scratch.data(), count);
}

void VoiceBalance::add (const float* mid, int count)
{
    const int length = spectrum.frameLength();
    for (int i = 0; i < count;)
    {
        // At least 1 on each turn, since pending is always left shorter than a frame; the loop
        // therefore always advances, and frame boundaries don't depend on block sizes.
        const int taken = std::min (count - i, length - (int) pending.size());
        pending.insert (pending.end(), mid + i, mid + i + taken);
        i += taken;
        if ((int) pending.size() < length)
            break;

        spectrum.compute (pending.data(), power);
        std::array<float, partCount + 1> frame {};
        double total = 0.0;
        for (float p : power)
            total += p;
        for (size_t p = 0; p < (size_t) partCount; ++p)
        {
            double sum = 0.0;
            for (int k = firstBin[p]; k < endBin[p]; ++k)
                sum += power[(size_t) k];
            frame[p] = (float) sum;
        }
        // The total covers the whole spectrum, not just the bands, and it alone decides later
        // whether the frame is active.
        frame[(size_t) partCount] = (float) total;
        frames.push_back (frame);
        // Half a frame on: the Hann windows overlap to an even weight.
        pending.erase (pending.begin(), pending.begin() + length / 2);
    }
}

VoiceBalance::Measure VoiceBalance::measure() const
{
    return measureOf (0, frames.size());
}

VoiceBalance::Measure VoiceBalance::measureBetween (int64_t from, int64_t to) const
{
    const int64_t hop = hopLength(), length = spectrum.frameLength();
    // The start rounds up to a frame, the end down. With frames of 2048, samples 1000 to 5000 give
    // frames 1 and 2: frame 1 starts at 1024, and frame 3 would end at 5120. The end is never
    // clamped below the start, so a range too short for a frame is empty.
    const auto first = (size_t) std::clamp<int64_t> ((from + hop - 1) / hop, 0, (int64_t) frames.size());
    const auto end = (size_t) std::clamp<int64_t> (to >= length ? (to - length) / hop + 1 : 0, (int64_t) first, (int64_t) frames.size());
    return measureOf (first, end);
}

VoiceBalance::Measure VoiceBalance::measureOf (size_t firstFrame, size_t endFrame) const
{
    // The frames measured, seen as a list of their own.
    struct Frames
    {
        const std::array<float, partCount + 1>* first;
        size_t count;
        size_t size() const noexcept { return count; }
        bool empty() const noexcept { return count == 0; }
        const std::array<float, partCount + 1>& operator[] (size_t i) const noexcept { return first[i]; }
        const std::array<float, partCount + 1>* begin() const noexcept { return first; }
        const std::array<float, partCount + 1>* end() const noexcept { return first + count; }
    };
    // Only a view into the stored frames, without a copy; indices from here on count from
    // firstFrame.
    const Frames frames { this->frames.data() + firstFrame, endFrame - firstFrame };
    Measure m;
    m.firstFrame = (int) firstFrame;
    m.frames = (int) frames.size();
    const double nyquist = rate / 2.0;
    // The band's upper edge, a sixth of an octave above its centre, must lie below Nyquist: at 32
    // kHz the 12.5 kHz band (edge 14.0 kHz) is present, the 16 kHz one is not.
    for (size_t b = 0; b < (size_t) bandCount; ++b)
        m.present[b] = bandCentresHz[b] * std::pow (2.0, 1.0 / 6.0) < nyquist;
    if (frames.empty())
        return m;

    std::vector<float> totals;
    totals.reserve (frames.size());
    for (const auto& f : frames)
        totals.push_back (toDb (f[(size_t) partCount]));
    // Never below -90 dB of full scale (RMS): digital silence is no voice however steady. A frame's
    // power over half its spectrum is about N² × 3/16 × its mean square (Parseval, through the
    // Hann window's mean square of 3/8).
    const double n = spectrum.frameLength();
    const float silence = toDb (n * n * 3.0 / 16.0 * std::pow (10.0, silenceBelowFullScaleDb / 10.0));
    // The higher of two thresholds. A percentile stands for the loudest level so that, in a long
    // recording, a lone click can't push the voice below the threshold. If all frames are under
    // the silence limit, none is active.
    const float activeAbove = std::max (percentile (totals, loudFramesPercentile) - activeWithinDb, silence);

    std::array<double, partCount> sums {};
    // Both lists hold one entry per measured frame, active or not, which with firstFrame is the
    // form LiftReach::summarise takes.
    m.active.assign (frames.size(), false);
    m.liftedPower.assign (frames.size(), 0.0f);
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t p = (size_t) presenceBands.front() * partsPerBand; p < (size_t) partCount; ++p)
            m.liftedPower[i] += frames[i][p];
    for (size_t i = 0; i < frames.size(); ++i)
        if (totals[i] >= activeAbove)
        {
            m.active[i] = true;
            ++m.activeFrames;
            for (size_t p = 0; p < (size_t) partCount; ++p)
                sums[p] += frames[i][p];
        }
    // Each frame counts for one hop, half its length, so that overlap isn't counted twice.
    m.activeSeconds = m.activeFrames * (spectrum.frameLength() / 2) / rate;

    std::vector<float> band (frames.size());
    const auto bandPower = [] (const auto& parts, size_t b)
    {
        double sum = 0.0;
        for (size_t part = 0; part < (size_t) partsPerBand; ++part)
            sum += parts[b * partsPerBand + part];
        return sum;
    };
    for (size_t b = 0; b < (size_t) bandCount; ++b)
    {
        for (size_t i = 0; i < frames.size(); ++i)
            band[i] = toDb (bandPower (frames[i], b));
        const double active = bandPower (sums, b);
        // Without active frames the divisor 1 avoids 0 / 0, and the level falls to the -200 dB
        // limit.
        m.levelDb[b] = toDb (active / std::max (1, m.activeFrames));
        // A band without power is split evenly, so its shares still add up to 1.
        for (size_t part = 0; part < (size_t) partsPerBand; ++part)
            m.partShare[b][part] = active > 0.0 ? (float) (sums[b * partsPerBand + part] / active) : 1.0f / partsPerBand;
        // Inactive frames count here too: pauses pull the floor down and so give a band with voice
        // its depth.
        m.floorDb[b] = percentile (band, floorPercentile);
        m.depthDb[b] = m.levelDb[b] - m.floorDb[b];
    }

    int referenceCount = 0, presenceCount = 0, airCount = 0;
    const double reference = meanPower (m.levelDb, referenceBands, m.present, referenceCount);
    const double presence = meanPower (m.levelDb, presenceBands, m.present, presenceCount);
    const double air = meanPower (m.levelDb, airBands, m.present, airCount);
    m.referenceDb = toDb (reference);
    // Subtracting decibels divides the powers, which cancels the recording's level and the
    // transform's scale.
    m.balanceDb = toDb (presence) - m.referenceDb;
    m.hasAir = airCount > 0;
    m.airBalanceDb = m.hasAir ? toDb (air) - m.referenceDb : 0.0f;
    return m;
}
