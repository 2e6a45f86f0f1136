#pragma once

#include "engine/EnhancerEngine.h"
#include "engine/LearnProposal.h"
#include "ui/kit/KeptPicture.h"

// The AIR CURVE panel: the lift the presence and air knobs ask for, as the engine designs it, over
// a logarithmic axis from 20 Hz to 20 kHz. The panel with its grid and labels is a kept picture;
// the curve is drawn over it, and repaints when a setting it shows or the sample rate changes.
// Behind the curve, once Learn has heard a voice: the voice's third-octave balance (each band
// relative to its 1-2 kHz bands) and the target Learn brings it to, on the curve's own dB scale
// with the 1-2 kHz level at the top, so the gap between them is the lift the voice needs.
class OlmaAirCurve : public juce::Component
{
public:
    static constexpr int segments = 120;  // of the curve, evenly spaced on the axis

    OlmaAirCurve();

    // Shows the lift for these settings (percent); repaints only when they differ from those shown.
    void show (double sampleRate, float presencePercent, float airPercent);

    // The voice Learn measured and its target; none hides the trace.
    struct Voice
    {
        std::array<float, VoiceBalance::bandCount> levelDb {};  // relative to the 1-2 kHz bands
        std::array<bool, VoiceBalance::bandCount> present {};
        LearnTarget target;
        bool operator== (const Voice& o) const
        {
            return levelDb == o.levelDb && present == o.present && target.balanceDb == o.target.balanceDb
                && target.airBalanceDb == o.target.airBalanceDb;
        }
    };
    void showVoice (const std::optional<Voice>&);
    // Where the trace puts a band's level and the target's, in this component's coordinates.
    juce::Point<float> voicePoint (int band) const;
    juce::Point<float> targetPoint (int band) const;

    void paint (juce::Graphics&) override;

    // The frequency that a point's x stands for.
    double frequencyAtX (float x) const;

    // --- Read by the tests alone: what is drawn, held to the design. ---
    const std::optional<Voice>& getVoice() const noexcept { return voice; }
    // The curve's points as drawn, in this component's coordinates, and the level a point's y stands for.
    juce::Point<float> getCurvePoint (int index) const;
    float levelAtY (float y) const;
    int getPictureDrawings() const noexcept { return picture.getDrawings(); }

private:
    juce::Point<float> pointOn (const EnhancerEngine::RequestedLift&, int index) const;
    juce::Rectangle<float> getPanel() const;
    float getBaseline() const;
    float getPixelsPerDb() const;
    void drawPanel (juce::Graphics&);
    void drawCurve (juce::Graphics&);
    void drawVoice (juce::Graphics&);
    float xForHz (double hz) const;
    float yForBalance (float db) const;

    double sampleRate = 0.0;
    float presence = -1.0f, air = -1.0f;
    std::optional<Voice> voice;
    ziv::KeptPicture picture { ziv::KeptPicture::Coverage::opaque };
    juce::Path curve, fill, line, dashes, voiceLine;  // kept, so that drawing reuses their storage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaAirCurve)
};
