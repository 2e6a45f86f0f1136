#pragma once

#include "ui/kit/KeptPicture.h"

#include <vector>

// The CLEAN GUARD panel: the input level of the last four seconds against the guard's hiss limit,
// with the switch's state in words. The panel, its title, state and status line are one kept
// picture; the trace, the hiss line and its label move over it.
class OlmaGuardPanel : public juce::Component
{
public:
    static constexpr int historyLength = 120;  // ticks: four seconds

    OlmaGuardPanel();

    // Shows the switch's state; repaints only when it changes.
    void setCleanGuard (bool on);
    // One tick's readout: the newest level joins the trace. Repaints the trace's area while the
    // trace or the hiss limit moves.
    void push (float levelDb, float hissLimitDb);

    void paint (juce::Graphics&) override;

    // The y, in this component, of a level: the quietest shown at the plot's bottom, the loudest at its top.
    float yForDb (float db) const;
    // All that the trace, the hiss line and its label can cover, wherever they are.
    juce::Rectangle<int> getMovingArea() const;

    // --- Read by the tests alone: what the trace holds. ---
    float getHissLimitDb() const noexcept { return hissLimitDb; }
    const std::vector<float>& getLevelHistory() const noexcept { return levelHistory; }
    int getHistoryWriteIndex() const noexcept { return historyWriteIndex; }
    int getPictureDrawings() const noexcept { return picture.getDrawings(); }

private:
    juce::Rectangle<float> getPanel() const;
    juce::Rectangle<float> labelBox (float limitY) const;
    void drawStill (juce::Graphics&);
    void drawMoving (juce::Graphics&);

    bool cleanGuard = true;
    float hissLimitDb = -80.0f;
    std::vector<float> levelHistory;
    int historyWriteIndex = 0;
    int steadyTicks = 0;  // ticks since the newest level last differed from the one before
    ziv::KeptPicture picture { ziv::KeptPicture::Coverage::opaque };
    juce::Path trace, line, dashes;  // kept, so that painting reuses their storage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaGuardPanel)
};
