#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A window without a display that shows one component and records what it is asked to repaint,
// exactly as a real window's peer receives it (from every component's repaint, through the
// component tree): for checking what a tick repaints, and painting only that, as a window does.
class RecordingWindow : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~RecordingWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    void resized() override
    {
        for (auto* child : getChildren())
            child->setBounds (getLocalBounds());
    }

    // What was asked since the last call, in the window's pixels (the content's top-level units).
    juce::RectangleList<int> takeRepaints()
    {
        auto taken = std::move (asked);
        asked.clear();
        return taken;
    }

    // Paints only `region` of the window into `picture` over what it shows, as a window's peer does.
    void paintInto (juce::Image& picture, const juce::RectangleList<int>& region)
    {
        juce::Graphics g (picture);
        g.reduceClipRegion (region);
        paintEntireComponent (g, true);
    }

private:
    class Peer : public juce::ComponentPeer
    {
    public:
        explicit Peer (RecordingWindow& w) : ComponentPeer (w, 0), window (w) {}

        void repaint (const juce::Rectangle<int>& area) override { window.asked.add (area); }
        void performAnyPendingRepaintsNow() override {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>&, bool) override {}
        juce::Rectangle<int> getBounds() const override { return component.getBounds(); }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + component.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - component.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        bool isShowing() const { return true; }  // a pure virtual in JUCE 8, absent in 7
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return component.getLocalBounds().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        RecordingWindow& window;
    };

    juce::ComponentPeer* createNewPeer (int, void*) override { return new Peer (*this); }

    juce::RectangleList<int> asked;
};
