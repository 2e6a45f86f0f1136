#pragma once

#include "engine/EnhancerEngine.h"
#include "parameters/EngineSettingsSource.h"
#include "session/Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>

// The plug-in object hosts talk to: buses, parameters, programs, state; the engine does the sound.
// Headless: the plug-in (OlmaPlugin) adds the editor; the offline tools use this alone.
class OlmaProcessor : public juce::AudioProcessor
{
public:
    OlmaProcessor();
    ~OlmaProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    // A noise floor known from outside for the guard, in dBFS (NaN: the guard's own estimate):
    // the renderer's, read from the file's own pauses around the block. Set between blocks.
    void setKnownFloorDb (float floorDb) noexcept { knownFloorDb.store (floorDb, std::memory_order_relaxed); }
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorValueTreeState parameters;

    // The presets, A/B, undo and Learn: what the editor talks to.
    Session& getSession() noexcept { return session; }

    // What the editor's screen reads from the audio thread's side.
    const EngineReadout& getReadout() const noexcept { return engine.readout; }
    double getEngineSampleRate() const noexcept      { return engine.getSampleRate(); }
    // The engine's settings as the parameters are set now.
    EngineSettings getEngineSettings() const noexcept { return settingsNow.read(); }

private:
    void refreshEngineSettings() noexcept;
    void settleParametersTo (const juce::ValueTree& restored);

    Session session;
    EnhancerEngine engine;

    EngineSettingsSource settingsNow;

    std::atomic<int> hostProgram { 0 };  // the program a host chose last
    std::atomic<float> knownFloorDb { std::numeric_limits<float>::quiet_NaN() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlmaProcessor)
};
