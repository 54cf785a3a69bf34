#include "batch/BatchDatasetSteps.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "model/CheckedMath.h"
#include "model/PlumeArea.h"
#include "model/PointParameters.h"
#include "model/Searches.h"
#include "model/SourceDecay.h"
#include "model/TwoZoneChain.h"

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
    rs.Zones.clear();  // a dataset's source is its one rectangle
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
    FindEthanolZone(rs, ui, WithRate(EthanolDecay(rs), narrowToSingle(d.ethRate)));

    const float rate = narrowToSingle(d.cocRate);
    StoreCocRate(rs, rate);

    // The limit is compared only when it was computed for this dataset: a limit left by another
    // site would give this one a source decay rate of that site.
    if (rs.Ks > 0) {
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.C0Coc, 0);
        outcome.limitComputed = outcome.boundComputed = true;
    }
    if (outcome.limitComputed && rs.Ks > rs.KsLimit)
        lowerToLimit(rs, Zone2Plume::TwoZone);
    else
        rs.BatchStatus = "OK";

    FindSecondZone(rs, ui);

    // No COC above the target beyond the first zone: the rate is lowered whatever it was.
    if (rs.PlumeLen <= rs.Le) {
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.Cv, rate);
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
    StoreCocRate(rs, rate);
    rs.Ks = d.ks;

    CheckSourceDecay(rs, ui);
    outcome.boundComputed = true;
    if (rs.Ks > rs.KsMax) {
        rs.Ks = narrowToSingle(rs.KsMax);
        rs.BatchStatus = std::string(kRateChanged) + formatScientific(rs.Ks);
    } else {
        rs.BatchStatus = "OK";
    }

    FindLength(rs, ui, rs.RCoc, rs.SimTime, CocDecay(rs), rs.C0Coc, rs.CocMCL, rs.Ks);
    StoreCocRate(rs, rate);
    if (rs.PlumeLen == 0) {
        // The plume reached the end of the domain; the search has said so.
        outcome.recorded = false;
        return outcome;
    }

    if (rs.Ks > 0) {
        CheckZone2SourceDecay(rs, ui, rs.PlumeLen, rs.C0Coc, 0, Zone2Plume::CocOnly);
        outcome.limitComputed = true;
        if (Zone2RateRefused(rs, Zone2Plume::CocOnly))
            lowerToLimit(rs, Zone2Plume::CocOnly);
    }

    ComputeCocOnlyArea(rs, ui, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    ui.showSimulationNumber(number);
    return outcome;
}

}  // namespace kestrava
