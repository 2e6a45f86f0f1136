#pragma once

#include "AudioFileCheck.h"

// The bitrate an input that holds `codec` (as the strict check found it: MP3 or Opus) was coded
// at, in kbps (a variable bitrate's average), as its headers say; 0 when they do not say, or for
// another codec.
int codedBitrateKbps (const juce::File& input, AudioFileCheck::Family codec);
