/*
 * Reads and writes a processor's parameters by position, so a captured list fits as long as the
 * parameter order stands.
 */
#include "ParameterValues.h"

namespace parameterValues
{
std::vector<float> capture (const juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void setAsGestures (juce::AudioProcessor& processor, const std::vector<float>& values, const std::function<bool (int)>& include)
{
    // The shorter of the two lists sets the end: parameters beyond a short list keep their values.
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size() && i < (int) values.size(); ++i)
    {
        auto* parameter = parameters.getUnchecked (i);
        // An exact comparison, so putting back an unchanged capture notifies nobody.
        if ((include && ! include (i)) || parameter->getValue() == values[(size_t) i])
            continue;
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (values[(size_t) i]);
        parameter->endChangeGesture();
    }
}
} // namespace parameterValues
