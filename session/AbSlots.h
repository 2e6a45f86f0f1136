#pragma once

#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// Two complete settings, A and B, to compare: every parameter but those left out (Bypass, Listen
// and Level Match, ways of hearing rather than settings: a flip never switches them), with the
// preset's name and what it loaded (so its modified mark comes back too). The shown slot is the live parameters; the other is kept here.
// A flip or a copy changes parameters as host-notified gestures, so hosts record them as usual.
// Message thread, except the saved state (any thread).
class AbSlots
{
public:
    enum class Slot { a, b };

    AbSlots (juce::AudioProcessor&, PresetManager&);

    Slot getShown() const;
    static juce::String nameOf (Slot slot) { return slot == Slot::a ? "A" : "B"; }

    // Keeps the live settings as the shown slot's and brings in the other's. The first time, the
    // other slot is a copy of the shown one.
    void flip();
    // "Copy A to B" while A is shown: the shown settings become the other slot's too.
    void copyShownToOther();

    struct Contents
    {
        std::vector<float> values;  // normalised, host order (left-out parameters unused)
        PresetManager::Selection preset;
        bool operator== (const Contents& o) const { return values == o.values && preset.name == o.preset.name && preset.loadedValues == o.preset.loadedValues; }
    };
    // What undo puts back: which slot is shown and what the other holds.
    struct Snapshot
    {
        Slot shown = Slot::a;
        std::optional<Contents> other;
        bool operator== (const Snapshot& o) const { return shown == o.shown && other == o.other; }
    };
    Snapshot capture() const;
    void restore (Snapshot);

    // Puts a new pair of slots and the live values that go with it (normalised, host order; those
    // `include` lets through) in force as one change: the slots and the values are published
    // together before the parameters are set, so a state saved meanwhile on a host's thread
    // (stateForSave) holds the whole new pair, never the new slots with the old values.
    void change (Snapshot slots, const std::vector<float>& live, const PresetManager::Selection& preset,
                 const std::function<bool (int index)>& include);

    // What a save writes, read at one moment: the slots' state, the preset's name, and while a
    // change is under way, the live values it is setting (which then stand for the parameters).
    struct ForSave
    {
        juce::ValueTree slots;
        std::optional<std::vector<float>> liveValues;
        juce::String presetName;  // the change's under way, else the one a state records now
    };
    // Calls `write` with that, while no change can start or end.
    void stateForSave (const std::function<void (const ForSave&)>& write) const;

    // The saved state's child: <AB shown="B"><SLOT name="A" preset="…"><VALUE id="air" value="75"
    // loaded="50"/>…</SLOT></AB>, in real units (written with the state, as it changes). Older
    // versions skip it.
    static constexpr const char* stateTag = "AB";
    // From a restored state (the live values come from its parameters); a state without slots
    // (saved before 1.1.0, or damaged) shows A and leaves B to be a copy.
    void fromState (const juce::ValueTree& slots);

private:
    Contents captureLive() const;
    bool isInSlots (int parameterIndex) const;

    juce::AudioProcessor& processor;
    PresetManager& presets;

    juce::ValueTree toStateLocked() const;

    mutable juce::CriticalSection lock;  // the saved state is read and written on hosts' threads
    Slot shown = Slot::a;
    std::optional<Contents> other;
    std::optional<std::vector<float>> changingLive;  // while a change sets the parameters
    std::optional<juce::String> changingPreset;
};
