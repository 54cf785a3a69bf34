// The steps one dataset of a batch goes through, on a run state and a front end of the caller's
// choosing (the session's, or a worker's own when datasets are computed side by side).
#pragma once

#include "batch/BatchInput.h"
#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/plume/PlumeRun.h"

namespace kestrava {

struct DatasetOutcome {
    // False when the plume reached the end of the domain in a COC-only batch: the batch stops.
    bool recorded = true;
    // CheckZone2SourceDecay ran for this dataset (KsLimit and KsMax are this dataset's).
    bool limitComputed = false;
    // CheckSourceDecay or CheckZone2SourceDecay ran (KsMax is this dataset's).
    bool boundComputed = false;
    // The dataset's run: its results (for the faces that show each dataset) and stop.
    PlumeOutcome plume;
};

// Leave the record (BatchLabel, PlumeArea, BatchStatus) in the run state. `number` is the
// dataset number the progress shows.
DatasetOutcome RunTwoZoneDataset(RunState& rs, Frontend& ui, const BatchDataset& dataset, int number);
DatasetOutcome RunCocOnlyDataset(RunState& rs, Frontend& ui, const BatchDataset& dataset, int number);

}  // namespace kestrava
