/*
 * Joins the editor's controls to the session and lays them out on a fixed design-size canvas.
 * Clicks go to the session first, and the header is then refreshed from it, so the session stays
 * the one source of the preset name and the shown slot. A regular tick reads the same state again,
 * which picks up changes made from outside the editor. Menus and the file chooser finish later
 * than the call that opens them, so their actions check that this component still exists.
 */
#include "OlmaContent.h"

#include "parameters/Parameters.h"
#include "common/ProductInfo.h"
#include "processor/OlmaProcessor.h"
#include "ui/design/Palette.h"
#include "ui/kit/Panel.h"
#include "ui/kit/PresetMenu.h"
#include "ui/design/SharedGfx.h"
#include "ui/design/TrackedText.h"

namespace
{
// These only need to be distinct and non-zero, since a popup menu reports 0 when nothing was
// picked. They do not give the menu's order, and the work is done by the items' actions, not by
// these numbers.
constexpr int visitWebsiteItem = 5, undoItem = 1, redoItem = 2, learnSpeechItem = 3, learnBrightItem = 4, learnFileItem = 6;

// An address no maker owns: none, or one under the names reserved for examples and tests (RFC 2606).
bool isPlaceholderAddress (const juce::String& url)
{
    // Lower case lets the comparisons below match however the address was typed.
    const auto host = juce::URL (url).getDomain().toLowerCase();
    if (host.isEmpty())
        return true;
    for (const auto* reserved : { "example.com", "example.net", "example.org" })
        if (host == reserved || host.endsWith (juce::String (".") + reserved))
            return true;
    for (const auto* reserved : { ".example", ".invalid", ".test", ".localhost" })
        if (host.endsWith (reserved))
            return true;
    return host == "localhost";
}

juce::String percentText (float value) { return formatPercent (value); }
juce::String decibelText (float value) { return formatDecibels (value); }
} // namespace

// Binds the knobs and switches to their parameters, then wires the header's buttons to the
// session. Size comes last because setting it runs resized(), which places the children.
OlmaContent::OlmaContent (OlmaProcessor& p, const EngineReadout& readout, std::function<void()> onThemeChanged)
    : processor (p),
      session (p.getSession()),
      header (product::name, "VOCAL AIR ENHANCER"),
      screen (p, readout),
      presenceKnob (p.parameters, parameterIds::presence, "PRESENCE", 110, percentText, false),
      airKnob (p.parameters, parameterIds::air, "AIR", 110, percentText, false),
      silkKnob (p.parameters, parameterIds::silk, "SILK", 110, percentText, false),
      trimKnob (p.parameters, parameterIds::trim, "TRIM", 80, decibelText, true),
      mixKnob (p.parameters, parameterIds::mix, "MIX", 80, percentText, false),
      cleanToggle (p.parameters, parameterIds::clean, "CLEAN"),
      stereoToggle (p.parameters, parameterIds::stereo, "STEREO AIR"),
      bypassToggle (p.parameters, parameterIds::bypass, "BYPASS"),
      matchToggle (p.parameters, parameterIds::match, "LEVEL MATCH"),
      listenToggle (p.parameters, parameterIds::listen, "LISTEN")
{
    // In the layout's order, which is also the keyboard's.
    int order = 0;
    // Numbering starts at 1 because 0 means that no explicit focus order is set. A control added
    // to the layout belongs in this list too, at its place in the keyboard's order.
    for (auto* child : std::initializer_list<juce::Component*> { &header, &screen, &presenceKnob, &airKnob, &silkKnob, &trimKnob,
                                                                 &mixKnob, &cleanToggle, &stereoToggle, &bypassToggle, &matchToggle,
                                                                 &listenToggle })
    {
        addAndMakeVisible (child);
        child->setExplicitFocusOrder (++order);
    }

    header.themeToggle.onChange = std::move (onThemeChanged);
    refreshPresetName();

    header.presetBox.onClick = [this] { ziv::showPresetMenu (session.getPresets(), &header.presetBox, [this] { refreshPresetName(); }); };
    header.prevButton.onClick = [this]
    {
        // Stepping alone does not touch the header, so the name is refreshed at once instead of at
        // the next tick.
        session.getPresets().stepPreset (-1);
        refreshPresetName();
    };
    header.nextButton.onClick = [this]
    {
        session.getPresets().stepPreset (+1);
        refreshPresetName();
    };
    header.gearButton.onClick = [this] { showGearMenu(); };
    header.abSwitch.setTitle ("A/B");
    header.abSwitch.setHint (juce::KeyPress ('b', juce::ModifierKeys::commandModifier, 0).getTextDescriptionWithIcons() + " flips");
    header.abSwitch.onPress = [this] { flipSlots(); };
    header.copyButton.onClick = [this] { copySlot(); };
    listenToggle.setWarnsWhenOn (true);
    // The copy button still has no title here, which makes this first call fill in the switch and
    // the title even if the switch already shows the right slot.
    showSlots();
    explainControls();

    setSize (1100, 700);
}

OlmaContent::~OlmaContent() = default;

// The frequencies and decibels in these texts are plain words, not read from the engine, so a
// change to the sound's design has to be repeated here.
void OlmaContent::explainControls()
{
    presenceKnob.setExplanation ("Lifts the voice's presence: a bell at 4.2 kHz, up to +6 dB");
    airKnob.setExplanation ("Lifts the air: a high shelf at 9 kHz, up to +12 dB");
    silkKnob.setExplanation ("Pulls the lift back while the top end turns harsh");
    trimKnob.setExplanation ("Output level; not stored in presets");
    mixKnob.setExplanation ("How much of the enhanced sound is heard");
    cleanToggle.setExplanation ("Withholds the lift in pauses, so hiss is not brightened");
    stereoToggle.setExplanation ("Gives the sides a stronger, slightly lower air shelf");
    bypassToggle.setExplanation ("Plays the untouched input");
    matchToggle.setExplanation ("Bypass plays the input as loud as the processed sound (the host's bypass too)");
    listenToggle.setExplanation ("Plays only what the enhancement adds");
    header.abSwitch.setExplanation ("Two settings to compare; each keeps its own preset");
    header.copyButton.setExplanation ("Makes the other setting a copy of this one");
    // What the gear holds: the edit history (and the maker's site when the build has it).
    header.gearButton.setTitle ("Undo, redo and Learn");
    header.gearButton.setExplanation ("Every change, one step at a time; what LEARN aims at");
}

// Runs on every tick as well as after a click, so it only reads the preset manager and passes on
// the name and the modified mark.
void OlmaContent::refreshPresetName()
{
    const auto& presets = session.getPresets();
    header.presetBox.setName (presets.getCurrentPresetName());
    header.presetBox.setModified (presets.isModified());
}

void OlmaContent::showSlots()
{
    // The switch counts positions from 0, so slot A is 0 and slot B is 1.
    const int shown = session.getShownSlot() == AbSlots::Slot::b ? 1 : 0;
    if (shown == header.abSwitch.getShown() && header.copyButton.getTitle().isNotEmpty())
        return;  // the tick's usual case: nothing to build
    header.abSwitch.setShown (shown);
    header.copyButton.setTitle (shown == 1 ? "Copy B to A" : "Copy A to B");
}

// The session must flip first, since both refreshes read the slot and preset that it then holds.
void OlmaContent::flipSlots()
{
    session.flipSlots();
    showSlots();
    refreshPresetName();
}

// The shown slot stays as it is, so the header needs no refresh.
void OlmaContent::copySlot()
{
    session.copyShownSlotToOther();
}

// Brings the display in line with the session and the parameters; it changes no setting itself, so
// it can run at any rate.
void OlmaContent::tick()
{
    // The host may automate, change the program, restore a project or undo at any time.
    for (auto* knob : { &presenceKnob, &airKnob, &silkKnob, &trimKnob, &mixKnob })
        knob->followParameter();
    refreshPresetName();
    showSlots();  // a restore or an undo may show the other slot
    screen.tick();
}

// Refreshes the preset name at once; the knobs and the A/B switch follow at the next tick.
void OlmaContent::undo()
{
    session.getHistory().undo();
    refreshPresetName();
}

void OlmaContent::redo()
{
    session.getHistory().redo();
    refreshPresetName();
}

// Positions are design pixels, and only the header follows the width. The screen and the controls
// must stay inside the two frames that drawBackdrop() paints, so move both together.
void OlmaContent::resized()
{
    header.setBounds (0, 0, getWidth(), 92);
    screen.setBounds (32, 120, 1036, 316);
    presenceKnob.setBounds (79, 484, 110, 150);
    airKnob.setBounds (274, 484, 110, 150);
    silkKnob.setBounds (470, 484, 110, 150);
    trimKnob.setBounds (699, 502, 80, 120);
    mixKnob.setBounds (819, 502, 80, 120);
    // The switches in one column: the sound's two, then the three for judging it.
    int y = 487;
    // Steps of 28 leave 6 pixels between switches 22 high: they start at 487, 515, 543, 571 and
    // 599, and the last ends at 621.
    for (auto* toggle : { &cleanToggle, &stereoToggle, &bypassToggle, &matchToggle, &listenToggle })
    {
        toggle->setBounds (930, y, 140, 22);
        y += 28;
    }
}

void OlmaContent::paint (juce::Graphics& g)
{
    // The look key makes the kept picture depend on the theme and accents, so drawBackdrop() runs
    // only when the picture is out of date.
    backdrop.paint (g, *this, ziv::PictureKey::look(), [this] (ziv::Canvas& c) { drawBackdrop (c); });
}

void OlmaContent::drawBackdrop (ziv::Canvas& canvas)
{
    auto& g = canvas.g;
    const auto& p = ziv::palette();
    const auto& a = ziv::accents();
    const bool light = ziv::lightTheme.load();
    const float w = (float) getWidth(), h = (float) getHeight();

    // The screen's frame reaches 11 pixels beyond the screen on each side: 32 - 11 = 21 across,
    // 120 - 11 = 109 down, and 1036 + 22 = 1058 wide.
    const juce::Rectangle<float> screenFrame { 21.0f, 109.0f, 1058.0f, 338.0f }, controlsPanel { 21.0f, 465.0f, 1058.0f, 182.0f };
    constexpr float panelCorner = 14.0f;
    // The background with two soft glows: the primary accent from the top left (over the plain
    // background, one opaque gradient), the secondary from the bottom right. The panels' opaque
    // bodies hide what lies under them.
    const auto fill = [&] (const juce::ColourGradient& gradient)
    {
        // Naming the panels' interiors tells the canvas which parts will be covered anyway, so
        // this holds only while both panels are drawn afterwards with the same frames and corner.
        canvas.fillGradient (getLocalBounds().toFloat(), 0.0f, gradient,
                             { ziv::panelInterior (screenFrame, panelCorner), ziv::panelInterior (controlsPanel, panelCorner) });
    };
    const auto primary = a.primary.withAlpha ((juce::uint8) (light ? 41 : 33)), secondary = a.secondary.withAlpha ((juce::uint8) 41);
    // Mixing the accent into the background colour beforehand keeps this gradient opaque, so it
    // must come first: drawn second, it would cover the other glow. At a width of 1100 its centre
    // is at x = 132, and it fades to the plain background about 710 pixels away.
    fill (juce::ColourGradient (p.background.overlaidWith (primary), { 0.12f * w, 0.0f }, p.background, { 0.12f * w + 700.0f, 120.0f }, true));
    // This one fades to full transparency, so the first glow shows through it.
    fill (juce::ColourGradient (secondary, { 0.92f * w, h }, secondary.withAlpha ((juce::uint8) 0), { 0.92f * w + 800.0f, h - 120.0f }, true));

    ziv::drawPanel (canvas, screenFrame, panelCorner);
    ziv::drawPanel (canvas, controlsPanel, panelCorner);

    g.setColour (p.line);
    // The upright line parts the three large knobs, which end at x = 580, from the output knobs,
    // which start at 699.
    g.fillRect (660, 484, 1, 146);
    g.fillRect (0.0f, 664.0f, w, 1.0f);

    g.setColour (p.textSecondary);
    // A width under 52 would make the footer's width negative, so it stops at 0.
    const juce::Rectangle<float> footer (26.0f, 664.0f, juce::jmax (w - 52.0f, 0.0f), 36.0f);
    const auto font = ziv::makeFont (10.5f, 0);
    ziv::drawTrackedText (g, juce::String (product::name) + "   v" + product::version, footer, font, 3.5f, juce::Justification::centredLeft);
    ziv::drawTrackedText (g, "BREATHE LIGHT INTO YOUR VOCALS.", footer, font, 3.5f, juce::Justification::centredRight);
}

// Builds the menu without showing it. Labels, enabled states and ticks are taken from the session
// at this moment, so a menu has to be built anew for each opening.
juce::PopupMenu OlmaContent::buildGearMenu (const juce::String& websiteUrl)
{
    const auto& history = session.getHistory();
    // The menu is shown asynchronously and may outlast the editor; this pointer turns null when
    // the component is deleted, and the actions then do nothing.
    juce::Component::SafePointer<OlmaContent> self (this);
    const auto historyItem = [self] (int id, const juce::String& verb, const juce::String& step, bool enabled, const juce::KeyPress& key, bool isUndo)
    {
        // With a step to name, the label is the verb, a space and the step; with none, it is the
        // bare verb.
        juce::PopupMenu::Item item (step.isNotEmpty() ? verb + " " + step : verb);
        item.itemID = id;
        item.isEnabled = enabled;
        item.shortcutKeyDescription = key.getTextDescriptionWithIcons();
        item.action = [self, isUndo]
        {
            if (self != nullptr)
                isUndo ? self->undo() : self->redo();
        };
        return item;
    };

    juce::PopupMenu menu;
    menu.setLookAndFeel (&header.gearButton.getLookAndFeel());  // the editor's look, and its design size
    menu.addItem (historyItem (undoItem, "Undo", history.getUndoDescription(), history.canUndo(),
                               juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0), true));
    menu.addItem (historyItem (redoItem, "Redo", history.getRedoDescription(), history.canRedo(),
                               juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0), false));

    // What LEARN aims at: natural speech, or a brighter, present voice.
    menu.addSeparator();
    const auto targetItem = [self, aimed = session.getLearner().getAim()] (int id, const juce::String& text, const LearnTarget& target)
    {
        juce::PopupMenu::Item item ("Learn toward " + text);
        item.itemID = id;
        // The tick comes from comparing whole targets, so an aim that equals neither choice leaves
        // both unticked.
        item.isTicked = aimed == target;
        item.action = [self, target]
        {
            if (self != nullptr)
                self->screen.aimLearnAt (target);
        };
        return item;
    };
    menu.addItem (targetItem (learnSpeechItem, "natural speech", LearnTarget::speech()));
    menu.addItem (targetItem (learnBrightItem, "a bright, present voice", LearnTarget::bright()));
    juce::PopupMenu::Item fromFile ("Learn from a file...");
    fromFile.itemID = learnFileItem;
    fromFile.action = [self]
    {
        if (self != nullptr)
            self->chooseLearnFile();
    };
    menu.addItem (fromFile);
    // A placeholder address drops the separator along with the item, so the menu does not end in a
    // stray line.
    if (! isPlaceholderAddress (websiteUrl))
    {
        menu.addSeparator();
        const juce::URL site (websiteUrl);
        juce::PopupMenu::Item visit (juce::String ("Visit ") + product::makerName);
        visit.itemID = visitWebsiteItem;
        // The action keeps its own copy of the address and needs nothing from this component, so
        // it has no pointer to check.
        visit.action = [site] { site.launchInDefaultBrowser(); };
        menu.addItem (visit);
    }
    return menu;
}

void OlmaContent::chooseLearnFile()
{
    // The chooser is a member because it must live until the asynchronous dialog has answered; a
    // local one would be destroyed as this method returns. Choosing again replaces the previous
    // one.
    learnFileChooser = std::make_unique<juce::FileChooser> ("Learn from a recorded voice", juce::File(), FileLearning::wildcard());
    juce::Component::SafePointer<OlmaContent> self (this);
    learnFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [self] (const juce::FileChooser& chooser)
    {
        // A cancelled dialog yields an empty file, which is left alone.
        if (self != nullptr && chooser.getResult() != juce::File())
            self->screen.learnFromFile (chooser.getResult());
    });
}

// The deletion check dismisses the menu if the gear button goes away while it is open.
void OlmaContent::showGearMenu()
{
    // Inside the editor's window, under the gear and ending at the window's right edge, not past it.
    auto options = juce::PopupMenu::Options().withTargetComponent (&header.gearButton).withDeletionCheck (header.gearButton);
    // Without an editor around it, as when this content stands alone, the menu opens as a window
    // of its own.
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        options = options.withParentComponent (editor);
    buildGearMenu().showMenuAsync (options);
}
