#pragma once

#include "engine/EngineSettings.h"
#include "engine/FilterDesign.h"

// The enhancer written out plainly, one scalar formula after another, sample by sample.
// The optimised engine must match it to float rounding.
struct ReferenceEngine
{
    EngineSettings settings;

    void prepare (double sampleRate, int numChannels);
    void process (float* const* channels, int channelCount, int numSamples);

    double fs = 48000;
    float fsf = 48000;
    int numChannels = 2;
    int controlCounter = 0;

    float coefficientGlide = 0, fastAttack = 0, fastRelease = 0, slowAttack = 0, slowRelease = 0,
          envelopeAttack = 0, envelopeRelease = 0, outputGlide = 0;

    SvfCoefficients detector;
    SvfState detectorState;
    float fastEnergy = 0, slowEnergy = 0, envelope = 0;
    float floorRing[8] {};
    int ringIndex = 0;
    float runningMinimum = 0, ringTimer = 0, floorDb = -90;
    float guardAmount = 1, harshness = 0;
    float currentLevelDb = -100, airBoostDb = 0, presenceBoostDb = 0;

    SvfCoefficients bellTarget, midShelfTarget, sideShelfTarget;
    SvfCoefficients bell, midShelf, sideShelf;
    SvfState midBell, sideBell, midShelfState, sideShelfState;
    float wetAmount = 1, trimGain = 1;
    bool firstBlockSincePrepare = true;

    // Published after each block.
    float publishedAir = 0, publishedLevel = -100, publishedGuard = -80;

private:
    void controlStep (float* const* channels, int channelCount, int j, int n);
};
