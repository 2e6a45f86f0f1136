#pragma once

#include <juce_core/juce_core.h>

// The user's Documents folder, under which the user presets and the editor's small files live.
// The environment variable ZIV_OLMA_DOCUMENTS names another folder instead, so tests and
// sandboxed runs never touch the real one. An empty File when the platform names none.
juce::File documentsFolder();
