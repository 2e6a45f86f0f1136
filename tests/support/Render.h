#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Rendering helpers for the UI tests: what a user would see, as pixels.
namespace render
{
inline juce::Image component (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

template <typename Paint>
juce::Image paint (int width, int height, Paint&& paintFn, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paintFn (g);
    return image;
}

// The box of every pixel whose alpha exceeds `threshold`; empty when there is none.
inline juce::Rectangle<int> ink (const juce::Image& image, int threshold = 40)
{
    int x0 = image.getWidth(), y0 = image.getHeight(), x1 = -1, y1 = -1;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (data.getPixelColour (x, y).getAlpha() > threshold)
            {
                x0 = juce::jmin (x0, x); x1 = juce::jmax (x1, x);
                y0 = juce::jmin (y0, y); y1 = juce::jmax (y1, y);
            }
    return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// The box of every pixel that differs from `background` by more than `tolerance`.
inline juce::Rectangle<int> inkOn (const juce::Image& image, juce::Colour background, int tolerance = 60)
{
    juce::Image mask (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const int d = std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                        + std::abs (c.getBlue() - background.getBlue());
            if (d > tolerance)
                mask.setPixelAt (x, y, juce::Colours::white);
        }
    return ink (mask, 0);
}

inline bool same (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Colour distance, summed over the channels (alpha included).
inline int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
}

// Writes an image for a person to look at, into the build's review folder.
inline void saveForReview (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (OLMA_REVIEW_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// A mouse release at `position` on `target`, as the framework would deliver it.
inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, clicks, false);
}
} // namespace render
