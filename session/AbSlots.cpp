/*
 * Holds the hidden half of an A/B pair, while the live parameters stand for the shown half. A flip
 * exchanges the two through change, which publishes the new pair under the lock, sets the
 * parameters with the lock free, then withdraws the published values. A save takes the same lock,
 * so it meets either a settled pair or a published one. The hidden half is saved and restored as a
 * ValueTree, its values matched by parameter ID.
 */
#include "AbSlots.h"

#include "parameters/ParameterCodec.h"
#include "parameters/ParameterValues.h"
#include "parameters/Parameters.h"

namespace
{
constexpr const char* shownProperty = "shown";
constexpr const char* slotTag = "SLOT";
constexpr const char* valueTag = "VALUE";

juce::RangedAudioParameter* ranged (juce::AudioProcessorParameter* p)
{
    return dynamic_cast<juce::RangedAudioParameter*> (p);
}

// A saved value, or nothing when it is missing or not finite.
std::optional<parameterCodec::Value> savedValue (const juce::RangedAudioParameter& p, const juce::ValueTree& element, const char* property)
{
    // An invalid tree has no properties, so an ID the slot lacks ends here too.
    if (! element.hasProperty (property))
        return std::nullopt;
    return parameterCodec::fromStored (p, element.getProperty (property).toString());
}
} // namespace

AbSlots::AbSlots (juce::AudioProcessor& p, PresetManager& m)
    : processor (p), presets (m)
{
}

AbSlots::Slot AbSlots::getShown() const
{
    const juce::ScopedLock l (lock);
    return shown;
}

bool AbSlots::isInSlots (int index) const
{
    // The array gives null for an index out of range, and the cast passes null on, so such an
    // index counts as not in the slots.
    auto* p = ranged (processor.getParameters()[index]);
    const auto* row = p != nullptr ? findParameterRow (p->getParameterID()) : nullptr;
    return row != nullptr && row->inSlots();
}

AbSlots::Contents AbSlots::captureLive() const
{
    return { parameterValues::capture (processor), presets.getSelection() };
}

void AbSlots::change (Snapshot slots, const std::vector<float>& live, const PresetManager::Selection& preset,
                      const std::function<bool (int index)>& include)
{
    {
        const juce::ScopedLock l (lock);
        shown = slots.shown;
        other = std::move (slots.other);
        // What the parameters are about to be: the values set, and those left as they are.
        auto values = parameterValues::capture (processor);
        // Parameters that include refuses, or that lie past the end of live, keep their captured
        // value. The published vector thus covers every parameter, and a save can index it by host
        // position.
        for (size_t i = 0; i < values.size() && i < live.size(); ++i)
            if (! include || include ((int) i))
                values[i] = live[i];
        changingLive = std::move (values);
        changingPreset = preset.name;
    }
    // Runs without the lock: a host thread that saves during the gestures need not wait, and gets
    // the published values instead of a half-set mixture.
    parameterValues::setAsGestures (processor, live, include);
    presets.setSelection (preset);
    // Withdrawn only once parameters and preset are both in place; any earlier, a save could pair
    // the new slots with the old preset name.
    const juce::ScopedLock l (lock);
    changingLive.reset();
    changingPreset.reset();
}

void AbSlots::stateForSave (const std::function<void (const ForSave&)>& write) const
{
    const juce::ScopedLock l (lock);
    write ({ toStateLocked(), changingLive, changingPreset.value_or (presets.getNameForState()) });
}

void AbSlots::flip()
{
    const auto live = captureLive();
    Snapshot next;
    Contents incoming;
    {
        const juce::ScopedLock l (lock);
        // With nothing stored yet, the live settings come in again, so the first flip changes only
        // the letter. Otherwise, with A at 75 and B stored at 50, B is shown at 50 and 75 is kept
        // as A's.
        incoming = other.value_or (live);
        next = { shown == Slot::a ? Slot::b : Slot::a, live };
    }
    change (std::move (next), incoming.values, incoming.preset, [this] (int i) { return isInSlots (i); });
}

void AbSlots::copyShownToOther()
{
    const auto live = captureLive();
    const juce::ScopedLock l (lock);
    other = live;
}

AbSlots::Snapshot AbSlots::capture() const
{
    const juce::ScopedLock l (lock);
    return { shown, other };
}

void AbSlots::restore (Snapshot s)
{
    const juce::ScopedLock l (lock);
    // Touches only the slots; a caller that also needs the live parameters moved goes through
    // change.
    shown = s.shown;
    other = std::move (s.other);
}

// The caller must hold the lock, as stateForSave does, because shown and other are read here
// without taking it.
juce::ValueTree AbSlots::toStateLocked() const
{
    juce::ValueTree slots (stateTag);
    slots.setProperty (shownProperty, nameOf (shown), nullptr);
    if (! other.has_value())
        return slots;

    const auto& c = *other;
    juce::ValueTree slot (slotTag);
    slot.setProperty ("name", nameOf (shown == Slot::a ? Slot::b : Slot::a), nullptr);
    slot.setProperty ("preset", c.preset.name, nullptr);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = ranged (parameters.getUnchecked (i));
        // isInSlots is false when the cast fails, so p is not null beyond this check.
        if (! isInSlots (i) || i >= (int) c.values.size())
            continue;
        juce::ValueTree value (valueTag);
        value.setProperty ("id", p->getParameterID(), nullptr);
        // As text with a point in every locale (the framework writes doubles in the process's C++ locale).
        const auto text = [p] (float normalised) { return parameterCodec::toStored (parameterCodec::realOf (*p, normalised)); };
        value.setProperty ("value", text (c.values[(size_t) i]), nullptr);
        // Unnamed settings may have no loaded values; the attribute is then left out, and
        // fromState falls back to the value itself.
        if (i < (int) c.preset.loadedValues.size())
            value.setProperty ("loaded", text (c.preset.loadedValues[(size_t) i]), nullptr);
        slot.appendChild (value, nullptr);
    }
    slots.appendChild (slot, nullptr);
    return slots;
}

void AbSlots::fromState (const juce::ValueTree& slots)
{
    Snapshot s;
    // Anything but "B", a missing property included, shows A.
    s.shown = slots.getProperty (shownProperty).toString() == "B" ? Slot::b : Slot::a;
    const auto otherName = nameOf (s.shown == Slot::a ? Slot::b : Slot::a);
    // Only a slot with the hidden letter is taken: with B shown, that is the one named "A".
    const auto slot = slots.getChildWithProperty ("name", otherName);
    if (slot.hasType (slotTag))
    {
        // Starts from the defaults: a parameter the slot does not hold (added in a later version,
        // or damaged) takes its default, as it would in a restored project.
        Contents c;
        for (auto* p : processor.getParameters())
            c.values.push_back (p->getDefaultValue());
        // Gives loadedValues the same length as values, which the indexed writes below rely on.
        c.preset.loadedValues = c.values;
        c.preset.name = slot.getProperty ("preset").toString();
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* p = ranged (parameters.getUnchecked (i));
            if (! isInSlots (i))
                continue;
            const auto saved = slot.getChildWithProperty ("id", p->getParameterID());
            if (const auto value = savedValue (*p, saved, "value"))
                c.values[(size_t) i] = value->normalised;
            const auto loaded = savedValue (*p, saved, "loaded");
            c.preset.loadedValues[(size_t) i] = loaded.has_value() ? loaded->normalised : c.values[(size_t) i];
        }
        // Unnamed settings (their preset deleted) count as changed, as they did when saved.
        if (c.preset.name.isEmpty())
            c.preset.loadedValues.clear();
        // The saved slot records no userFile flag, so it is worked out again from the name.
        c.preset.userFile = presets.isUserPresetName (c.preset.name);
        s.other = std::move (c);
    }
    restore (std::move (s));
}
