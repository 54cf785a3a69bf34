// The plume runs up to their area, without the plume workbook: what the page's WebAssembly build
// compiles of the run sequences (it has no workbook writer).
#include "run/PlumeSequences.h"

#include "model/PlumeArea.h"
#include "model/Searches.h"
#include "model/SourceDecay.h"
#include "model/TwoZoneChain.h"

namespace kestrava {

bool ComputeCocOnlyPlume(RunState& rs, Frontend& ui)
{
    CheckSourceDecay(rs, ui);
    if (rs.Ks > rs.KsMax) {
        ui.hideProgress();
        return false;
    }
    FindLength(rs, ui, rs.RCoc, rs.SimTime, CocDecay(rs), rs.C0Coc, rs.CocMCL, rs.Ks);
    if (rs.PlumeLen == 0)
        return false;
    // The plume up to its own length is checked as a zone without biodegradation.
    CheckZone2SourceDecay(rs, ui, rs.PlumeLen, rs.C0Coc, 0, Zone2Plume::CocOnly);
    if (Zone2RateRefused(rs, Zone2Plume::CocOnly)) {
        ui.hideProgress();
        return false;
    }
    ComputeCocOnlyArea(rs, ui, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    return true;
}

bool ComputeTwoZonePlume(RunState& rs, Frontend& ui)
{
    FindEthanolZone(rs, ui, EthanolDecay(rs));
    if (rs.Le == 0)
        return false;

    CheckZone2SourceDecay(rs, ui, rs.Le, rs.C0Coc, 0);
    if (rs.Ks > rs.KsLimit) {
        ui.hideProgress();
        rs.PlumeLen = 0;
        return false;
    }

    FindSecondZone(rs, ui);

    if (rs.PlumeLen <= rs.Le) {
        ui.showMessage({"No COC in the 2nd Zone. Further Lower Source Decay Rate and Run Again", "Error",
                        Buttons::OkCancel, Icon::Information});
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.Cv, Rate(CocDecay(rs)));
        ui.hideProgress();
        return false;
    }

    ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    return true;
}

}  // namespace kestrava
