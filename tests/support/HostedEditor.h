#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowImage.h"

// A loaded plug-in's editor shown in a host's window, as a host embeds it: the plug-in's own X
// window sits inside the host's. What the plug-in drew is read from that window, in the display's
// pixels.
class HostedEditor
{
public:
    explicit HostedEditor (juce::AudioPluginInstance& instance)
        : editor (instance.createEditorIfNeeded()), window ("host", juce::Colours::black, 0), display (XOpenDisplay (nullptr))
    {
        if (editor == nullptr)
            return;
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        pump (400);
    }

    ~HostedEditor()
    {
        window.clearContentComponent();
        editor.reset();
        pump (50);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The host hands the editor a scale (the framework's host passes it on as VST3's content scale
    // or LV2's scale factor option).
    void setScale (float scale)
    {
        editor->setScaleFactor (scale);
        pump (400);
    }

    // The plug-in's window: the innermost shown window inside the host's.
    ShownWindow pluginWindow() const
    {
        auto* peer = window.getPeer();
        if (peer == nullptr || display == nullptr)
            return {};
        XSync (display, False);
        const XErrorsAsFailures vanishing (display);
        ShownWindow inner;
        innermost (display, (Window) peer->getNativeHandle(), inner);
        return inner;
    }

    // What the plug-in's window shows, pixel for pixel.
    juce::Image picture() const { return imageOfWindow (display, pluginWindow()); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    static void innermost (Display* d, Window parent, ShownWindow& found)
    {
        Window root, parentOut, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, parent, &root, &parentOut, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable && a.width > 1 && a.height > 1)
            {
                found = { children[i], a.width, a.height };
                innermost (d, children[i], found);
            }
        }
        if (children != nullptr)
            XFree (children);
    }

    juce::DocumentWindow window;
    Display* display;
};

// The scale a host hands the editor (1.5, then 2, then back to 1): the plug-in's window takes
// it, at the display's own pixels (its design size times the scale), and the width the editor
// remembers stays in design pixels (a host's scale is no resize of the user's). The picture at 1.5
// (at 2 the window is larger than the test's screen) is kept as `picture` to be looked at.
inline void expectTheEditorTakesTheHostsScale (juce::AudioPluginInstance& instance, const juce::File& documents, const juce::File& picture)
{
    {
        HostedEditor hosted (instance);
        ASSERT_NE (hosted.editor, nullptr);
        const auto first = hosted.pluginWindow();
        ASSERT_NE (first.id, 0u) << "no window of the plug-in's inside the host's";
        EXPECT_EQ (first.width, 1100);
        EXPECT_EQ (first.height, 700);
        for (const float scale : { 1.5f, 2.0f, 1.0f })
        {
            hosted.setScale (scale);
            const auto shown = hosted.pluginWindow();
            EXPECT_EQ (shown.width, juce::roundToInt (1100 * scale)) << scale;
            EXPECT_EQ (shown.height, juce::roundToInt (700 * scale)) << scale;
            if (scale == 1.5f)
            {
                const auto image = hosted.picture();
                ASSERT_TRUE (image.isValid()) << "the plug-in's window could not be read";
                picture.getParentDirectory().createDirectory();
                juce::FileOutputStream out (picture);
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }
        HostedEditor::pump (1500);  // longer than the editor waits before it writes a changed width
    }
    const auto widthFile = documents.getChildFile ("QUELLIX/ZIV/window_ZIV-OLMA.txt");
    EXPECT_TRUE (! widthFile.exists() || widthFile.loadFileAsString().trim() == "1100") << widthFile.loadFileAsString();
}
