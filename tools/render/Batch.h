#pragma once

#include "RenderPlan.h"
#include "StopSignals.h"

// Runs the batch, reporting every file and a summary (and a record of each in the report file,
// as it finishes); a stop (a signal) or a report that cannot be written ends the running files
// after their chunk and discards them. Every thread is joined before this returns, whatever happens.
// Returns the exit status: 0 when every file succeeded, 1 when any failed or the report could not
// be written, 128 + the signal when stopped.
class BatchReport;
int runBatch (const BatchOptions&, std::vector<BatchItem> items, const StopRequest& stop, BatchReport* records = nullptr);
