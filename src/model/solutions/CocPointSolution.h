// The COC's point solution as the plume grid and profile exports call it: the order chosen by
// `CocOrder`, the run state's aquifer and source, the caller's time, rate, point and source
// concentration.
#pragma once

#include "core/RunState.h"
#include "model/solutions/PointParameters.h"
#include "model/solutions/PointSolution.h"

namespace kestrava {

class CocPointSolution {
public:
    // RunError 11 when RCoc is 0.
    explicit CocPointSolution(const RunState& rs)
        : transport_(TransportOf(rs, rs.RCoc, 0)), source_(SourceOf(rs, rs.Ks)), coc_(CocDecay(rs))
    {
    }

    // The concentration at (x, y, 0) at time t with the COC's biodegradation rate `rate`, mg/L.
    double operator()(float t, float rate, double x, float y, double C0) const
    {
        Transport transport = transport_;
        transport.t = t;
        return Concentration(transport, source_, WithRate(coc_, rate), Point{x, y, 0}, C0);
    }

private:
    Transport transport_;  // the time is the caller's
    Source source_;
    Decay coc_;            // the order; the rate is the caller's
};

}  // namespace kestrava
