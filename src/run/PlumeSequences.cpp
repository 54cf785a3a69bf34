#include "run/PlumeSequences.h"

#include "run/ResultLabels.h"

namespace kestrava {

RunRecord RunPlumeSequence(Session& session, PlumeModel model)
{
    RunState& rs = session.state;
    PlumeOutcome plume = ComputePlume(rs, session.ui, model);
    RunRecord record{model, CocOnlyResult::Area, std::move(plume.stop), std::move(plume.results), std::nullopt};
    if (!record.stop.completed())
        return record;
    ShowLabels(session.ui, PlumeLabels(record.results, model));
    record.figure = model == PlumeModel::TwoZone
                        ? ExportTwoZoneGrid(session, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen)
                        : ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen);
    ShowLabels(session.ui, FigureLabels(*record.figure));
    session.ui.hideProgress();
    return record;
}

}  // namespace kestrava
