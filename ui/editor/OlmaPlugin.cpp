/*
 * Creates the editor for this processor; the caller owns it.
 */
#include "OlmaPlugin.h"

#include "OlmaEditor.h"

juce::AudioProcessorEditor* OlmaPlugin::createEditor()
{
    return new OlmaEditor (*this);
}
