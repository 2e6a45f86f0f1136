#include "EditHistory.h"

#include "parameters/ParameterValues.h"

class EditHistory::Action : public juce::UndoableAction
{
public:
    Action (EditHistory& h, Snapshot b, Snapshot a, juce::String n, bool repeats)
        : history (h), before (std::move (b)), after (std::move (a)), name (std::move (n)), joinsRepeats (repeats),
          time (juce::Time::getMillisecondCounter())
    {
    }

    // The change has already happened when the step is recorded.
    bool perform() override
    {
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

    // A quick repeat on the same control, starting where this step ended.
    bool isContinuedBy (const Action& next) const
    {
        return joinsRepeats && next.joinsRepeats && next.name == name && next.before.values == after.values
            && next.time - time < joinRepeatsWithinMs;
    }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override
    {
        auto* next = dynamic_cast<Action*> (nextAction);
        if (next == nullptr || ! isContinuedBy (*next))
            return nullptr;
        auto* joined = new Action (history, before, next->after, name, true);
        joined->recorded = false;
        joined->time = next->time;
        return joined;
    }

    EditHistory& history;
    Snapshot before, after;
    juce::String name;
    bool joinsRepeats;
    juce::uint32 time;
    bool recorded = true;
};

EditHistory::EditHistory (juce::AudioProcessor& p, PresetManager& m, AbSlots& ab) : processor (p), presets (m), slots (ab)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    // Gestures still open when the session goes record nothing.
    for (auto& step : gestureSteps)
        if (step != nullptr)
            step->open = false;
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

bool EditHistory::undo()
{
    return undoManager.undo();
}

bool EditHistory::redo()
{
    return undoManager.redo();
}

bool EditHistory::canUndo() const { return undoManager.canUndo(); }
bool EditHistory::canRedo() const { return undoManager.canRedo(); }
juce::String EditHistory::getUndoDescription() const { return undoManager.getUndoDescription(); }
juce::String EditHistory::getRedoDescription() const { return undoManager.getRedoDescription(); }

void EditHistory::clear()
{
    undoManager.clearUndoHistory();
}

EditHistory::Snapshot EditHistory::capture() const
{
    Snapshot s;
    s.values = parameterValues::capture (processor);
    s.preset = presets.getSelection();
    s.slots = slots.capture();
    return s;
}

void EditHistory::restore (const Snapshot& s)
{
    const juce::ScopedValueSetter<bool> quiet (restoring, true);
    // As one change with the slots: a host saving meanwhile keeps the whole pair, old or new.
    slots.change (s.slots, s.values, s.preset, {});
}

EditHistory::Step::Step (EditHistory& h, juce::String name, bool joinsRepeats)
    : history (h), open (history.beginStep (name, joinsRepeats))
{
}

EditHistory::Step::~Step()
{
    if (open)
        history.endStep();
}

void EditHistory::Step::setName (juce::String name)
{
    // The outermost step names what is undone.
    if (open && history.openSteps == 1)
        history.stepName = std::move (name);
}

bool EditHistory::beginStep (const juce::String& name, bool joinsRepeats)
{
    // A host may change programs from a thread of its own: that makes no step.
    if (restoring || ! juce::MessageManager::existsAndIsCurrentThread())
        return false;
    if (openSteps++ == 0)
    {
        stepName = name;
        stepJoinsRepeats = joinsRepeats;
        before = capture();
    }
    return true;
}

void EditHistory::endStep()
{
    if (openSteps == 0 || --openSteps > 0)
        return;

    auto after = capture();
    if (after.values == before.values && after.preset.name == before.preset.name && after.slots == before.slots)
        return;

    auto step = std::make_unique<Action> (*this, std::move (before), std::move (after), stepName, stepJoinsRepeats);

    // A step that continues the last one stays in its transaction, where the manager coalesces the
    // two; any other begins a transaction of its own. (After an undo or a redo the manager begins
    // a new transaction itself: nothing joins a step across them.)
    juce::Array<const juce::UndoableAction*> open;
    undoManager.getActionsInCurrentTransaction (open);
    const auto* last = open.isEmpty() ? nullptr : dynamic_cast<const Action*> (open.getLast());
    if (last == nullptr || ! last->isContinuedBy (*step))
        undoManager.beginNewTransaction (stepName);
    undoManager.perform (step.release());
}

void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    const auto& parameters = processor.getParameters();
    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    // Each parameter's gesture counts once, so a repeated begin or a stray end cannot unbalance the steps.
    gestureSteps.resize ((size_t) parameters.size());
    auto& step = gestureSteps[(size_t) parameterIndex];
    if (gestureIsStarting && step == nullptr)
        step = std::make_unique<Step> (*this, parameters[parameterIndex]->getName (64), true);
    else if (! gestureIsStarting)
        step.reset();
}
