#pragma once

#include "Svf.h"
#include "ui/kit/DeviceLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class OlmaProcessor;

// The animated display: the AIR CURVE panel (the response the knobs ask for), the orb with its
// particles, arc meter and air gain, and the CLEAN GUARD panel (input level against the hiss
// limit). Passive: the editor's timer calls tick(), which eases the readout and repaints.
//
// What stays still between ticks (the backdrop behind the screen, its background and vignette,
// the air curve panel, the guard panel's texts, the disc) is drawn once into a picture at the
// device's pixels and kept until the size, the scale, the theme or a parameter it shows changes;
// a tick repaints only the orb and the level trace, over that picture.
class OlmaScreen : public juce::Component
{
public:
    static constexpr int historyLength = 120;
    static constexpr int particleCount = 70;
    static constexpr int arcSegments = 64;
    static constexpr int particleSectors = 16;  // the ring's pieces when a tick repaints the particles

    struct Particle
    {
        float angle, radius, size, speed;
    };

    explicit OlmaScreen (OlmaProcessor&);
    ~OlmaScreen() override;

    void tick();
    void paint (juce::Graphics&) override;
    void resized() override;

    // Off: everything is drawn afresh on every paint, as the picture the kept layer must match.
    void setCachingEnabled (bool shouldCache);
    // How often the kept layer was drawn: once per size, scale, theme and shown parameter values.
    int getStaticLayerBuilds() const noexcept { return staticLayerBuilds; }

    // Where the moving parts lie: the particles' ring, the arc meter with the number, the number
    // with its glow and caption alone, and the guard panel's trace and hiss limit.
    juce::Rectangle<int> getOrbArea() const;
    juce::Rectangle<int> getReadoutArea() const;
    juce::Rectangle<int> getNumberArea() const;
    juce::Rectangle<int> getGuardArea() const;

    // What the last tick asked to repaint: the particles from where they were to where they are,
    // gathered in sectors round the ring, the arc's segments that lit up or went out, the number
    // when what it shows changed, the trace while it moves.
    juce::RectangleList<int> getLastTickArea() const;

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
    // Everything the kept layer depends on; a paint with another key draws the layer anew.
    struct LayerKey
    {
        ziv::DeviceLayer::Placement placement;
        bool light = false;
        juce::uint32 primary = 0, secondary = 0;
        float presence = -1, air = -1;
        bool clean = false;
        double sampleRate = 0;

        bool operator== (const LayerKey&) const;
        bool operator!= (const LayerKey& other) const { return ! operator== (other); }
    };

    LayerKey keyFor (juce::Graphics&) const;
    // Whether all of the clip lies within the last tick's pieces, each widened by `margin`.
    bool clipLiesWithinLastTick (juce::Graphics&, int margin) const;
    // The kept layer and the moving parts over it, where they meet `area`.
    void compose (juce::Graphics&, juce::Rectangle<int> area);
    void buildStaticLayer (const LayerKey&);

    // Into `layer` when given, with the vignette composited straight into its pixels.
    void drawBackground (juce::Graphics&, ziv::DeviceLayer* layer);
    void drawAirCurve (juce::Graphics&, juce::Rectangle<float> area);
    void drawGuardPanel (juce::Graphics&);       // panel, title and state word
    void drawGuardStatus (juce::Graphics&);      // the status line
    void drawGuardTrace (juce::Graphics&);       // hiss limit and level trace: moves every tick
    void drawOrbBelowDisc (juce::Graphics&, juce::Rectangle<int> area);  // particles, ring, arc meter: moves every tick
    void drawOrbRing (juce::Graphics&);
    void drawOrbDisc (juce::Graphics&);
    void drawOrbReadout (juce::Graphics&);       // inner glow, number and caption: moves every tick
    float parameterValue (const char* id) const;
    juce::Point<float> orbCentre() const;
    static float particleAngle (const Particle&, float atPhase);  // radians clockwise from the top
    juce::Rectangle<float> particleBounds (const Particle&, float atPhase) const;
    // What the arc, the glow and the number show of a gain: two gains that show alike need no repaint.
    struct ShownReadout
    {
        int lit = 0, glow = 0;
        std::array<char, 16> text {};  // the number as drawn, without its sign

        bool sameNumber (const ShownReadout& o) const { return glow == o.glow && text == o.text; }
    };
    static ShownReadout shownReadout (float airDb);
    static int litSegments (float airDb);
    juce::Rectangle<int> getSegmentsArea (int from, int to) const;  // arc segments [from, to)
    juce::Line<float> segmentLine (int index) const;  // from the scale's inner edge outwards
    void drawArc (juce::Graphics&, int lit, bool drawUnlit);
    void askToRepaint (juce::Rectangle<int>);

    OlmaProcessor& processor;
    float displayedAirDb = 0.0f;
    float phase = 0.0f;
    float hissLimitDb = -80.0f;
    std::vector<float> levelHistory;
    int historyWriteIndex = 0;
    std::vector<Particle> particles;

    bool cachingEnabled = true;
    ziv::DeviceLayer staticLayer;
    LayerKey staticKey;
    int staticLayerBuilds = 0;
    float lastPresence = -1, lastAir = -1, lastClean = -1;
    double lastSampleRate = 0;
    // A picture kept beside the layer, at device pixels: where it lies in the layer, and the
    // part of the screen it is copied over.
    struct KeptPicture
    {
        juce::Image image;
        juce::Point<int> origin;
        juce::Rectangle<int> area;
    };
    void drawKeptPicture (juce::Graphics&, const KeptPicture&, juce::Rectangle<int> area, float opacity = 1.0f) const;  // only over `area`
    void drawNumberGlow (juce::Graphics&, juce::Colour centre);
    KeptPicture litArc;  // the arc fully lit over what lies under it
    KeptPicture ring;    // the orb's ring alone, drawn over the particles
    KeptPicture numberGlow;  // the glow behind the number at full strength
    juce::Path trace, dashes, line, unlitSegments, wedge;  // kept, so painting reuses their storage
    std::array<juce::Rectangle<float>, particleCount> particleRects;  // where each particle is drawn, this paint
    std::array<juce::Rectangle<int>, arcSegments> segmentAreas;  // each arc segment with its glow, for this size
    // What the last tick asked to repaint: a fixed number of pieces, so a tick allocates nothing.
    std::array<juce::Rectangle<int>, particleSectors + 3> lastTickPieces;
    size_t lastTickPieceCount = 0;
    int steadyTicks = 0;  // ticks since the newest level last differed from the one before

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaScreen)
};
