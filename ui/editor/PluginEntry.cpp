#include "OlmaPlugin.h"

// The framework's factory: every format wrapper creates the plug-in through it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OlmaPlugin();
}
