/*
 * Runs the two-zone chain in order: FindEthanolZone stores Le in the run state, and FindSecondZone
 * then reads it as the distance for Cl and Cv.
 */
#include "model/plume/TwoZoneChain.h"

#include "model/solutions/PointSolution.h"
#include "model/plume/SecondZone.h"

namespace kestrava {

LengthSearch FindEthanolZone(RunState& rs, Frontend& ui, const Decay& ethanol)
{
    const LengthSearch le = FindLength(rs, ui, rs.REth, rs.SimTime, ethanol, rs.C0Eth, rs.EthTh, 0);
    rs.Le = le.length;
    return le;
}

LengthSearch FindSecondZone(RunState& rs, Frontend& ui)
{
    const Transport transport = TransportOf(rs, rs.RCoc, rs.SimTime);
    const Source source = SourceOf(rs, rs.Ks);
    const Decay coc = CocDecay(rs);
    const Point atLe{rs.Le, 0, 0};
    // The COC rate is set to 0 here because the COC does not biodegrade inside the ethanol zone.
    rs.Cl = Concentration(transport, source, WithRate(coc, 0), atLe, rs.C0Coc);
    rs.Cv = Zone2Concentration(transport, source, coc, atLe, rs.Cl);
    return FindLength(rs, ui, rs.RCoc, rs.SimTime, coc, rs.Cv, rs.CocMCL, rs.Ks);
}

}  // namespace kestrava
