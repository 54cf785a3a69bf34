// The two single-dataset plume runs: the model's run (model/PlumeRun.h) stopping with a message
// on a source decay rate above its bound, then the plume workbook. A stop has shown its message
// and hidden the progress window.
#pragma once

#include "core/Session.h"
#include "export/PlumeGridExport.h"
#include "model/plume/PlumeRun.h"

#include <map>
#include <optional>

namespace kestrava {

// What a run leaves for the faces to show; each face formats it in its own units.
struct RunRecord {
    PlumeModel model = PlumeModel::TwoZone;
    CocOnlyResult cocOnlyResult = CocOnlyResult::Area;
    Stop stop;
    Results results;
    // `results` hold a whole plume: a single plume run that got past its area (also when the
    // figure then failed), or a batch's last recorded dataset.
    bool plume = false;
    std::optional<FigureSpacing> figure;  // the plume workbook's spacings, when it was written
    std::map<int, Results> datasets;      // a batch: each recorded dataset's results by its number
};

// Fills `record` as it goes: a failure while the figure is written leaves the plume's results.
void RunPlumeSequence(Session& session, PlumeModel model, RunRecord& record);

// The same run up to its area, without the plume workbook (the progress window stays shown when
// it completes): for callers that only want the numbers, such as uncertainty runs.
PlumeOutcome ComputePlume(RunState& rs, Frontend& ui, PlumeModel model);

}  // namespace kestrava
