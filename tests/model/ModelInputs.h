// The point-solution parameters of the COC at a point with the main window's defaults
// (velocity 91.25 ft/yr, dispersivities 15, 1.5 and 0.0001 ft, source 100 ft wide and 10 ft
// thick, steady state, first order, source not decaying); the run state is defaultRunState().
#pragma once

#include "model/solutions/PointParameters.h"
#include "support/DefaultRunState.h"

namespace kestrava::testing {

// The parameters of one point-solution call, with the default COC inputs.
struct PointArgs {
    float v = 91.25f, vp = 91.25f, ax = 15, ay = 1.5f, az = 0.0001f, t = 100, rate = 2.26f;
    double x = 100;
    float y = 0, z = 0, Ys = 100, Zs = 10;
    double C0 = 100;
    float Ks = 0;

    Transport transport() const { return {v, vp, ax, ay, az, t}; }
    Source source() const { return {Ys, Zs, Ks}; }
    Point point() const { return {x, y, z}; }
};

}  // namespace kestrava::testing
