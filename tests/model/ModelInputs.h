// The model inputs the tests start from: the main window's defaults (velocity 91.25 ft/yr,
// dispersivities 15, 1.5 and 0.0001 ft, source 100 ft wide and 10 ft thick, steady state, first
// order for both substances, source not decaying), and the fourteen point-solution arguments of
// the COC at a point.
#pragma once

#include "core/RunState.h"

namespace kestrava::testing {

inline RunState defaultModelState()
{
    RunState rs;
    rs.Vel = 91.25f;
    rs.REth = 1;
    rs.RCoc = 1;
    rs.AlfaX = 15;
    rs.AlfaY = 1.5f;
    rs.AlfaZ = 0.0001f;
    rs.Ys = 100;
    rs.Zs = 10;
    rs.C0Coc = 100;
    rs.C0Eth = 4000;
    rs.EthTh = 3;
    rs.CocMCL = 0.005f;
    rs.DomainLen = 1000000;
    rs.ColSp = 10;
    rs.RowSp = 5;
    rs.LamdaEth = 5.11f;
    rs.EthOrder = 1;
    rs.LamdaCoc = 2.26f;
    rs.CocOrder = 1;
    rs.SimTime = 100;
    return rs;
}

// The arguments of one point-solution call, with the default COC inputs.
struct PointArgs {
    float v = 91.25f, vp = 91.25f, ax = 15, ay = 1.5f, az = 0.0001f, t = 100, rate = 2.26f;
    double x = 100;
    float y = 0, z = 0, Ys = 100, Zs = 10;
    double C0 = 100;
    float Ks = 0;
};

}  // namespace kestrava::testing
