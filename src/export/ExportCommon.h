// What the two grid-and-profile exports share: the COC's point solution as they call it (the
// order chosen by `CocOrder`, the run state's aquifer and source, the caller's time, rate, point
// and source concentration) and the division that fails as the model's arithmetic does.
#pragma once

#include "core/RunError.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"
#include "model/PointSolution.h"

namespace kestrava {

// a / b, failing as the model's arithmetic does where C++ would give an infinity or NaN:
// RunError 11 for a non-zero dividend over 0, 6 (overflow) for 0 / 0.
inline double checkedQuotient(double a, double b)
{
    if (b == 0)
        throw RunError(a == 0 ? ErrorNumber::Overflow : ErrorNumber::DivisionByZero);
    return a / b;
}

// The COC's own biodegradation rate: 1/yr under first order, mg/L/yr under zero order.
inline float cocRate(const RunState& rs) { return rs.cocFirstOrder() ? rs.LamdaCoc : rs.GammaCoc; }

class CocPointSolution {
public:
    explicit CocPointSolution(const RunState& rs)
        : rs_(rs), retardedVelocity_(narrowToSingle(static_cast<double>(rs.Vel) / rs.RCoc))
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
    float retardedVelocity_;  // Vel / RCoc, single precision
};

}  // namespace kestrava
