#pragma once

// The scale the desktop asks programs to draw at (2 on a desktop set to 200 %): the XSETTINGS
// window scaling factor (as GNOME's settings daemon and xsettingsd publish it), else the X
// server's dots per inch over 96, rounded as the framework and browsers round it. 1 where there is
// no X display or it says nothing.
//
// The framework reads the same settings only where a window manager publishes its work area, so a
// standalone program on such a display (or a kiosk, or a test's virtual screen) opened at half
// size: the program sets the difference as its global scale.
namespace desktopScale
{
double read();
} // namespace desktopScale
