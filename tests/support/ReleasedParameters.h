#pragma once

// The parameters as released, in host order: what hosts, sessions, automation and preset files
// refer to. Never to change; new parameters only ever at the end.
struct ReleasedParameter
{
    const char* id;
    const char* name;
    float start, end, defaultValue, interval;
    const char* vst3Id;    // what VST3 hosts keep in their projects and automation
    const char* since;     // the release that added it
    bool inPresets, inSlots;
};

inline constexpr ReleasedParameter releasedParameters[] = {
    { "presence", "Presence", 0, 100, 40, 0.1f, "870817019", "1.0.0", true, true },
    { "air", "Air", 0, 100, 50, 0.1f, "96586", "1.0.0", true, true },
    { "silk", "Silk", 0, 100, 40, 0.1f, "3530325", "1.0.0", true, true },
    { "trim", "Trim", -12, 12, 0, 0.1f, "3568674", "1.0.0", false, true },
    { "mix", "Mix", 0, 100, 100, 0.1f, "108124", "1.0.0", true, true },
    { "clean", "Clean Guard", 0, 1, 1, 1, "94746185", "1.0.0", true, true },
    { "stereo", "Stereo Air", 0, 1, 0, 1, "1255118840", "1.0.0", true, true },
    { "bypass", "Bypass", 0, 1, 0, 1, "773352680", "1.0.0", false, false },
    { "listen", "Listen", 0, 1, 0, 1, "1044975047", "1.1.0", false, false },
    { "match", "Level Match", 0, 1, 0, 1, "103668165", "1.1.0", false, false },
};
