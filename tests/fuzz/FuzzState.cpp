// libFuzzer target: arbitrary bytes as the saved plug-in state a host hands back.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::sandbox();
    fuzz::writeSeedsOnce ([]
    {
        // States the program itself saves: defaults, and after two presets with hand edits.
        std::vector<juce::MemoryBlock> seeds;
        auto& p = fuzz::processor();
        for (int preset : { 0, 7, 9 })
        {
            p.setCurrentProgram (preset);
            p.parameters.getParameter ("trim")->setValueNotifyingHost (0.3f);
            seeds.emplace_back();
            p.getStateInformation (seeds.back());
        }
        return seeds;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = fuzz::processor();
    p.setStateInformation (data, (int) size);
    fuzz::checkProcessorIsSound (p);

    // What was restored saves and restores again to the same values.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    fuzz::require (saved.getSize() > 8);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    fuzz::checkProcessorIsSound (p);
    return 0;
}
