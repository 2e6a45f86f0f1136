/*
 * Records parameter gestures and preset loads made on the message thread as undo steps, each
 * holding a snapshot from before and one from after. The first gesture to open takes the "before"
 * snapshot and the last to close takes the "after" one, so overlapping gestures and a whole load
 * become a single step. Undo and redo write a snapshot back to the parameters and the preset
 * selection, with recording switched off meanwhile.
 */
#include "EditHistory.h"

class EditHistory::Step : public juce::UndoableAction
{
public:
    Step (EditHistory& h, Snapshot b, Snapshot a, juce::String n) : history (h), before (std::move (b)), after (std::move (a)), name (std::move (n)) {}

    // The change has already happened when the step is recorded.
    bool perform() override
    {
        // The undo manager calls perform() as it takes the step in, so the first call only clears
        // the flag; later calls are redos.
        if (std::exchange (recorded, false))
            return true;
        history.restore (after);
        return true;
    }

    bool undo() override
    {
        history.restore (before);
        return true;
    }

    EditHistory& history;
    Snapshot before, after;
    juce::String name;
    bool recorded = true;
};

EditHistory::EditHistory (juce::AudioProcessor& p, PresetManager& m) : processor (p), presets (m)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);

    // Opens a step around the load, so the parameter gestures inside it only raise the count and
    // the step keeps this name.
    presets.onLoadStarting = [this] (const juce::String& presetName) { beginStep ("Load " + presetName, false); };
    presets.onLoadEnded = [this] { endStep(); };
}

EditHistory::~EditHistory()
{
    presets.onLoadStarting = nullptr;
    presets.onLoadEnded = nullptr;
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

bool EditHistory::undo()
{
    // The next recorded change may delete an undone step, so no later gesture may join it through
    // this pointer.
    lastStep = nullptr;
    return undoManager.undo();
}

bool EditHistory::redo()
{
    lastStep = nullptr;
    return undoManager.redo();
}

bool EditHistory::canUndo() const { return undoManager.canUndo(); }
bool EditHistory::canRedo() const { return undoManager.canRedo(); }
juce::String EditHistory::getUndoDescription() const { return undoManager.getUndoDescription(); }
juce::String EditHistory::getRedoDescription() const { return undoManager.getRedoDescription(); }

void EditHistory::clear()
{
    lastStep = nullptr;
    undoManager.clearUndoHistory();
}

EditHistory::Snapshot EditHistory::capture() const
{
    // Values are stored by position in the processor's parameter list; restore() relies on the
    // same order.
    Snapshot s;
    for (auto* parameter : processor.getParameters())
        s.values.push_back (parameter->getValue());
    s.preset = presets.getSelection();
    return s;
}

void EditHistory::restore (const Snapshot& s)
{
    // The gestures sent below come back to this object as a listener; the flag keeps them from
    // being recorded as new steps.
    const juce::ScopedValueSetter<bool> quiet (restoring, true);
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size() && i < (int) s.values.size(); ++i)
    {
        auto* parameter = parameters.getUnchecked (i);
        if (parameter->getValue() == s.values[(size_t) i])
            continue;
        // A gesture, so that a host writing automation records the change.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (s.values[(size_t) i]);
        parameter->endChangeGesture();
    }
    presets.setSelection (s.preset);
}

void EditHistory::beginStep (const juce::String& name, bool joinsRepeats)
{
    // A host may change programs from a thread of its own: that makes no step.
    if (restoring || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (openGestures++ == 0)
    {
        stepName = name;
        stepJoinsRepeats = joinsRepeats;
        before = capture();
    }
}

void EditHistory::endStep()
{
    // The count drops only when the earlier tests pass. A load with two gestures inside counts 1,
    // 2, 1, 2, 1, 0, and only the 0 goes on.
    if (restoring || ! juce::MessageManager::existsAndIsCurrentThread() || openGestures == 0 || --openGestures > 0)
        return;

    auto after = capture();
    // A load that changes no value but does change the preset's name still makes a step.
    if (after.values == before.values && after.preset.name == before.preset.name)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // Moves of 0.5 to 0.6 and then 0.6 to 0.7 in quick succession become one step from 0.5 to 0.7,
    // provided nothing changed the values in between.
    if (lastStep != nullptr && stepJoinsRepeats && lastStep->name == stepName && lastStep->after.values == before.values
        && now - lastStepTime < joinRepeatsWithinMs)
    {
        lastStep->after = std::move (after);
        lastStepTime = now;
        return;
    }

    undoManager.beginNewTransaction (stepName);
    // The undo manager owns the step from perform() on; lastStep only points at it.
    auto* step = new Step (*this, std::move (before), std::move (after), stepName);
    undoManager.perform (step);
    lastStep = step;
    lastStepTime = now;
}

void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    const auto& parameters = processor.getParameters();
    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    // Each parameter's gesture counts once, so a repeated begin or a stray end cannot unbalance the steps.
    gestureOpen.resize ((size_t) parameters.size(), false);
    if (gestureOpen[(size_t) parameterIndex] == gestureIsStarting)
        return;
    gestureOpen[(size_t) parameterIndex] = gestureIsStarting;

    if (gestureIsStarting)
        beginStep (parameters[parameterIndex]->getName (64), true);
    else
        endStep();
}
