#pragma once

#include "PowerSpectrum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// What Learn measures of a voice: the third-octave band powers of its mid signal from 1 to 16 kHz,
// averaged over the frames where the voice sounds (within 35 dB of the loudest: the 95th
// percentile of frame energy), so that pauses and hiss do not count; each band's own floor (its
// 10th percentile over all frames), so that a band with voice in it can be told from one with
// only hiss or nothing; and from those the voice's balance:
//   balance     = the mean power of the 4, 5, 6.3 and 8 kHz bands over that of 1, 1.25, 1.6, 2 kHz;
//   air balance = the mean power of the 10, 12.5 and 16 kHz bands over the same reference, in dB.
// Relative measures only: the same voice 20 dB quieter measures the same. Allocates as it grows;
// not for the audio thread.
class VoiceBalance
{
public:
    static constexpr int bandCount = 13;
    static constexpr std::array<double, bandCount> bandCentresHz { 1000, 1250, 1600, 2000, 2500, 3150, 4000,
                                                                   5000, 6300, 8000, 10000, 12500, 16000 };
    static constexpr std::array<int, 4> referenceBands { 0, 1, 2, 3 };
    static constexpr std::array<int, 4> presenceBands { 6, 7, 8, 9 };
    static constexpr std::array<int, 3> airBands { 10, 11, 12 };

    // Each band is also measured in thirds (a ninth of an octave each), so that a lift that changes
    // across a band can be weighed by where in it the voice's power lies.
    static constexpr int partsPerBand = 3;
    static double partCentreHz (int band, int part) noexcept;

    static constexpr float activeWithinDb = 35.0f;
    static constexpr float silenceBelowFullScaleDb = -90.0f;
    static constexpr double loudFramesPercentile = 0.95, floorPercentile = 0.10;

    explicit VoiceBalance (double sampleRate);

    // Mid samples, in order.
    void add (const float* mid, int count);
    // One or two channels, mixed to their mid in `scratch` first.
    void addMid (const float* const* channels, int channelCount, int count, std::vector<float>& scratch);
    void reset();

    struct Measure
    {
        int frames = 0, activeFrames = 0;
        int firstFrame = 0;                        // of all the frames heard (a measure of a stretch of them)
        double activeSeconds = 0;                  // of voice heard (overlapping frames counted once)
        std::array<bool, bandCount> present {};    // the band lies below the recording's Nyquist frequency
        std::array<float, bandCount> levelDb {};   // mean power over the active frames (dB, relative)
        std::array<std::array<float, partsPerBand>, bandCount> partShare {};  // how the band's power splits across its thirds
        std::array<float, bandCount> floorDb {};   // the band's floor over all frames
        std::array<float, bandCount> depthDb {};   // level above floor: how much voice the band holds
        float referenceDb = 0;                     // the mean power of the 1-2 kHz bands
        float balanceDb = 0, airBalanceDb = 0;     // air balance over the air bands present; 0 when none is
        bool hasAir = false;                       // an air band is present at all
        std::vector<bool> active;                  // which frames the voice sounds in
        std::vector<float> liftedPower;            // each frame's power in the bands a lift reaches (4 to 16 kHz)

        // A band's level against the 1-2 kHz bands: the voice's balance, band by band.
        float relativeDb (int band) const noexcept { return levelDb[(std::size_t) band] - referenceDb; }
    };
    Measure measure() const;
    // Of the frames that lie wholly within samples [from, to) of all those added.
    Measure measureBetween (int64_t from, int64_t to) const;
    int hopLength() const noexcept { return spectrum.frameLength() / 2; }

    double sampleRate() const noexcept { return rate; }
    int frameLength() const noexcept { return spectrum.frameLength(); }

private:
    Measure measureOf (size_t firstFrame, size_t endFrame) const;

    double rate;
    PowerSpectrum spectrum;
    static constexpr int partCount = bandCount * partsPerBand;
    std::array<int, partCount> firstBin {}, endBin {};  // each part's FFT bins [first, end)
    std::vector<float> pending, power;
    std::vector<std::array<float, partCount + 1>> frames;  // each frame's part powers, then its total power
};
