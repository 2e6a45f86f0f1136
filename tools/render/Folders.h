#pragma once

#include <juce_core/juce_core.h>

// Makes `folder` and the folders above it. Another process may make the same folder at the same
// moment (the tasks of a cluster's array share one output tree): a folder that is there
// afterwards is what was asked, however it came to be.
inline bool makeFolder (const juce::File& folder)
{
    folder.createDirectory();
    return folder.isDirectory();
}
