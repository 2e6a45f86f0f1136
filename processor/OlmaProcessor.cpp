#include "OlmaProcessor.h"

#include "common/DocumentsFolder.h"
#include "common/ProductInfo.h"
#include "common/UntrustedXml.h"
#include "parameters/ParameterCodec.h"
#include "parameters/Parameters.h"

namespace
{
constexpr const char* stateType = "ZIVOLMA";
constexpr const char* presetProperty = "preset";
constexpr const char* versionProperty = "version";

// A saved project holding a value that is no finite number (damaged, or written by a broken host)
// must not hand NaN or infinity to the engine: such PARAM elements are dropped, and the parameter
// falls back to its default as if the project had not stored it. The others are rewritten as the
// values they mean, in plain numbers; an ID no parameter has is kept as it is (a newer version's).
void sanitiseParameterValues (juce::XmlElement& state, const juce::AudioProcessor& processor)
{
    for (auto* param = state.getFirstChildElement(); param != nullptr;)
    {
        auto* next = param->getNextElement();
        if (auto* p = parameterCodec::find (processor, param->getStringAttribute ("id")); p != nullptr && param->hasAttribute ("value"))
        {
            if (const auto value = parameterCodec::fromStored (*p, param->getStringAttribute ("value")))
                param->setAttribute ("value", parameterCodec::toStored (parameterCodec::realOf (*p, value->normalised)));
            else
                state.removeChildElement (param, true);
        }
        param = next;
    }
}
} // namespace

OlmaProcessor::OlmaProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateType, createParameterLayout()),
      session (parameters, makeFactoryPresets(), product::defaultPresetName, documentsFolder()),
      settingsNow (parameters)
{
    // Valid coefficients even for a host that processes before preparing.
    engine.prepare (48000.0, 2);
}

OlmaProcessor::~OlmaProcessor() = default;

const juce::String OlmaProcessor::getName() const
{
    return product::name;
}

void OlmaProcessor::prepareToPlay (double sampleRate, int)
{
    // A restored project or a render starts at its trim, mix and bypass, not gliding from the defaults.
    refreshEngineSettings();
    engine.prepare (sampleRate, juce::jmax (1, getTotalNumOutputChannels()));
}

void OlmaProcessor::releaseResources() {}

void OlmaProcessor::refreshEngineSettings() noexcept
{
    engine.settings = settingsNow.read();
    engine.settings.knownFloorDb = knownFloorDb.load (std::memory_order_relaxed);
}

void OlmaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    for (int ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    const int channels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (channels <= 0 || numSamples <= 0)
        return;

    refreshEngineSettings();
    session.getLearnCapture().write (buffer.getArrayOfReadPointers(), channels, numSamples);  // the input, for Learn
    engine.process (buffer.getArrayOfWritePointers(), channels, numSamples);
}

double OlmaProcessor::getTailLengthSeconds() const { return 0.0; }
bool OlmaProcessor::acceptsMidi() const { return false; }
bool OlmaProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* OlmaProcessor::createEditor()
{
    return nullptr;
}

bool OlmaProcessor::hasEditor() const { return false; }

int OlmaProcessor::getNumPrograms()
{
    return session.getPresets().getNumFactoryPresets();
}

int OlmaProcessor::getCurrentProgram()
{
    // The factory preset loaded now, however it came (a host's program change, the editor's menu,
    // a restore); with another preset loaded, the program the host chose last. A host's wrapper
    // applies a program only when it differs from this, so "Default" after "Wide Air" must not read 0.
    const auto name = session.getPresetNameForState();
    const auto& presets = session.getPresets();
    for (int i = 0; i < presets.getNumFactoryPresets(); ++i)
        if (presets.getFactoryPresetName (i) == name)
            return i;
    return hostProgram.load();
}

void OlmaProcessor::setCurrentProgram (int index)
{
    auto& presets = session.getPresets();
    if (juce::isPositiveAndBelow (index, presets.getNumFactoryPresets()))
        hostProgram = index;
    presets.applyFactoryPreset (index);
}

const juce::String OlmaProcessor::getProgramName (int index)
{
    return session.getPresets().getFactoryPresetName (index);
}

void OlmaProcessor::changeProgramName (int, const juce::String&) {}

void OlmaProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // The parameters and the slots at one moment: a flip, a copy or an undo under way on the
    // message thread is saved whole, with the values it is setting.
    session.stateForSave ([this, &destination] (const AbSlots::ForSave& slots)
    {
        auto state = parameters.copyState();
        state.setProperty (presetProperty, slots.presetName, nullptr);
        state.setProperty (versionProperty, product::version, nullptr);
        state.appendChild (slots.slots, nullptr);  // the live tree never holds the slots (a restore takes them out)

        const auto xml = state.createXml();
        if (xml == nullptr)
            return;
        // The values as numbers with a point, whatever the host's locale: the framework writes its
        // doubles in the process's C++ locale ("55,50000000000000" in a German one).
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            auto value = state.getChildWithProperty ("id", id).getProperty ("value");
            if (auto* p = parameters.getParameter (id); p != nullptr && slots.liveValues.has_value()
                                                        && juce::isPositiveAndBelow (p->getParameterIndex(), (int) slots.liveValues->size()))
                value = parameterCodec::realOf (*p, (*slots.liveValues)[(size_t) p->getParameterIndex()]);
            if (! value.isVoid())
                param->setAttribute ("value", parameterCodec::toStored ((double) value));
        }
        copyXmlToBinary (*xml, destination);
    });
}

void OlmaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A saved project is outside input: read it with the guards the framework's reader lacks.
    const auto xml = untrusted::parseBinaryXml (data, sizeInBytes);
    // The saved type is the constant the state was made with: reading it from the live state here
    // would race with a restore on another thread.
    if (xml == nullptr || ! xml->hasTagName (stateType))
        return;

    sanitiseParameterValues (*xml, *this);
    const auto tree = juce::ValueTree::fromXml (*xml);
    // The slots are kept apart from the parameters' tree (a state saved before 1.1.0 has none).
    session.restore (tree.getChildWithName (AbSlots::stateTag), [this, &tree]
    {
        // A copy: the live state is changed on the message thread, while this thread goes on reading `tree`.
        auto live = tree.createCopy();
        live.removeChild (live.getChildWithName (AbSlots::stateTag), nullptr);
        parameters.replaceState (live);
        settleParametersTo (tree);
    }, tree.getProperty (presetProperty, product::defaultPresetName).toString());
}

void OlmaProcessor::settleParametersTo (const juce::ValueTree& tree)
{
    // The framework skips a restored value that equals the one it last saw in real units, so a
    // switch a host left between its positions (0.48 reads as off) kept its raw value. Every
    // parameter is made to read back exactly what was saved, or its default when nothing was.
    for (auto* p : getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;

        const auto saved = tree.getChildWithProperty ("id", parameter->getParameterID());
        const auto value = saved.hasProperty ("value") ? parameterCodec::fromStored (*parameter, saved.getProperty ("value").toString())
                                                       : std::nullopt;
        const float normalised = value.has_value() ? value->normalised : parameter->getDefaultValue();
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    }
}

juce::AudioProcessorParameter* OlmaProcessor::getBypassParameter() const
{
    // The host's bypass button drives the crossfaded bypass instead of a hard switch of its own.
    return parameters.getParameter (parameterIds::bypass);
}

bool OlmaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return layouts.getMainInputChannelSet() == output
        && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}
