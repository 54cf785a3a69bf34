#include "run/PlumeSequences.h"

#include "export/PlumeGridExport.h"

namespace kestrava {

bool RunCocOnlyAreaSequence(Session& session)
{
    if (!ComputeCocOnlyPlume(session.state, session.ui))
        return false;
    RunState& rs = session.state;
    ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen);
    session.ui.hideProgress();
    return true;
}

bool RunTwoZoneSequence(Session& session)
{
    if (!ComputeTwoZonePlume(session.state, session.ui))
        return false;
    RunState& rs = session.state;
    ExportTwoZoneGrid(session, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen);
    session.ui.hideProgress();
    return true;
}

}  // namespace kestrava
