#pragma once

#include "ui/kit/KeptPicture.h"

#include <array>
#include <vector>

// The orb: particles circling a ring, an arc meter of 64 segments lit up to the air gain around a
// disc, and in the middle the air gain as a number over a glow that brightens with it. The plate
// (the screen behind the orb, the disc and the ring) is one opaque kept picture; the number's glow
// is kept too, drawn alone at full strength, so that a tick copies it at the strength it shows
// instead of filling the gradient anew through the scale.
class OlmaOrb : public juce::Component
{
public:
    static constexpr int particleCount = 70;
    static constexpr int arcSegments = 64;
    static constexpr int particleSectors = 16;  // the ring's pieces that a tick repaints for the particles

    struct Particle
    {
        float angle, radius, size, speed;
    };

    OlmaOrb();

    // Sits the orb's centre at `centre` of its parent; its bounds reach as far as the particles.
    void placeAround (juce::Point<float> centre);

    // One tick's readout: eases the shown gain towards it (fast up, slower down), moves the
    // particles on, and repaints what moved.
    void push (float airGainDb);

    // What the caption under the number says: the air gain's unit; while Listen is on, that only what
    // the enhancement adds is heard, in the warning accent (a Listen left on by mistake must be hard
    // to miss); while bypassed, that the input is heard (Bypass wins over Listen).
    enum class Caption
    {
        air,
        listen,
        bypass
    };
    void setCaption (Caption);

    void paint (juce::Graphics&) override;

    // The number with its glow and caption, which repaint when what the number shows changes.
    juce::Rectangle<int> getReadoutArea() const;
    // Arc segments [from, to) with their glow.
    juce::Rectangle<int> getSegmentsArea (int from, int to) const;
    // How many segments a gain lights.
    static int litSegments (float airDb);

    // --- Read by the tests alone: what the orb shows and how it moves. ---
    Caption getCaption() const noexcept { return caption; }
    float getDisplayedAirDb() const noexcept { return displayedAirDb; }
    float getPhase() const noexcept { return phase; }
    const std::vector<Particle>& getParticles() const noexcept { return particles; }
    int getPictureDrawings() const noexcept { return plate.getDrawings(); }

private:
    // What the arc, the glow and the number show of a gain: two gains that show alike need no repaint.
    struct ShownReadout
    {
        int lit = 0, glow = 0;
        std::array<char, 16> text {};  // the number as drawn, without its sign

        bool sameNumber (const ShownReadout& o) const { return glow == o.glow && text == o.text; }
    };
    static ShownReadout shownReadout (float airDb);
    static float particleAngle (const Particle&, float atPhase);  // radians clockwise from the top
    juce::Rectangle<float> particleBounds (const Particle&, float atPhase) const;
    juce::Line<float> segmentLine (int index) const;  // from the scale's inner edge outwards
    juce::Rectangle<float> around (float radius) const;
    bool crossesRing (juce::Rectangle<float>) const;
    juce::Rectangle<float> numberBox() const;
    juce::Rectangle<float> captionBox() const;

    void drawPlate (juce::Graphics&, juce::Rectangle<int> area);
    void drawParticles (juce::Graphics&);
    void drawRing (juce::Graphics&);
    void drawArc (juce::Graphics&);
    void drawNumberGlow (juce::Graphics&);
    void drawReadout (juce::Graphics&);

    juce::Point<float> centre;
    float displayedAirDb = 0.0f;
    Caption caption = Caption::air;
    float phase = 0.0f;
    std::vector<Particle> particles;
    ziv::KeptPicture plate { ziv::KeptPicture::Coverage::opaque }, numberGlow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaOrb)
};
