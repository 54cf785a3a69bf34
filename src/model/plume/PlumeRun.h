// The plume runs of the two models, written once: the searches, the source decay checks and the
// area, with their stops. The single run, the batch, the uncertainty runs and the exact solution
// take them; what differs between them is the solution the run evaluates (Domenico's or the exact
// one, PlumeSolution) and a policy: what a source decay rate above its bound does (stop with the
// message, or lower the rate to the bound and record that, as batches do).
//
// The run state holds the inputs and takes the intermediate values as before; the outcome comes
// back as data: the results, the stop with its parameters, and (for batches) the status.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "kestrava/kestrava.h"
#include "model/plume/Searches.h"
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

// The solution a plume run evaluates, step by step; the run orders the steps, checks between
// them and stops. Each step reads the run state's inputs and leaves its values there, as
// Domenico's searches always have: Le; Cl, Cv and PlumeLen; PlotWidth.
class PlumeSolution {
public:
    virtual ~PlumeSolution() = default;
    // Le, the ethanol plume's length (its source never decays).
    virtual LengthSearch ethanolZone(RunState& rs, Frontend& ui) = 0;
    // Cl, the COC at Le without biodegradation; Cv, the virtual source that reproduces Cl at Le
    // with the COC's rate; and the COC's length from Cv (PlumeLen).
    virtual LengthSearch secondZone(RunState& rs, Frontend& ui) = 0;
    // The COC-only plume's length from the real source (PlumeLen).
    virtual LengthSearch cocOnlyLength(RunState& rs, Frontend& ui) = 0;
    // The area of the plume of PlumeLen in sq ft, from its grid (PlumeGrid.h); PlotWidth too.
    virtual double twoZoneArea(RunState& rs, Frontend& ui) = 0;
    virtual double cocOnlyArea(RunState& rs, Frontend& ui) = 0;
    // Whether the solution bounds the source decay rate (the closed forms of SourceDecay.h): the
    // run then checks the rate between the steps, refuses or lowers it as the policy says, and
    // advises on a plume without COC in the second zone. Without bounds the run's stops are
    // silent and the policy's lowering does not apply.
    virtual bool boundsSourceDecay() const = 0;
};

// Domenico's solution; `ethanol`: the ethanol's decay, the run state's or a batch dataset's. Its
// searches show the end-of-domain message.
class DomenicoSolution final : public PlumeSolution {
public:
    explicit DomenicoSolution(const Decay& ethanol) : ethanol_(ethanol) {}
    LengthSearch ethanolZone(RunState& rs, Frontend& ui) override;
    LengthSearch secondZone(RunState& rs, Frontend& ui) override;
    LengthSearch cocOnlyLength(RunState& rs, Frontend& ui) override;
    double twoZoneArea(RunState& rs, Frontend& ui) override;
    double cocOnlyArea(RunState& rs, Frontend& ui) override;
    bool boundsSourceDecay() const override { return true; }

private:
    Decay ethanol_;
};

// The two-zone run or the COC-only area run, up to the plume area, with the given solution. The
// progress window stays shown when the run completes; a stop has hidden it. A RunError or
// RunCancelled leaves the run.
PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy, PlumeSolution& solution);
// With Domenico's solution (`ethanol`: the ethanol's decay; the run state's when not given).
PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy, const Decay& ethanol);
PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy);

// The results the run state holds after a run of the model: Le, Cl, Cv, length, width, area and
// the source decay rate.
Results ResultsOf(const RunState& rs, PlumeModel model);

// The "no COC in the second zone" rule of the two-zone model: the COC's plume ends within the
// ethanol zone (or was not found).
inline bool NoCocInSecondZone(double le, double plumeLength) { return plumeLength <= le; }

}  // namespace kestrava
