#pragma once

#include "EnhancerEngine.h"
#include "ui/kit/KeptPicture.h"

// The AIR CURVE panel: the lift the presence and air knobs ask for, as the engine designs it, over
// a logarithmic axis from 20 Hz to 20 kHz. The panel with its grid and labels is a kept picture;
// the curve is drawn over it, and repaints when a setting it shows or the sample rate changes.
class OlmaAirCurve : public juce::Component
{
public:
    static constexpr int segments = 120;  // of the curve, evenly spaced on the axis

    OlmaAirCurve();

    // Shows the lift for these settings (percent); repaints only when they differ from those shown.
    void show (double sampleRate, float presencePercent, float airPercent);

    void paint (juce::Graphics&) override;

    // The curve's points as drawn, in this component's coordinates, and the frequency and level
    // that a point's x and y stand for.
    juce::Point<float> getCurvePoint (int index) const;
    double frequencyAtX (float x) const;
    float levelAtY (float y) const;

    int getPictureDrawings() const noexcept { return picture.getDrawings(); }

private:
    juce::Point<float> pointOn (const EnhancerEngine::RequestedLift&, int index) const;
    juce::Rectangle<float> getPanel() const;
    float getBaseline() const;
    float getPixelsPerDb() const;
    void drawPanel (juce::Graphics&);
    void drawCurve (juce::Graphics&);

    double sampleRate = 0.0;
    float presence = -1.0f, air = -1.0f;
    ziv::KeptPicture picture { ziv::KeptPicture::Coverage::opaque };
    juce::Path curve, fill, line, dashes;  // kept, so that drawing reuses their storage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaAirCurve)
};
