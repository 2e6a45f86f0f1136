// The editor's timer tick runs on the host's message thread 30 times a second in every open
// editor. Once running, the tick's own work (reading the readout, easing the display, choosing
// the pieces to repaint, following the preset) allocates nothing. Measured without a window:
// with one, the framework's own list of regions to repaint may still grow.
#include "AllocationCounter.h"

#include "processor/OlmaProcessor.h"
#include "support/TempDocuments.h"
#include "support/ThemeGuard.h"

#include "ui/editor/OlmaEditor.h"

namespace
{
using EditorTick = TempDocuments;
}

TEST_F (EditorTick, AllocatesNothing)
{
    ThemeGuard guard;
    OlmaProcessor processor;
    processor.getSession().getPresets().applyFactoryPreset (4);
    EngineReadout readout;  // moved here as audio moves the engine's
    OlmaEditor editor (processor, readout);  // at its saved size: no width waits to be written

    const auto tick = [&] (int i)
    {
        // Moving as audio moves it: the number, the trace and the hiss limit all change.
        readout.airGainDb.store (6.0f + 3.0f * std::sin (0.1f * (float) i));
        readout.levelDb.store (-30.0f + 20.0f * std::sin (0.07f * (float) i));
        readout.guardThresholdDb.store (-55.0f - (float) (i % 7));
        return realtime::count ([&] { editor.timerCallback(); }).allocations;
    };

    for (int i = 0; i < 30; ++i)
        tick (i);
    int allocations = 0;
    for (int i = 30; i < 150; ++i)
        allocations += tick (i);
    EXPECT_EQ (allocations, 0);
}
