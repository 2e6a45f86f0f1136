/*
 * Prefers the environment's folder if its path is absolute; an unset or relative one falls through
 * to the platform's.
 */
#include "DocumentsFolder.h"

juce::File documentsFolder()
{
    const auto overridePath = juce::SystemStats::getEnvironmentVariable ("ZIV_OLMA_DOCUMENTS", {});
    if (juce::File::isAbsolutePath (overridePath))
        return juce::File (overridePath);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
