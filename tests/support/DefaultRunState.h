// The run state as the main window's default texts leave it (steady state, first order for both
// substances, source not decaying), as the model and export tests start from it.
#pragma once

#include "core/RunState.h"

namespace kestrava::testing {

inline RunState defaultRunState()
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
    rs.Ks = 0;
    rs.RunMode = kRunTwoZone;
    return rs;
}

}  // namespace kestrava::testing
