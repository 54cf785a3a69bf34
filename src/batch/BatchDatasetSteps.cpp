#include "batch/BatchDatasetSteps.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "model/solutions/CheckedMath.h"
#include "model/plume/PlumeArea.h"
#include "model/solutions/PointParameters.h"
#include "model/plume/Searches.h"
#include "model/plume/SourceDecay.h"
#include "model/plume/TwoZoneChain.h"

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

// The status of the dataset's record: what the run did to its source decay rate.
std::string statusOf(const RunState& rs, RateAdjustment adjustment)
{
    switch (adjustment) {
    case RateAdjustment::None: break;
    case RateAdjustment::Lowered: return std::string(kRateChanged) + formatScientific(rs.Ks);
    case RateAdjustment::NoBoundPastEthanolZone: return Zone2NoBoundStatus(Zone2Plume::TwoZone);
    case RateAdjustment::NoBoundUpToPlumeLength: return Zone2NoBoundStatus(Zone2Plume::CocOnly);
    }
    return "OK";
}

DatasetOutcome outcomeOf(RunState& rs, PlumeOutcome&& plume)
{
    DatasetOutcome outcome;
    rs.BatchStatus = statusOf(rs, plume.adjustment);
    // The one stop a batch knows: a COC-only plume at the end of the domain ends the batch.
    outcome.recorded = plume.stop.completed();
    outcome.limitComputed = plume.limitComputed;
    outcome.boundComputed = plume.boundComputed;
    outcome.plume = std::move(plume);
    return outcome;
}

}  // namespace

DatasetOutcome RunTwoZoneDataset(RunState& rs, Frontend& ui, const BatchDataset& d, int number)
{
    storeInputs(rs, d);
    rs.Ks = d.ks;
    StoreCocRate(rs, narrowToSingle(d.cocRate));
    const PlumePolicy policy{PlumeModel::TwoZone, RefusedRate::LowerToBound, number};
    return outcomeOf(rs, RunPlume(rs, ui, policy, WithRate(EthanolDecay(rs), narrowToSingle(d.ethRate))));
}

DatasetOutcome RunCocOnlyDataset(RunState& rs, Frontend& ui, const BatchDataset& d, int number)
{
    storeInputs(rs, d);
    StoreCocRate(rs, narrowToSingle(d.cocRate));
    rs.Ks = d.ks;
    const PlumePolicy policy{PlumeModel::CocOnly, RefusedRate::LowerToBound, number};
    return outcomeOf(rs, RunPlume(rs, ui, policy));
}

}  // namespace kestrava
