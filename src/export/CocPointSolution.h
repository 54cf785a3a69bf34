// The COC's point solution as the plume grid and profile exports call it: the order chosen by
// `CocOrder`, the run state's aquifer and source, the caller's time, rate, point and source
// concentration.
#pragma once

#include "core/RunState.h"
#include "model/CheckedMath.h"
#include "model/PointSolution.h"

namespace kestrava {

// The COC's own biodegradation rate: 1/yr under first order, mg/L/yr under zero order.
inline float cocRate(const RunState& rs) { return rs.cocFirstOrder() ? rs.LamdaCoc : rs.GammaCoc; }

class CocPointSolution {
public:
    explicit CocPointSolution(const RunState& rs)
        : rs_(rs), retardedVelocity_(checked::div(rs.Vel, rs.RCoc))
    {
    }

    // The concentration at (x, y, 0), mg/L.
    double operator()(float t, float rate, double x, float y, double C0) const
    {
        return rs_.cocFirstOrder()
                   ? ConcFirstOrder(rs_.Vel, retardedVelocity_, rs_.AlfaX, rs_.AlfaY, rs_.AlfaZ, t, rate, x, y, 0,
                                    rs_.Ys, rs_.Zs, C0, rs_.Ks)
                   : ConcZeroOrder(rs_.Vel, retardedVelocity_, rs_.AlfaX, rs_.AlfaY, rs_.AlfaZ, t, rate, x, y, 0,
                                   rs_.Ys, rs_.Zs, C0, rs_.Ks);
    }

private:
    const RunState& rs_;
    float retardedVelocity_;  // Vel / RCoc in single precision; RunError 11 when RCoc is 0
};

}  // namespace kestrava
