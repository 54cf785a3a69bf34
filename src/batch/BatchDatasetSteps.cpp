#include "batch/BatchDatasetSteps.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "model/CheckedMath.h"
#include "model/PlumeArea.h"
#include "model/PointSolution.h"
#include "model/Searches.h"
#include "model/SecondZone.h"
#include "model/SourceDecay.h"

namespace kestrava {
namespace {

constexpr std::string_view kRateChanged = "Source Decay Rate has been changed to ";

// The inputs both runners store. The file's numbers are double; the run state holds single.
void storeInputs(RunState& rs, const BatchDataset& d)
{
    rs.BatchLabel = d.label;
    rs.AlfaX = narrowToSingle(d.alfaX);
    rs.AlfaY = narrowToSingle(d.alfaY);
    rs.AlfaZ = narrowToSingle(d.alfaZ);
    rs.Zs = narrowToSingle(d.zs);
    rs.Ys = narrowToSingle(d.ys);
    rs.C0Eth = narrowToSingle(d.c0Eth);
    rs.EthTh = narrowToSingle(d.ethTh);
    rs.REth = narrowToSingle(d.rEth);
    rs.C0Coc = narrowToSingle(d.c0Coc);
    rs.CocMCL = narrowToSingle(d.cocMcl);
    rs.RCoc = d.rCoc;
    rs.ColSp = narrowToSingle(d.colSp);
    rs.RowSp = narrowToSingle(d.rowSp);
    rs.SimTime = narrowToSingle(d.simTime);
    // Seepage velocity, ft/yr: conductivity × gradient ÷ effective porosity, in double precision.
    rs.Vel = narrowToSingle(checked::div(d.conductivityOrGradient * d.gradientOrConductivity, d.porosity));
}

void storeCocRate(RunState& rs, float rate)
{
    if (rs.cocFirstOrder())
        rs.LamdaCoc = rate;
    else
        rs.GammaCoc = rate;
}

float cocRate(const RunState& rs) { return rs.cocFirstOrder() ? rs.LamdaCoc : rs.GammaCoc; }

void findLength(RunState& rs, Frontend& ui, bool firstOrder, float R, float rate, double c0, float target, float ks)
{
    if (firstOrder)
        FindLengthFirstOrder(rs, ui, R, rs.SimTime, rate, c0, target, ks);
    else
        FindLengthZeroOrder(rs, ui, R, rs.SimTime, rate, c0, target, ks);
}

// The source decay rate lowered to 0.9 × KsLimit (a double product, held in single precision).
// A bound that is not positive admits no rate: the rate stays and the status says why.
void lowerToLimit(RunState& rs, Zone2Plume plume)
{
    if (Zone2BoundNotPositive(rs)) {
        rs.BatchStatus = Zone2NoBoundStatus(plume);
        return;
    }
    rs.Ks = narrowToSingle(0.9 * rs.KsLimit);
    rs.BatchStatus = std::string(kRateChanged) + formatScientific(rs.Ks);
}

}  // namespace

DatasetOutcome RunTwoZoneDataset(RunState& rs, Frontend& ui, const BatchDataset& d, int number)
{
    DatasetOutcome outcome;
    storeInputs(rs, d);
    rs.Ks = d.ks;

    // The ethanol zone; a search that reached the end of the domain has said so and leaves Le = 0.
    findLength(rs, ui, rs.ethFirstOrder(), rs.REth, narrowToSingle(d.ethRate), rs.C0Eth, rs.EthTh, 0);
    rs.Le = rs.PlumeLen;

    const float rate = narrowToSingle(d.cocRate);
    storeCocRate(rs, rate);

    // The limit is compared only when it was computed for this dataset: a limit left by another
    // site would give this one a source decay rate of that site.
    if (rs.Ks > 0) {
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.C0Coc, 0, 0);
        outcome.limitComputed = outcome.boundComputed = true;
    }
    if (outcome.limitComputed && rs.Ks > rs.KsLimit)
        lowerToLimit(rs, Zone2Plume::TwoZone);
    else
        rs.BatchStatus = "OK";

    // First zone without COC decay up to Le, then the virtual source of the decaying zone.
    const float vp = checked::div(rs.Vel, rs.RCoc);
    if (rs.cocFirstOrder()) {
        rs.Cl = ConcFirstOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, 0, rs.Le, 0, 0, rs.Ys, rs.Zs,
                               rs.C0Coc, rs.Ks);
        rs.Cv = Zone2ConcFirstOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, rs.LamdaCoc, rs.Le, 0, 0,
                                    rs.Ys, rs.Zs, rs.Cl, rs.Ks);
    } else {
        rs.Cl = ConcZeroOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, 0, rs.Le, 0, 0, rs.Ys, rs.Zs,
                              rs.C0Coc, rs.Ks);
        rs.Cv = Zone2ConcZeroOrder(rs.Vel, vp, rs.AlfaX, rs.AlfaY, rs.AlfaZ, rs.SimTime, rs.GammaCoc, rs.Le, 0, 0,
                                   rs.Ys, rs.Zs, rs.Cl, rs.Ks);
    }
    findLength(rs, ui, rs.cocFirstOrder(), rs.RCoc, cocRate(rs), rs.Cv, rs.CocMCL, rs.Ks);

    // No COC above the target beyond the first zone: the rate is lowered whatever it was.
    if (rs.PlumeLen <= rs.Le) {
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.Cv, rate, rate);
        outcome.limitComputed = outcome.boundComputed = true;
        lowerToLimit(rs, Zone2Plume::TwoZone);
    }

    ui.showSimulationNumber(number);
    ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    return outcome;
}

DatasetOutcome RunCocOnlyDataset(RunState& rs, Frontend& ui, const BatchDataset& d, int number)
{
    DatasetOutcome outcome;
    storeInputs(rs, d);
    const float rate = narrowToSingle(d.cocRate);
    storeCocRate(rs, rate);
    rs.Ks = d.ks;

    CheckSourceDecay(rs, ui);
    outcome.boundComputed = true;
    if (rs.Ks > rs.KsMax) {
        rs.Ks = narrowToSingle(rs.KsMax);
        rs.BatchStatus = std::string(kRateChanged) + formatScientific(rs.Ks);
    } else {
        rs.BatchStatus = "OK";
    }

    findLength(rs, ui, rs.cocFirstOrder(), rs.RCoc, rate, rs.C0Coc, rs.CocMCL, rs.Ks);
    storeCocRate(rs, rate);
    if (rs.PlumeLen == 0) {
        // The plume reached the end of the domain; the search has said so.
        outcome.recorded = false;
        return outcome;
    }

    if (rs.Ks > 0) {
        CheckZone2SourceDecay(rs, ui, rs.PlumeLen, rs.C0Coc, 0, 0, Zone2Plume::CocOnly);
        outcome.limitComputed = true;
        if (Zone2RateRefused(rs, Zone2Plume::CocOnly))
            lowerToLimit(rs, Zone2Plume::CocOnly);
    }

    ComputeCocOnlyArea(rs, ui, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    ui.showSimulationNumber(number);
    return outcome;
}

}  // namespace kestrava
