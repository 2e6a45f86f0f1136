#include "OlmaScreen.h"

#include "ScreenPanel.h"
#include "processor/OlmaProcessor.h"
#include "parameters/Parameters.h"
#include "ui/design/Palette.h"

namespace
{
constexpr float corner = 12.0f;
const juce::Rectangle<int> curvePanel { 26, 110, 300, 150 };  // and the guard's, as far from the right edge
constexpr float orbBelowMiddle = 4.0f;
} // namespace

OlmaScreen::OlmaScreen (OlmaProcessor& p, const EngineReadout& r) : processor (p), readout (r)
{
    // In drawing order: the orb's particles pass over the panels' inner edges.
    addAndMakeVisible (curve);
    addAndMakeVisible (guard);
    addAndMakeVisible (orb);
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
    showSettings();
}

OlmaScreen::~OlmaScreen() = default;

void OlmaScreen::resized()
{
    const auto margin = screenPanel::margin;
    curve.setBounds (curvePanel.expanded (margin));
    guard.setBounds (curvePanel.withX (getWidth() - curvePanel.getRight()).expanded (margin));
    orb.placeAround ({ (float) getWidth() / 2.0f, (float) getHeight() / 2.0f + orbBelowMiddle });
}

void OlmaScreen::showSettings()
{
    const auto value = [this] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    curve.show (processor.getEngineSampleRate(), value (ParameterIDs::presence), value (ParameterIDs::air));
    guard.setCleanGuard (value (ParameterIDs::clean) > 0.5f);
    orb.setCaption (value (ParameterIDs::bypass) > 0.5f   ? OlmaOrb::Caption::bypass
                    : value (ParameterIDs::listen) > 0.5f ? OlmaOrb::Caption::listen
                                                          : OlmaOrb::Caption::air);
}

void OlmaScreen::tick()
{
    showSettings();
    guard.push (readout.levelDb.load(), readout.guardThresholdDb.load());
    orb.push (readout.airGainDb.load());
}

void OlmaScreen::paint (juce::Graphics& g)
{
    backdrop.paint (g, *this, ziv::PictureKey::look(), [this] (ziv::Canvas& c) { draw (c); });
}

void OlmaScreen::draw (ziv::Canvas& canvas)
{
    auto& g = canvas.g;
    const auto& p = ziv::palette();
    const float w = (float) getWidth(), h = (float) getHeight();

    // The backdrop the screen stands on, where the screen's own opaque fill leaves it showing: its
    // border and rounded corners.
    const int W = getWidth(), H = getHeight(), c = (int) corner + 1;
    for (const auto& r : { juce::Rectangle<int> (0, 0, W, 1), { 0, H - 1, W, 1 }, { 0, 0, 1, H }, { W - 1, 0, 1, H },
                           { 0, 0, c, c }, { W - c, 0, c, c }, { 0, H - c, c, c }, { W - c, H - c, c, c } })
        ziv::paintBehind (g, *this, r);

    // The fill, and in the dark theme a vignette: clear in the middle, darkest in the corners.
    const auto dark = juce::Colours::black.withAlpha ((juce::uint8) 140);
    canvas.fillGradient (getLocalBounds().toFloat(), corner,
                         juce::ColourGradient (p.screenBackground, w / 2.0f, h / 2.0f,
                                               ziv::lightTheme.load() ? p.screenBackground : p.screenBackground.overlaidWith (dark),
                                               0.0f, 0.0f, true));

    g.setColour (p.line);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);
}
