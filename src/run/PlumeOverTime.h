// The plume's life for a project: the time series of transient runs (model/PlumeTimeline.h), its
// verdict and disappearance time, the mass discharge across a control plane and the dissolved
// mass (model/MassDischarge.h), and the source decay rate derived from the source mass
// (run/SourceMassRate.h).
//
// Each step is the window's Run of that time (transient, its time in the time box) without the
// workbooks: the same inputs read the same way through the same run chain, so a step's numbers
// are those of `kestrava-cli run opttrans=1 txttime=T`, bit for bit.
//
// Distances given here (receptor, control plane) are in ft; the project's texts are in its units.
#pragma once

#include "model/exact/ExactPlume.h"
#include "model/plume/PlumeTimeline.h"
#include "model/plume/SourceMass.h"
#include "run/ProjectFile.h"

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

namespace kestrava {

// The project's inputs as a run reads them (model units, the window's decimal mark), with the
// source decay rate derived from the source mass when one is given (run/SourceMassRate.h).
MainWindowInputs runInputsOf(const Project& project, std::optional<SourceMassDecay>* derived = nullptr);

struct TimelineRequest {
    std::vector<double> times;        // yr; empty: DefaultTimelineTimes up to the domain's travel time
    std::optional<double> receptor;   // ft; none: the observation point's distance (txtx)
};

struct TimelineResults {
    std::vector<TimelineStep> steps;
    PlumeVerdict verdict;
    std::optional<Disappearance> disappearance;  // with a decaying source
    double receptor = 0;      // ft
    double gridSpacing = 0;   // ft, the verdict's tolerance
    bool twoZone = true;
    std::optional<SourceMassDecay> sourceMass;
};

// RunError 5 for times that are not positive and increasing, or a receptor that is not beyond
// the source plane; 13 for an input that is no number.
TimelineResults RunPlumeTimeline(const Project& project, const TimelineRequest& request,
                                 const TimelineHooks& hooks = {});

// One step: the run of time t with the receptor at x (ft). Safe from several threads at once.
TimelineStep EvaluateTimelineStep(const MainWindowInputs& runInputs, bool twoZone, double receptor, double t);
// The same from the site's run state as read once (its RunMode two-zone or COC-only area; its
// time is replaced by t) and the porosity: what a series evaluates at each time.
TimelineStep EvaluateTimelineStep(const RunState& site, double porosity, double receptor, double t);

struct DischargeFigures {
    bool computed = false;
    std::string note;              // why not computed
    double crossSection = 0;       // ∫∫ C dy dz, ft²·mg/L
    double centerline = 0;         // mg/L on the centre line at the plane
    double gramsPerDay = 0;
    double kilogramsPerYear = 0;
    double dissolvedMassKg = 0;    // in the whole plume
};

struct DischargeResults {
    double at = 0;        // ft
    double time = 0;      // yr (100 in steady state)
    double porosity = 0;
    double velocity = 0;  // ft/yr
    DischargeFigures domenico;
    std::optional<DischargeFigures> exact;
    std::optional<SourceMassDecay> sourceMass;
};

// The discharge across the plane at `at` ft after the project's run (steady, or transient at its
// time); the exact solution's too when asked and it applies (first order).
DischargeResults ComputeMassDischarge(const Project& project, double at, bool withExact);

}  // namespace kestrava

namespace kestrava {

// The series as a workbook: one row per time (time, status, Le, plume length, plume area, the
// concentration and the mass discharge at the receptor, the reason of a step that did not
// complete), the verdict below, and charts of the length, the area and the mass discharge
// against time. Written whole to a temporary file and renamed (RunError 75 when that fails).
void WriteTimelineWorkbook(const std::filesystem::path& file, const TimelineResults& results);

}  // namespace kestrava
