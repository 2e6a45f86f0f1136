#pragma once

#include "ui/design/Palette.h"

// Restores the process-wide theme and accents after a test that changes them.
struct ThemeGuard
{
    ThemeGuard() : light (ziv::lightTheme.load()), accents (ziv::accents()) {}
    ~ThemeGuard()
    {
        ziv::lightTheme.store (light);
        ziv::accents() = accents;
    }
    bool light;
    ziv::Accents accents;
};
