#pragma once

#include "KeptPicture.h"
#include "IconButton.h"
#include "PairSwitch.h"
#include "PresetBox.h"
#include "ThemeToggle.h"

namespace ziv
{
// The editor's top bar: the logo with the A/B switch and its copy button beside it, the product's
// lettering with its glowing "V-", a tracked subtitle, and on the right the preset box,
// previous/next, the theme toggle and the gear.
class Header : public juce::Component
{
public:
    Header (juce::String title, juce::String subtitle);
    ~Header() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    PairSwitch abSwitch { "A", "B" };
    IconButton copyButton { IconButton::copy };
    PresetBox presetBox;
    IconButton prevButton { IconButton::previous };
    IconButton nextButton { IconButton::next };
    IconButton gearButton { IconButton::gear };
    ThemeToggle themeToggle;

private:
    void paintLettering (juce::Graphics&, float centreX);

    juce::String title, subtitle;
    // The blurred glow behind "V-": the same in both themes, so it is blurred once per size and
    // scale and then only copied.
    KeptPicture glowPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

// Decodes the header picture and makes its light-theme copy, once per process.
void prepareHeaderImages();
} // namespace ziv
