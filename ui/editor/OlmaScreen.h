#pragma once

#include "OlmaAirCurve.h"
#include "OlmaGuardPanel.h"
#include "OlmaLearnNote.h"
#include "OlmaOrb.h"
#include "session/Learner.h"
#include "ui/kit/ProgressButton.h"

class OlmaProcessor;
struct EngineReadout;

// The animated display: the AIR CURVE panel, the orb and the CLEAN GUARD panel on a dark (or, in
// the light theme, pale) rounded screen, and under the curve the LEARN button with its note. The
// editor's timer calls tick(), which hands the parts the readout and the settings they show (and
// Learn what the audio thread captured); each part repaints what of it changed.
//
// The screen itself is opaque: its kept picture holds the backdrop it stands on (its parent's
// paint at its border and corners), so that nothing behind it ever repaints with it.
class OlmaScreen : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    // Shows the settings of the processor and what `readout` publishes (the processor's engine's,
    // or one a test or a benchmark writes).
    OlmaScreen (OlmaProcessor&, const EngineReadout& readout);
    ~OlmaScreen() override;

    void tick();
    // Aims Learn at `target` (the session keeps it): from the next click, or from now if it listens.
    void aimLearnAt (const LearnTarget& target);
    // Learns from a recorded voice instead of what the host plays (LEARN's menu, or a file
    // dropped on the screen): read in the background, the ring showing how far, one undo step.
    void learnFromFile (const juce::File&);
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getPictureDrawings() const noexcept { return backdrop.getDrawings(); }

    OlmaAirCurve curve;
    OlmaGuardPanel guard;
    OlmaOrb orb;
    ziv::ProgressButton learnButton { "LEARN", "CANCEL" };
    OlmaLearnNote learnNote;
    Learner& learner;  // the session's

private:
    void showSettings();
    void showLearn();
    void pressLearn();
    void draw (ziv::Canvas&);

    OlmaProcessor& processor;
    const EngineReadout& readout;
    ziv::KeptPicture backdrop { ziv::KeptPicture::Coverage::opaque };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaScreen)
};
