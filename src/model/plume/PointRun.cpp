/*
 * Checks the COC's source decay rate against its bound, then either stops the run or stores the
 * concentration at the observation point.
 */
#include "model/plume/PointRun.h"

#include "model/plume/SourceDecay.h"
#include "model/solutions/PointSolution.h"

namespace kestrava {

PlumeOutcome RunPoint(RunState& rs, Frontend& ui)
{
    PlumeOutcome out;
    CheckSourceDecay(rs, ui);
    out.boundComputed = true;
    out.results.source_decay_bound = rs.KsMax;
    out.results.source_decay_rate = rs.Ks;
    // Only a rate strictly above the bound stops; rs.CObs is then left unchanged.
    if (rs.Ks > rs.KsMax) {
        out.stop = {.kind = StopKind::SourceDecayTooHigh, .rate = rs.Ks, .bound = rs.KsMax};
        return out;
    }
    rs.CObs = Concentration(TransportOf(rs, rs.RCoc, rs.SimTime), SourceOf(rs, rs.Ks), CocDecay(rs),
                            ObservationPoint{rs.ObsX, rs.ObsY, rs.ObsZ}, rs.C0Coc);
    out.results.concentration_at_point = rs.CObs;
    return out;
}

}  // namespace kestrava
