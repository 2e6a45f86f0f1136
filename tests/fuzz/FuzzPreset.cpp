// libFuzzer target: arbitrary bytes as a user preset file.
#include "FuzzSupport.h"

namespace
{
// The base name matters: after a successful load the preset's name is expected to be "input".
juce::File presetFile()
{
    return fuzz::sandbox().getChildFile ("input.zivp");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Must come before the first processor() call, so that the processor is constructed with the
    // Documents variable already set. The seed maker may not run at all, and the test entry asks
    // for the processor before the file.
    fuzz::sandbox();
    fuzz::writeSeedsOnce ([]
    {
        // Preset files the program itself writes.
        std::vector<juce::MemoryBlock> seeds;
        auto& p = fuzz::processor();
        for (int preset : { 0, 3, 9 })
        {
            p.setCurrentProgram (preset);
            p.parameters.getParameter ("silk")->setValueNotifyingHost (0.453f);
            if (! p.getSession().getPresets().saveUserPreset ("seed"))
                continue;
            // Added only after a successful save, so a failed one leaves no empty seed.
            seeds.emplace_back();
            p.getSession().getPresets().getPresetsFolder().getChildFile ("seed.zivp").loadFileAsData (seeds.back());
        }
        return seeds;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzz::processor();
    const auto file = presetFile();
    file.replaceWithData (data, size);

    // The processor is shared by all inputs, so each starts from factory preset 0. A refused file
    // must then leave the name "Default", and trim and bypass are read after this reset so that
    // the comparison covers the load alone.
    p.getSession().getPresets().applyFactoryPreset (0);
    const float trim = p.parameters.getRawParameterValue ("trim")->load();
    const float bypass = p.parameters.getRawParameterValue ("bypass")->load();
    const bool loaded = p.getSession().getPresets().loadUserPreset (file);

    fuzz::require (p.getSession().getPresets().getCurrentPresetName() == (loaded ? juce::String ("input") : juce::String ("Default")));
    fuzz::require (p.parameters.getRawParameterValue ("trim")->load() == trim);      // never touched by presets
    fuzz::require (p.parameters.getRawParameterValue ("bypass")->load() == bypass);
    fuzz::checkProcessorIsSound (p);
    return 0;
}
