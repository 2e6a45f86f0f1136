#pragma once

#include "Svf.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class OlmaProcessor;

// The animated display: the AIR CURVE panel (the response the knobs ask for), the orb with its
// particles, arc meter and air gain, and the CLEAN GUARD panel (input level against the hiss
// limit). Passive: the editor's timer calls tick(), which eases the readout and repaints.
class OlmaScreen : public juce::Component
{
public:
    static constexpr int historyLength = 120;
    static constexpr int particleCount = 70;

    struct Particle
    {
        float angle, radius, size, speed;
    };

    explicit OlmaScreen (OlmaProcessor&);
    ~OlmaScreen() override;

    void tick();
    void paint (juce::Graphics&) override;

    float getDisplayedAirDb() const noexcept { return displayedAirDb; }
    float getHissLimitDb() const noexcept    { return hissLimitDb; }
    float getPhase() const noexcept          { return phase; }
    const std::vector<float>& getLevelHistory() const noexcept { return levelHistory; }
    int getHistoryWriteIndex() const noexcept { return historyWriteIndex; }
    const std::vector<Particle>& getParticles() const noexcept { return particles; }

    // The design-pixel y of a level in the guard panel: −80 dBFS and below at 230, −10 and above at 144.
    static float yForDb (float db);

    // The response the presence and air knobs ask for: the engine's own bell and shelf designs.
    struct AirResponse
    {
        AirResponse (double sampleRate, float presencePercent, float airPercent);

        // The combined level in dB at `frequency`.
        float levelDb (double frequency) const;

        double sampleRate;
        SvfCoefficients bell, shelf;
    };

private:
    void drawAirCurve (juce::Graphics&, juce::Rectangle<float> area);
    void drawGuardPanel (juce::Graphics&);
    void drawOrb (juce::Graphics&, juce::Point<float> centre);
    float parameterValue (const char* id) const;

    OlmaProcessor& processor;
    float displayedAirDb = 0.0f;
    float phase = 0.0f;
    float hissLimitDb = -80.0f;
    std::vector<float> levelHistory;
    int historyWriteIndex = 0;
    std::vector<Particle> particles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaScreen)
};
