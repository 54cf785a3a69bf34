// The plume runs of the two models, written once: the searches, the source decay checks and the
// area, with their stops. The single run, the batch and the uncertainty runs take them; what
// differs between them is a policy: what a source decay rate above its bound does (stop with the
// message, or lower the rate to the bound and record that, as batches do).
//
// The run state holds the inputs and takes the intermediate values as before; the outcome comes
// back as data: the results, the stop with its parameters, and (for batches) the status.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "kestrava/kestrava.h"
#include "model/solutions/PointParameters.h"

#include <optional>
#include <string>

namespace kestrava {

enum class RefusedRate {
    Stop,          // the run stops; the check has shown its message
    LowerToBound,  // the rate is lowered to its bound (or kept, when no bound is positive) and the run goes on
};

struct PlumePolicy {
    PlumeModel model = PlumeModel::TwoZone;
    RefusedRate refusedRate = RefusedRate::Stop;
    // A batch dataset's number, shown while its area is counted; 0 outside a batch.
    int dataset = 0;
};

// What LowerToBound did to the source decay rate last.
enum class RateAdjustment {
    None,
    Lowered,                 // to the bound
    NoBoundPastEthanolZone,  // kept: the COC does not stay above 1.1 × target past Le
    NoBoundUpToPlumeLength,  // kept: ... up to the COC-only plume's length
};

struct PlumeOutcome {
    Stop stop;
    Results results;
    RateAdjustment adjustment = RateAdjustment::None;
    // The checks that ran for this site (KsMax, and KsLimit, are this site's).
    bool boundComputed = false;
    bool limitComputed = false;
};

// The two-zone run (`ethanol`: the ethanol's decay, the run state's or a batch dataset's) or the
// COC-only area run, up to the plume area. The progress window stays shown when the run
// completes; a stop has hidden it. A RunError or RunCancelled leaves the run.
PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy, const Decay& ethanol);
PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy);

// The results the run state holds after a run of the model: Le, Cl, Cv, length, width, area and
// the source decay rate.
Results ResultsOf(const RunState& rs, PlumeModel model);

// The "no COC in the second zone" rule of the two-zone model: the COC's plume ends within the
// ethanol zone (or was not found).
inline bool NoCocInSecondZone(double le, double plumeLength) { return plumeLength <= le; }

}  // namespace kestrava
