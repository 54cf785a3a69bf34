#include "run/PlumeSequences.h"

#include "export/PlumeGridExport.h"
#include "model/CheckedMath.h"
#include "model/PlumeArea.h"
#include "model/PointSolution.h"
#include "model/Searches.h"
#include "model/SecondZone.h"
#include "model/SourceDecay.h"

namespace kestrava {

void FindLength(RunState& rs, Frontend& ui, bool firstOrder, float R, float t, float lambda, float gamma,
                double C0, float Ctarget, float Ks)
{
    if (firstOrder)
        FindLengthFirstOrder(rs, ui, R, t, lambda, C0, Ctarget, Ks);
    else
        FindLengthZeroOrder(rs, ui, R, t, gamma, C0, Ctarget, Ks);
}

bool RunCocOnlyAreaSequence(Session& session)
{
    if (!ComputeCocOnlyPlume(session.state, session.ui))
        return false;
    RunState& rs = session.state;
    ExportCocOnlyGrid(session, rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen);
    session.ui.hideProgress();
    return true;
}

bool ComputeCocOnlyPlume(RunState& rs, Frontend& ui)
{
    CheckSourceDecay(rs, ui);
    if (rs.Ks > rs.KsMax) {
        ui.hideProgress();
        return false;
    }
    FindLength(rs, ui, rs.cocFirstOrder(), rs.RCoc, rs.SimTime, rs.LamdaCoc, rs.GammaCoc, rs.C0Coc, rs.CocMCL, rs.Ks);
    if (rs.PlumeLen == 0)
        return false;
    // The plume up to its own length is checked as a zone without biodegradation.
    CheckZone2SourceDecay(rs, ui, rs.PlumeLen, rs.C0Coc, 0, 0, Zone2Plume::CocOnly);
    if (Zone2RateRefused(rs, Zone2Plume::CocOnly)) {
        ui.hideProgress();
        return false;
    }
    ComputeCocOnlyArea(rs, ui, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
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

bool ComputeTwoZonePlume(RunState& rs, Frontend& ui)
{
    // The ethanol source never decays.
    FindLength(rs, ui, rs.ethFirstOrder(), rs.REth, rs.SimTime, rs.LamdaEth, rs.GammaEth, rs.C0Eth, rs.EthTh, 0);
    rs.Le = rs.PlumeLen;
    if (rs.Le == 0)
        return false;

    CheckZone2SourceDecay(rs, ui, rs.Le, rs.C0Coc, 0, 0);
    if (rs.Ks > rs.KsLimit) {
        ui.hideProgress();
        rs.PlumeLen = 0;
        return false;
    }

    // Inside the ethanol zone the COC does not biodegrade (rate 0); the second zone starts from
    // the virtual source that reproduces Cl at Le with the COC's own rate.
    const float vp = checked::div(rs.Vel, rs.RCoc);
    if (rs.cocFirstOrder()) {
        rs.Cl = ConcFirstOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, 0, rs.Le, 0, 0, rs.Ys, rs.Zs, rs.C0Coc, rs.Ks);
        rs.Cv = Zone2ConcFirstOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, rs.LamdaCoc, rs.Le, 0, 0, rs.Ys, rs.Zs, rs.Cl, rs.Ks);
        FindLengthFirstOrder(rs, ui, rs.RCoc, rs.SimTime, rs.LamdaCoc, rs.Cv, rs.CocMCL, rs.Ks);
    } else {
        rs.Cl = ConcZeroOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, 0, rs.Le, 0, 0, rs.Ys, rs.Zs, rs.C0Coc, rs.Ks);
        rs.Cv = Zone2ConcZeroOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, rs.GammaCoc, rs.Le, 0, 0, rs.Ys, rs.Zs, rs.Cl, rs.Ks);
        FindLengthZeroOrder(rs, ui, rs.RCoc, rs.SimTime, rs.GammaCoc, rs.Cv, rs.CocMCL, rs.Ks);
    }

    if (rs.PlumeLen <= rs.Le) {
        ui.showMessage({"No COC in the 2nd Zone. Further Lower Source Decay Rate and Run Again", "Error",
                        Buttons::OkCancel, Icon::Information});
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.Cv, rs.LamdaCoc, rs.GammaCoc);
        ui.hideProgress();
        return false;
    }

    ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    return true;
}

}  // namespace kestrava
