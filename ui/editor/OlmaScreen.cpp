/*
 * Lays out the curve, orb, guard panel and Learn controls, and feeds them. Each tick() hands the
 * parameter values and the engine's readout to the parts; showLearn() then advances the learner
 * and turns its state into button progress, note text and the measured voice on the curve. Clicks
 * and learned files act on the session's learner and end in the same showLearn(), so the display
 * follows without waiting for a tick. The screen's own picture is kept apart from all this and
 * drawn by draw().
 */
#include "OlmaScreen.h"

#include "ScreenPanel.h"
#include "common/Numbers.h"
#include "processor/OlmaProcessor.h"
#include "parameters/Parameters.h"
#include "ui/design/Palette.h"

namespace
{
constexpr float corner = 12.0f;
// Ends at y = 260, 12 pixels above the Learn row.
const juce::Rectangle<int> curvePanel { 26, 110, 300, 150 };  // and the guard's, as far from the right edge
const juce::Rectangle<int> learnArea { 26, 272, 300, 28 };     // under the curve: the button, then its note
constexpr int learnButtonWidth = 104, learnNoteGap = 10;
constexpr float orbBelowMiddle = 4.0f;
} // namespace

// The learner is taken from the argument `p`, not from the member `processor`: members are
// initialised in the order they are declared, and `learner` comes first.
OlmaScreen::OlmaScreen (OlmaProcessor& p, const EngineReadout& r)
    : learner (p.getSession().getLearner()), processor (p), readout (r)
{
    // In drawing order: the orb's particles pass over the panels' inner edges.
    addAndMakeVisible (curve);
    addAndMakeVisible (guard);
    addAndMakeVisible (orb);
    addAndMakeVisible (learnButton);
    addAndMakeVisible (learnNote);
    learnButton.setTitle ("Learn");
    learnButton.setExplanation ("Listens to about 10 s of the voice, then sets Presence, Air and Silk for it");
    learnButton.onClick = [this] { pressLearn(); };
    setInterceptsMouseClicks (false, true);  // the screen itself is a picture; its button takes clicks
    // A promise that paint() covers every pixel, rounded corners included; draw() keeps it by
    // painting the parent's backdrop there.
    setOpaque (true);
    // Gives the parts their settings before the first tick, so the first paint does not show
    // defaults.
    showSettings();
}

// Learn listens only while its editor is open: closing the editor cancels it, setting nothing.
OlmaScreen::~OlmaScreen()
{
    learner.cancel();
}

void OlmaScreen::resized()
{
    const auto margin = screenPanel::margin;
    curve.setBounds (curvePanel.expanded (margin));
    // Mirrors the curve's panel: on a screen 900 wide the guard's body starts at 900 - 326 = 574
    // and ends 26 pixels from the right edge. Both components are a margin larger than their
    // bodies.
    guard.setBounds (curvePanel.withX (getWidth() - curvePanel.getRight()).expanded (margin));
    orb.placeAround ({ (float) getWidth() / 2.0f, (float) getHeight() / 2.0f + orbBelowMiddle });
    learnButton.setBounds (learnArea.withWidth (learnButtonWidth));
    learnNote.setBounds (learnArea.withTrimmedLeft (learnButtonWidth + learnNoteGap));
}

void OlmaScreen::showSettings()
{
    // The lookup gives a null pointer for an unknown id, and it is dereferenced at once, so each
    // id used here must be a registered parameter. Switches arrive as floats, hence the
    // comparisons with 0.5.
    const auto value = [this] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    curve.show (processor.getEngineSampleRate(), value (parameterIds::presence), value (parameterIds::air));
    guard.setCleanGuard (value (parameterIds::clean) > 0.5f);
    orb.setCaption (value (parameterIds::bypass) > 0.5f   ? OlmaOrb::Caption::bypass
                    : value (parameterIds::listen) > 0.5f ? OlmaOrb::Caption::listen
                                                          : OlmaOrb::Caption::air);
}

void OlmaScreen::tick()
{
    showSettings();
    // Separate loads, not one snapshot: the level and the threshold may stem from different
    // updates of the readout.
    guard.push (readout.levelDb.load(), readout.guardThresholdDb.load());
    orb.push (readout.airGainDb.load());
    showLearn();
}

void OlmaScreen::pressLearn()
{
    if (learner.isListening())
    {
        learner.cancel();
        // Stays visible through the following ticks, because the idle branch of showLearn() writes
        // the note only when a run has finished.
        learnNote.setText ("Cancelled: nothing set");
    }
    else
    {
        learner.start (processor.getEngineSampleRate());
    }
    showLearn();
}

void OlmaScreen::aimLearnAt (const LearnTarget& target)
{
    learner.aimAt (target);
    if (learner.isListening())
        showLearn();
}

void OlmaScreen::learnFromFile (const juce::File& file)
{
    if (! learner.startFromFile (file))
        learnNote.setText (learner.getProblem());
    showLearn();
}

bool OlmaScreen::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && FileLearning::takesName (juce::File (files[0]));
}

void OlmaScreen::filesDropped (const juce::StringArray& files, int, int)
{
    // Asked again at the drop, so that several files, or a name Learn does not take, start
    // nothing.
    if (isInterestedInFileDrag (files))
        learnFromFile (juce::File (files[0]));
}

// Runs on every tick and after user actions. The learner is updated first, so that the questions
// below see its new state; `finished` lets a result or a problem be written once, after which idle
// ticks leave the note alone.
void OlmaScreen::showLearn()
{
    const bool finished = learner.update (processor.getEngineSampleRate());
    // Asked before isListening(), so a file being read gets its own wording whatever the other
    // would answer.
    if (learner.isLearningFromFile())
    {
        learnButton.setProgress (learner.getProgress(), "reading");
        learnNote.setText ("Learning from " + learner.getFileName() + ": " + juce::String (juce::roundToInt (100.0f * learner.getProgress()))
                           + " % read");
    }
    else if (learner.isListening())
    {
        learnButton.setProgress (learner.getProgress(), "listening");
        // The progress is a fraction: with 10 seconds to hear, 0.34 shows as "3 of 10 s of voice".
        const auto heard = juce::roundToInt (learner.getProgress() * Learner::voiceSecondsToHear);
        // Silence says why nothing is heard, as long as it lasts: the standalone program starts
        // with its input muted against feedback; a host may be stopped.
        const bool standalone = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
        if (learner.hearsNothingAtAll())
            learnNote.setText (standalone ? "No audio comes in: choose an audio device in Options..."
                                          : "No audio comes in: play the voice in the host");
        else if (learner.hearsOnlySilence())
            learnNote.setText (standalone ? "The input is muted or silent: unmute it in Settings..."
                                          : "Hearing only silence: play the voice in the host");
        else
            learnNote.setText ("Listening: " + juce::String (heard) + " of " + juce::String (juce::roundToInt (Learner::voiceSecondsToHear))
                               + " s of voice");
    }
    else
    {
        // No value takes the progress off the button once nothing is running.
        learnButton.setProgress (std::nullopt);
        if (finished && learner.getProblem().isNotEmpty())
        {
            learnNote.setText (learner.getProblem());
        }
        else if (finished && learner.getResult().has_value())
        {
            const auto& result = *learner.getResult();
            juce::String text (result.outcomeText());
            text = text.substring (0, 1).toUpperCase() + text.substring (1);
            if (result.outcome == LearnProposal::Outcome::tooDark)
                text << " (" << numbers::fixed (result.shortOfTargetDb, 1) << " dB below)";
            learnNote.setText (text);
        }
    }

    const auto& m = learner.getMeasure();
    // Without an active frame there is no voice to draw, so the curve drops the one it had. This
    // part runs in every state: a finished measurement stays on the curve for as long as the
    // learner keeps it.
    if (! m || m->activeFrames == 0)
    {
        curve.showVoice (std::nullopt);
        return;
    }
    OlmaAirCurve::Voice voice;
    for (int b = 0; b < VoiceBalance::bandCount; ++b)
    {
        voice.levelDb[(size_t) b] = m->relativeDb (b);
        voice.present[(size_t) b] = m->present[(size_t) b];
    }
    voice.target = learner.getTarget();
    curve.showVoice (voice);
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
    // Four edges one pixel wide and four corner squares of 13 pixels, the radius plus one for the
    // antialiased curve. They go down before the fill, whose soft edge blends with them.
    for (const auto& r : { juce::Rectangle<int> (0, 0, W, 1), { 0, H - 1, W, 1 }, { 0, 0, 1, H }, { W - 1, 0, 1, H },
                           { 0, 0, c, c }, { W - c, 0, c, c }, { 0, H - c, c, c }, { W - c, H - c, c, c } })
        ziv::paintBehind (g, *this, r);

    // The fill, and in the dark theme a vignette: clear in the middle, darkest in the corners.
    const auto dark = juce::Colours::black.withAlpha ((juce::uint8) 140);
    // The gradient is radial, from the middle to the point (0, 0), so its radius is half the
    // diagonal: about 492 on a screen of 900 by 400. The light theme gives both ends the same
    // colour, a flat fill.
    canvas.fillGradient (getLocalBounds().toFloat(), corner,
                         juce::ColourGradient (p.screenBackground, w / 2.0f, h / 2.0f,
                                               ziv::lightTheme.load() ? p.screenBackground : p.screenBackground.overlaidWith (dark),
                                               0.0f, 0.0f, true));

    g.setColour (p.line);
    // Inset by half a pixel so that the one-pixel hairline falls on whole pixels; the limits keep
    // the size from going negative while the screen has none.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), corner, 1.0f);
}
