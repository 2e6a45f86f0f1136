/*
 * Finds a whole-number drawing scale by asking two sources over one short-lived X connection. A
 * published window scaling factor wins; without one, the screen's pixels and millimetres give an
 * estimate. The settings parser yields nothing for absent or malformed data, which lets the
 * estimate step in. Where X is not used, the answer is a constant 1.
 */
#include "DesktopScale.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace desktopScale
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// One integer setting of an XSETTINGS property (the freedesktop.org XSETTINGS format): none when
// absent, or when the property is not well formed (every length is checked against its end).
std::optional<std::int32_t> integerSetting (const unsigned char* data, size_t size, const char* wanted)
{
    // The header must be whole before the entry count is read from its last four bytes.
    if (size < 12)
        return std::nullopt;
    // The first byte tells the writer's byte order, so numbers are put together byte by byte,
    // whatever this machine's own order.
    const bool bigEndian = data[0] != 0;
    const auto card16 = [&] (size_t at) { return bigEndian ? (std::uint32_t) (data[at] << 8 | data[at + 1]) : (std::uint32_t) (data[at + 1] << 8 | data[at]); };
    const auto card32 = [&] (size_t at)
    {
        return bigEndian ? (std::uint32_t) data[at] << 24 | (std::uint32_t) data[at + 1] << 16 | (std::uint32_t) data[at + 2] << 8 | data[at + 3]
                         : (std::uint32_t) data[at + 3] << 24 | (std::uint32_t) data[at + 2] << 16 | (std::uint32_t) data[at + 1] << 8 | data[at];
    };
    // Rounds up to a multiple of four: the 23-letter name Gdk/WindowScalingFactor takes 24 bytes,
    // so its value starts 4 + 24 + 4 = 32 bytes into its entry.
    const auto padded = [] (size_t n) { return (n + 3) & ~(size_t) 3; };
    const auto count = card32 (8);
    size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (at + 4 > size)
            return std::nullopt;
        const auto type = data[at];
        const size_t nameLength = card16 (at + 2);
        const size_t nameAt = at + 4;
        at = nameAt + padded (nameLength) + 4;  // the name, then the serial of its last change
        if (at > size)
            return std::nullopt;
        // Equal lengths keep memcmp inside the name, which the check above found to lie within the
        // data.
        const bool isWanted = nameLength == std::strlen (wanted) && std::memcmp (data + nameAt, wanted, nameLength) == 0;
        switch (type)
        {
            case 0:  // an integer
                if (at + 4 > size)
                    return std::nullopt;
                if (isWanted)
                    return (std::int32_t) card32 (at);
                at += 4;
                break;
            case 1:  // a string
                if (at + 4 > size)
                    return std::nullopt;
                // This may step past the end; the next entry's first check catches that before
                // reading.
                at += 4 + padded (card32 (at));
                break;
            case 2:  // a colour
                at += 8;
                break;
            // An unknown type has an unknown length, so the next entry cannot be found.
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<double> xsettingsScale (Display* display)
{
    const auto selection = "_XSETTINGS_S" + std::to_string (DefaultScreen (display));
    // True looks up existing atoms without creating them; None means that nobody on this display
    // has named them yet.
    const Atom selectionAtom = XInternAtom (display, selection.c_str(), True);
    const Atom settingsAtom = XInternAtom (display, "_XSETTINGS_SETTINGS", True);
    if (selectionAtom == None || settingsAtom == None)
        return std::nullopt;
    const Window owner = XGetSelectionOwner (display, selectionAtom);
    if (owner == None)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<double> scale;
    // Format 8 makes items a count of bytes, as the parser expects. A factor outside 1 to 8 counts
    // as none.
    if (XGetWindowProperty (display, owner, settingsAtom, 0, 1 << 16, False, settingsAtom, &type, &format, &items, &after, &data) == Success
        && data != nullptr && format == 8)
        if (const auto factor = integerSetting (data, items, "Gdk/WindowScalingFactor"); factor && *factor > 0 && *factor <= 8)
            scale = (double) *factor;
    if (data != nullptr)
        XFree (data);
    return scale;
}

double dpiScale (Display* display)
{
    const int screen = DefaultScreen (display);
    const int widthMm = DisplayWidthMM (display, screen), heightMm = DisplayHeightMM (display, screen);
    if (widthMm <= 0 || heightMm <= 0)
        return 1.0;
    // Averages both axes: 3840 pixels over 508 mm are 192 dpi, which gives 2, and 144 dpi (1.5)
    // also rounds to 2.
    const double dpi = (DisplayWidth (display, screen) * 25.4 / widthMm + DisplayHeight (display, screen) * 25.4 / heightMm) / 2.0;
    return juce::jlimit (1.0, 8.0, std::round (dpi / 96.0));
}
} // namespace

double read()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 1.0;
    // The estimate is worked out even when a factor was found, so the display must stay open until
    // after this line.
    const double scale = xsettingsScale (display).value_or (dpiScale (display));
    XCloseDisplay (display);
    return scale;
}
#else
double read()
{
    return 1.0;  // other systems' frameworks ask the system itself
}
#endif
} // namespace desktopScale
