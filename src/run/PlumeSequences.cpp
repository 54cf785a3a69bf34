/*
 * Runs one plume model into a RunRecord; only a completed run marks it as a plume, writes the
 * model's grid workbook and hides the progress window.
 */
#include "run/PlumeSequences.h"

namespace kestrava {

void RunPlumeSequence(Session& session, PlumeModel model, RunRecord& record)
{
    RunState& rs = session.state;
    PlumeOutcome plume = ComputePlume(rs, session.ui, model);
    record.model = model;
    record.cocOnlyResult = CocOnlyResult::Area;
    record.stop = std::move(plume.stop);
    record.results = std::move(plume.results);
    if (!record.stop.completed())
        return;
    record.plume = true;
    // Grid length is 1.05 × PlumeLen: a plume of 200 gets a grid of 210.
    record.figure = model == PlumeModel::TwoZone
                        ? ExportTwoZoneGrid(session, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen)
                        : ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen);
    session.ui.hideProgress();
}

}  // namespace kestrava
