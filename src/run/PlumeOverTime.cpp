/*
 * Runs a project's plume as a series of transient steps, and as a mass discharge across one plane.
 * runInputsOf converts the texts to model units and derives the source decay rate from a source
 * mass. siteState reads them once, and stateAt gives each step's copy its time, which
 * EvaluateTimelineStep runs through ComputePlume. RunPlumeTimeline adds the disappearance time and
 * verdict, and WriteTimelineWorkbook lays a series out.
 */
#include "run/PlumeOverTime.h"

#include "core/Frontend.h"
#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "export/Workbook.h"
#include "model/solutions/CheckedMath.h"
#include "model/plume/MassDischarge.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/SecondZone.h"
#include "model/plume/TwoZoneChain.h"
#include "run/PlumeSequences.h"
#include "run/ReadInputs.h"
#include "run/SourceMassRate.h"
#include "run/Units.h"

#include <cmath>
#include <tuple>

namespace kestrava {
namespace {

// Reads with the window's decimal mark, the mark runInputsOf leaves the texts in.
double box(const MainWindowInputs& in, const char* name) { return toDouble(in[name], decimalMark()); }

// The time box's text of time t, and the time a run reads from it (single precision).
float simulationTime(double t)
{
    // Formatting t as the time box shows it and reading it back in single precision makes a step's
    // time equal to what a typed time gives.
    const char mark = decimalMark();
    return toSingle(formatShortest(t, mark), mark);
}

// The run state of the site as the window's Run reads it in a transient run, but for its time:
// a step's state is this with the step's time (simulationTime), as reading the inputs again with
// that time in the time box gives, since the time box is read last and alone.
RunState siteState(const MainWindowInputs& runInputs, bool twoZone, double t)
{
    MainWindowInputs in = runInputs;
    in.optsteady = false;
    in.opttrans = true;
    in.set("txttime", formatShortest(t, decimalMark()));
    RunState rs = ReadSingleRunState(in);
    rs.RunMode = twoZone ? kRunTwoZone : kRunCocOnlyArea;
    return rs;
}

RunState stateAt(const RunState& site, double t)
{
    RunState rs = site;
    rs.SimTime = simulationTime(t);
    return rs;
}

// Le, Cl and Cv of the two-zone chain at the run state's time, without the COC's length search;
// RunError 5 when the ethanol zone reaches the end of the domain.
void placeZones(RunState& rs)
{
    SilentFrontend silent;
    // The zone search runs silently; an Le of 0 is its sign that the zone did not end inside the
    // domain.
    FindEthanolZone(rs, silent, EthanolDecay(rs));
    if (rs.Le == 0)
        throw RunError(ErrorNumber::InvalidArgument, "the ethanol zone reaches the end of the domain at " +
                                                         formatShortest(rs.SimTime, '.') + " yr");
    const Transport transport = TransportOf(rs, rs.RCoc, rs.SimTime);
    const Source source = SourceOf(rs, rs.Ks);
    const Decay coc = CocDecay(rs);
    // Cl is taken at Le with the COC rate set to 0; Cv then follows from Cl with the COC's decay.
    rs.Cl = Concentration(transport, source, WithRate(coc, 0), Point{rs.Le, 0, 0}, rs.C0Coc);
    rs.Cv = Zone2Concentration(transport, source, coc, Point{rs.Le, 0, 0}, rs.Cl);
}

void requireBeyondSource(double x, const char* what)
{
    // Written as !(x > 0) so that NaN fails, along with 0, negatives and infinities.
    if (!std::isfinite(x) || !(x > 0))
        throw RunError(ErrorNumber::InvalidArgument,
                       std::string(what) + " must lie downstream of the source (a distance above 0 ft), not " +
                           formatShortest(x, '.') + " ft");
}

DischargeFigures figures(double porosity, double velocity, double crossSection, double centerline, double massKg)
{
    DischargeFigures f;
    f.computed = true;
    f.crossSection = crossSection;
    f.centerline = centerline;
    const double mgPerYear = MassDischargeMilligramsPerYear(porosity, velocity, crossSection);
    f.gramsPerDay = GramsPerDay(mgPerYear);
    f.kilogramsPerYear = KilogramsPerYear(mgPerYear);
    f.dissolvedMassKg = massKg;
    return f;
}

}  // namespace

MainWindowInputs runInputsOf(const Project& project, std::optional<SourceMassDecay>* derived)
{
    // Converted with '.' so the source mass derivation reads plain numbers, then rewritten in the
    // window's mark, which box reads.
    MainWindowInputs in = inputsInModelUnits(project.inputs, project.unitChoice(), '.');
    const auto d = applySourceMass(in, '.');
    if (derived)
        *derived = d;
    return withWindowMark(in, decimalMark());
}

TimelineStep EvaluateTimelineStep(const RunState& site, double porosity, double receptor, double t)
{
    TimelineStep step;
    step.time = t;
    const bool twoZone = site.RunMode == kRunTwoZone;
    try {
        RunState rs = stateAt(site, t);
        SilentFrontend ui;
        const Stop stop = ComputePlume(rs, ui, twoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly).stop;
        // A stopped run gives a Stopped step with the run's text, or "Stopped" when it has none,
        // and no figures.
        if (!stop.completed()) {
            step.status = StepStatus::Stopped;
            step.reason = stop.text.empty() ? std::string("Stopped") : stop.text;
            return step;
        }
        // A COC-only run has no ethanol zone, so its Le is reported as 0.
        step.ethanolZoneLength = twoZone ? rs.Le : 0.0;
        step.plumeLength = rs.PlumeLen;
        step.plumeArea = rs.PlumeArea;
        step.receptorConcentration = CenterlineConcentrationAt(rs, receptor);
        step.massDischarge =
            GramsPerDay(MassDischargeMilligramsPerYear(porosity, rs.Vel, CrossSectionIntegral(rs, receptor)));
    } catch (const RunError& e) {
        // The step is cleared so that no figure computed before the failure survives; only its
        // time, status and reason remain.
        step = {};
        step.time = t;
        step.status = StepStatus::Failed;
        step.reason = failureMessage(e);
    }
    return step;
}

TimelineStep EvaluateTimelineStep(const MainWindowInputs& runInputs, bool twoZone, double receptor, double t)
{
    try {
        // Reading the inputs can throw as well, so this overload catches around siteState as well
        // as around the step.
        return EvaluateTimelineStep(siteState(runInputs, twoZone, t), box(runInputs, "txtn"), receptor, t);
    } catch (const RunError& e) {
        TimelineStep step;
        step.time = t;
        step.status = StepStatus::Failed;
        step.reason = failureMessage(e);
        return step;
    }
}

TimelineResults RunPlumeTimeline(const Project& project, const TimelineRequest& request, const TimelineHooks& hooks)
{
    TimelineResults results;
    const MainWindowInputs in = runInputsOf(project, &results.sourceMass);
    results.twoZone = !in.chkDomenico;
    results.gridSpacing = box(in, "txtcolsp");
    results.receptor = request.receptor ? *request.receptor : box(in, "txtx");
    // A receptor at 0 ft, behind the source or not finite is refused before any step runs.
    requireBeyondSource(results.receptor, "The receptor");

    std::vector<double> times = request.times;
    if (times.empty()) {
        // Default times reach the retarded travel time over the domain: Ld 1000 ft, velocity 100
        // ft/yr and retardation 2 give 50 ft/yr, so 20 yr.
        const double retarded = box(in, "txtvel") / box(in, "txtCOCRF");
        times = DefaultTimelineTimes(box(in, "txtLd") / retarded);
    }
    try {
        checkTimelineTimes(times);
    } catch (const std::invalid_argument& e) {
        throw RunError(ErrorNumber::InvalidArgument, std::string("Plume over time: ") + e.what());
    }
    // The inputs are read once for the whole series; inputs a run refuses fail every step alike.
    std::optional<RunState> site;
    double porosity = 0;
    // The site is read at the first time; if that throws, site stays empty and each step re-reads
    // the inputs through the other overload.
    try {
        site = siteState(in, results.twoZone, times.front());
        porosity = box(in, "txtn");
    } catch (const RunError&) {
        site.reset();
    }
    results.steps = RunTimelineSteps(
        times,
        [&](double t) {
            return site ? EvaluateTimelineStep(*site, porosity, results.receptor, t)
                        : EvaluateTimelineStep(in, results.twoZone, results.receptor, t);
        },
        hooks);

    // A disappearance time is sought only for a decaying source whose COC source decay rate is
    // above 0, against the target in txtCOCMCL.
    if (in.ChkDecaySr && box(in, "txtDecaySrCOC") > 0) {
        const double target = box(in, "txtCOCMCL");
        auto peak = [&](double t) {
            // Each probe builds a fresh state for t; a two-zone state also needs Le, Cl and Cv
            // placed before its centre line can be read.
            RunState rs = site ? stateAt(*site, t) : siteState(in, results.twoZone, t);
            if (results.twoZone)
                placeZones(rs);
            // The peak is searched on the centre line from x = 1 ft out to the plume's reach.
            return PeakOfProfile([&](double x) { return CenterlineConcentrationAt(rs, x); }, 1.0, PlumeReach(rs));
        };
        results.disappearance = FindDisappearanceTime(peak, target, times.front());
    }
    results.verdict = JudgePlume(results.steps, results.gridSpacing,
                                 results.disappearance ? results.disappearance->time : std::nullopt);
    return results;
}

DischargeResults ComputeMassDischarge(const Project& project, double at, bool withExact)
{
    requireBeyondSource(at, "The control plane");
    DischargeResults r;
    r.at = at;
    const MainWindowInputs in = runInputsOf(project, &r.sourceMass);
    const bool twoZone = !in.chkDomenico;
    RunState rs = ReadSingleRunState(in);
    rs.RunMode = twoZone ? kRunTwoZone : kRunCocOnlyArea;
    r.time = rs.SimTime;
    r.porosity = box(in, "txtn");
    r.velocity = rs.Vel;

    SilentFrontend ui;
    try {
        // Domenico's figures are filled only for a completed run; a stop or a RunError leaves
        // computed false with a note.
        const Stop stop = ComputePlume(rs, ui, twoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly).stop;
        if (stop.completed())
            r.domenico = figures(r.porosity, rs.Vel, CrossSectionIntegral(rs, at), CenterlineConcentrationAt(rs, at),
                                 DissolvedMassKg(rs, r.porosity));
        else
            r.domenico.note = "Not computed: the run stopped: " + (stop.text.empty() ? std::string("Stopped") : stop.text);
    } catch (const RunError& e) {
        r.domenico.note = "Not computed: " + failureMessage(e);
    }
    if (!withExact)
        return r;
    // From here on, every early return leaves the exact figures with computed false and a note.
    r.exact.emplace();
    try {
        // Read again, since the Domenico run has written its results into rs.
        RunState state = ReadSingleRunState(in);
        state.RunMode = rs.RunMode;
        if (auto why = ExactNotApplicable(state, twoZone)) {
            r.exact->note = "Not computed: " + *why;
            return r;
        }
        ExactResults zones;
        if (twoZone) {
            // Le is where the exact ethanol solution first crosses EthTh within the domain length;
            // 0 means it does not.
            zones.Le = ExactFirstCrossing(ExactSolution(ExactEthanolSite(state)), state.DomainLen, state.EthTh);
            if (zones.Le == 0) {
                r.exact->note = "Not computed: the ethanol zone reaches the end of the domain";
                return r;
            }
            zones.Cl = ExactSolution(ExactCocSite(state, state.C0Coc, 0)).concentration(zones.Le, 0, 0);
            // Cv is the source concentration that makes a unit source with COC decay match Cl at
            // Le: Cl 2 mg/L over a unit-source 0.5 mg/L gives Cv 4 mg/L.
            zones.Cv = checked::div(zones.Cl, ExactSolution(ExactCocSite(state, 1, state.LamdaCoc)).concentration(zones.Le, 0, 0));
        }
        // Up to Le the plane sees the original source without COC decay, and beyond it Cv with the
        // COC's rate; COC-only runs use the original source and rate everywhere.
        const ExactSolution coc(ExactCocSite(state, twoZone && at > zones.Le ? zones.Cv : state.C0Coc,
                                             twoZone && at <= zones.Le ? 0.0 : state.LamdaCoc));
        *r.exact = figures(r.porosity, state.Vel, ExactCrossSectionIntegral(state, zones, at), coc.concentration(at, 0, 0),
                           ExactDissolvedMassKg(state, zones, r.porosity));
    } catch (const RunError& e) {
        r.exact->computed = false;
        r.exact->note = "Not computed: " + failureMessage(e);
    }
    return r;
}

void WriteTimelineWorkbook(const std::filesystem::path& file, const TimelineResults& results)
{
    WorkbookWriter book(file, WorkbookContent::CellsAndCharts);
    const char* headings[] = {"Time (yr)",          "Status",
                              "Ethanol zone length Le (ft)", "Plume length (ft)",
                              "Plume area (sq ft)", "Concentration at the receptor (mg/L)",
                              "Mass discharge at the receptor (g/day)", "Reason"};
    int column = 1;
    for (const char* heading : headings)
        book.setText(1, column++, heading);
    int row = 2;
    for (const TimelineStep& s : results.steps) {
        book.setNumber(row, 1, s.time);
        book.setText(row, 2, toString(s.status));
        // A step that did not complete leaves columns 3 to 7 empty and writes only its reason in
        // column 8; Le is written only for a two-zone series.
        if (s.status == StepStatus::Completed) {
            if (results.twoZone)
                book.setNumber(row, 3, s.ethanolZoneLength);
            book.setNumber(row, 4, s.plumeLength);
            book.setNumber(row, 5, s.plumeArea);
            book.setNumber(row, 6, s.receptorConcentration);
            book.setNumber(row, 7, s.massDischarge);
        } else {
            book.setText(row, 8, s.reason);
        }
        ++row;
    }
    // lastStep is the last step row, or 1 when there are no steps; one blank row then separates
    // the summary.
    const int lastStep = row - 1;
    ++row;
    book.setText(row, 1, "Receptor (ft)");
    book.setNumber(row++, 2, results.receptor);
    book.setText(row, 1, "Verdict");
    book.setText(row, 2, toString(results.verdict.trend));
    book.setText(row++, 3, results.verdict.rule);
    if (results.verdict.timeOfLargestExtent) {
        book.setText(row, 1, "Time of the largest extent (yr)");
        book.setNumber(row, 2, *results.verdict.timeOfLargestExtent);
        book.setText(row, 3, "plume length " + formatShortest(results.verdict.largestLength, '.') + " ft");
        ++row;
    }
    if (results.disappearance) {
        book.setText(row, 1, "No point above the target after (yr)");
        if (results.disappearance->time)
            book.setNumber(row, 2, *results.disappearance->time);
        book.setText(row, 3, results.disappearance->note);
        ++row;
    }
    if (results.sourceMass) {
        book.setText(row, 1, "Source decay rate from the source mass (1/yr)");
        book.setNumber(row, 2, results.sourceMass->rate);
        book.setText(row, 3, results.sourceMass->derivation);
    }
    book.setColumnWidth(1, 1, 14);
    book.setColumnWidth(2, 7, 16);
    // Charts need at least one step row; all use the time column as x and are stacked from column
    // 10, 16 rows apart.
    if (lastStep >= 2) {
        int anchor = 1;
        for (auto [column, title, axis] : {std::tuple{4, "Plume length against time", "Plume length (ft)"},
                                           std::tuple{5, "Plume area against time", "Plume area (sq ft)"},
                                           std::tuple{7, "Mass discharge at the receptor", "Mass discharge (g/day)"}}) {
            ScatterChart chart;
            chart.title = title;
            chart.xAxisTitle = "Time (yr)";
            chart.yAxisTitle = axis;
            chart.firstRow = 2;
            chart.lastRow = lastStep;
            chart.xColumn = 1;
            chart.yColumn = column;
            chart.anchorRow = anchor;
            chart.anchorColumn = 10;
            book.insertScatterChart(chart);
            anchor += 16;
        }
    }
    book.save();
}

}  // namespace kestrava
