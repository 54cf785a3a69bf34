// The two single-dataset plume runs: the model's run (model/PlumeRun.h) stopping with a message
// on a source decay rate above its bound, then the plume workbook. A stop has shown its message
// and hidden the progress window.
#pragma once

#include "core/Session.h"
#include "export/PlumeGridExport.h"
#include "model/plume/PlumeRun.h"

#include <optional>

namespace kestrava {

// What a single-dataset run leaves for the faces to show.
struct RunRecord {
    PlumeModel model = PlumeModel::TwoZone;
    CocOnlyResult cocOnlyResult = CocOnlyResult::Area;
    Stop stop;
    Results results;
    std::optional<FigureSpacing> figure;  // the plume workbook's spacings, when it was written
};

RunRecord RunPlumeSequence(Session& session, PlumeModel model);

// The same run up to its area, without the plume workbook (the progress window stays shown when
// it completes): for callers that only want the numbers, such as uncertainty runs.
PlumeOutcome ComputePlume(RunState& rs, Frontend& ui, PlumeModel model);

}  // namespace kestrava
