/*
 * Gathers what a report of one run says into a RunReport that writeRunReport can lay out.
 * buildRunReport copies the site fields and the options, lists the inputs that readByTheRun passes
 * with their unit captions, and adds the single run's result labels and figures. It then adds the
 * plume-over-time table and figures, always appends the assumptions section, and adds the
 * calibration tables and section when there is a calibration. Figure numbers follow the order the
 * figures are pushed, so the plume and profile figures come before the timeline ones and the
 * calibration chart is last. TimelineChartViews draws a timeline series into off-screen chart
 * views and owns them for a report to paint.
 */
#include "ui/desktop/ReportContent.h"

#include "core/RunState.h"
#include "run/InputCheck.h"
#include "run/SourceMassRate.h"
#include "ui/figures/TimelineFigures.h"

#include <QChartView>
#include <QGraphicsLayout>
#include "run/Units.h"

#include <cmath>
#include <utility>

namespace kestrava::ui {

// The tests run in order and the first that matches decides. A batch (optrunsingle false) reads
// only txtLd and txtrunfile. A single run never reads txtrunfile, and reads every box the later
// tests do not exclude. Example: a single COC-only run (chkDomenico) in plume-area mode skips
// txtx, txty, txtz and every txtEth box.
bool readByTheRun(const std::string& box, const MainWindowInputs& in, std::int32_t runMode)
{
    if (!in.optrunsingle)
        return box == "txtLd" || box == "txtrunfile";
    if (box == "txtrunfile")
        return false;
    // The point coordinates count only for a COC-only run in kRunCocOnlyConcentration mode.
    if (box == "txtx" || box == "txty" || box == "txtz")
        return in.chkDomenico && runMode == kRunCocOnlyConcentration;
    // Ethanol boxes count only when the run is not COC-only. Of the two rate boxes, txtEthlamda
    // goes with first-order ethanol decay and txtEthGamma with zero order; any other txtEth box
    // passes whenever ethanol is modelled.
    if (box.starts_with("txtEth"))
        return !in.chkDomenico && (box != "txtEthlamda" || in.ethFirstOrder) && (box != "txtEthGamma" || !in.ethFirstOrder);
    // The COC rate boxes split the same way, by cocFirstOrder: lamda for first order, Gamma for
    // zero order.
    if (box == "txtCOCLamda")
        return in.cocFirstOrder;
    if (box == "txtCOCGamma")
        return !in.cocFirstOrder;
    if (box == "txtDecaySrCOC")  // a source mass given replaces the rate box
        return in.ChkDecaySr && !hasSourceMass(in);
    // With a decaying source, exactly one of txtSourceMass and txtDecaySrCOC is read, chosen by
    // hasSourceMass; without source decay, neither is.
    if (box == "txtSourceMass")
        return in.ChkDecaySr && hasSourceMass(in);
    // Time is read by a transient run, and also by a steady one whose source decays.
    if (box == "txttime")
        return in.opttrans || in.ChkDecaySr;
    // Any box not named above is read by every single run.
    return true;
}

namespace {

// Looks up the box's quantity and that quantity's unit name in the chosen units. The view is
// converted with its explicit length, so it need not end in a null. buildRunReport leaves a
// caption without parentheses when this comes back empty.
QString unitOf(const std::string& box, UnitChoice units)
{
    const std::string_view unit = unitName(boxQuantity(box), units);
    return QString::fromUtf8(unit.data(), qsizetype(unit.size()));
}

// The results of a single run as the numeric and plume windows caption them.
constexpr std::pair<const char*, const char*> kResultLabels[] = {
    {"Area of the plume", "frmoutnum.lblarea"},
    {"Length of the no biodegradation zone (Le)", "frmoutnum.lblle"},
    {"Length of the plume from the source (Le + Lc)", "frmoutnum.lbllc"},
    {"Concentration of the COC at Le (Cl)", "frmoutnum.lblcl"},
    {"Virtual concentration of the COC at the source (Cv)", "frmoutnum.lblcv"},
};

// What a reader must know to use the numbers: the model's approximations and what the grid
// spacing does to the area.
RunReport::Section assumptions(const ReportSource& s)
{
    // The paragraphs keep this order in the PDF. The ethanol-zone paragraph is added only for a
    // single ethanol two-zone run.
    const MainWindowInputs& in = s.project.inputs;
    const UnitChoice units = s.project.unitChoice();
    RunReport::Section section{"Assumptions and limitations", {}};
    QStringList& p = section.paragraphs;
    p << "Domenico's solution (as published) approximates the advection-dispersion equation for a continuous "
         "rectangular source: it evaluates the transverse and vertical spreading at the travel time x / v "
         "instead of integrating them over the source's history. It is close on the centre line and becomes "
         "approximate where the longitudinal dispersivity is large against the distance, at the plume's edges "
         "and with strong decay (West et al., 2007; Srinivasan et al., 2007).";
    p << "The exact solution integrates the same equation numerically over the source's history (first-order "
         "decay only; zero-order decay is run with Domenico's solution alone). It moves the plume length and "
         "area, typically by a few percent and more where the approximation above is weak; with the solution "
         "set to exact or both, the report and the windows name which numbers are exact. The plume figure and "
         "the workbooks are always drawn from Domenico's grid.";
    p << "Ground water flows uniformly in one direction with a constant velocity in a homogeneous, isotropic "
         "aquifer of infinite extent across the flow; dispersion is Fickian with constant dispersivities; "
         "sorption is linear and instantaneous (retardation factors); the source is a vertical rectangle at "
         "constant concentration (or decaying at the source decay rate when chosen).";
    if (!in.chkDomenico && in.optrunsingle)
        p << "Ethanol zone: within the length Le, where ethanol stays at or above its threshold concentration, the "
             "COC does not biodegrade; beyond Le the COC biodegrades at its own rate from a virtual source Cv "
             "chosen to match the concentration Cl at Le. Ethanol and the COC travel with their own retardation; "
             "the zone's boundary is sharp and steady, which simplifies the gradual recovery of biodegradation "
             "observed at sites.";
    // The spacings are the raw text of txtcolsp and txtrowsp as the user typed it, not converted
    // numbers, each followed by its unit name.
    const QString along = QString::fromStdString(in["txtcolsp"]) + " " + unitOf("txtcolsp", units);
    const QString across = QString::fromStdString(in["txtrowsp"]) + " " + unitOf("txtrowsp", units);
    p << "Grid spacing: the area is the number of grid cells (" + along + " along the flow by " + across +
             " across it) whose centre reaches the target concentration, times the area of one cell. It is "
             "therefore known to about one cell along the plume's whole edge: a finer spacing gives a closer area "
             "(and takes longer); compare two spacings before relying on a small difference between sites.";
    p << "The results screen a site; they do not replace a site model calibrated to monitoring data.";
    return section;
}

// Four significant digits, as the Calibrate window shows them.
QString fourDigits(double v)
{
    // 'g' with precision 4 keeps four significant digits and switches to exponent form for large
    // values: 0.000123456 gives "0.0001235" and 1234567 gives "1.235e+06". NaN and infinities
    // print as "n/a".
    return std::isfinite(v) ? QString::number(v, 'g', 4) : QString("n/a");
}

// The calibration's tables (estimates, wells) and its section of method, RMS and centre-line rate.
void addCalibration(RunReport& r, const CalibrationResults& c, UnitChoice units)
{
    // Appends two tables to r.tables, the estimates and then the wells. The method section is
    // inserted at the front of r.closing, so it prints before the assumptions section that
    // buildRunReport pushed earlier. Every value goes through fromModel into the report's units
    // before formatting.
    const WellCalibration& f = c.fit;
    RunReport::Table estimates{"Calibration against the monitoring wells: estimates",
                               {"Input", "Estimate", "95 % lower", "95 % upper", "Unit", "Start"},
                               {},
                               {}};
    for (const FittedParameter& e : f.estimates) {
        const Quantity q = fitParameterQuantity(e.parameter);
        // An interval end that sits at its parameter's bound gets a "<= " or ">= " prefix. The
        // estimate and the start value are never marked.
        auto shown = [&](double v, bool atBound, const char* mark) {
            return (atBound ? QString(mark) : QString()) + fourDigits(fromModel(v, q, units));
        };
        estimates.rows.push_back({QString::fromUtf8(fitParameterName(e.parameter).data()), shown(e.value, false, ""),
                                  shown(e.lower, e.lowerAtBound, "<= "), shown(e.upper, e.upperAtBound, ">= "),
                                  QString::fromUtf8(unitName(q, units).data()), shown(e.start, false, "")});
    }
    r.tables.push_back(std::move(estimates));

    const QString length = QString::fromUtf8(unitName(Quantity::Length, units).data());
    const QString concentration = QString::fromUtf8(unitName(Quantity::Concentration, units).data());
    RunReport::Table wells{"Calibration against the monitoring wells: wells",
                           {"Well", "x (" + length + ")", "y (" + length + ")", "z (" + length + ")", "Time (yr)",
                            "Observed (" + concentration + ")", "Model (" + concentration + ")",
                            "Residual (log10)"},
                           {},
                           {}};
    for (const FittedWell& w : f.wells) {
        const Well& well = w.well;
        // Coordinates are converted as lengths and concentrations as concentrations, each shown to
        // four significant digits.
        auto len = [&](double ft) { return fourDigits(fromModel(ft, Quantity::Length, units)); };
        auto conc = [&](double mgL) { return fourDigits(fromModel(mgL, Quantity::Concentration, units)); };
        // A well without a time shows "run's time". A non-detect shows "< " and its detection
        // limit, or "< " with zero converted when no limit is stored. An unfitted well shows
        // "source (not fitted)" in place of a residual.
        wells.rows.push_back({QString::fromStdString(well.name), len(well.x), len(well.y), len(well.z),
                              well.time ? fourDigits(*well.time) : QString("run's time"),
                              well.detected() ? conc(*well.concentration)
                                              : "< " + conc(well.detectionLimit.value_or(0.0)),
                              conc(w.modelled),
                              w.fitted ? fourDigits(w.residual) : QString("source (not fitted)")});
    }
    r.tables.push_back(std::move(wells));

    RunReport::Section section{"Calibration against the monitoring wells", {}};
    // %5 is empty when the fit converged; otherwise it is a sentence that begins with a space, so
    // it reads on after the full stop.
    section.paragraphs << QString("%1 wells beyond the source fitted by least squares of log10 concentration with %2; "
                                  "95 % intervals by %3; RMS of the log10 residuals %4.%5")
                              .arg(f.fittedWells)
                              .arg(QString::fromUtf8(solutionCaption(c.solution).data()))
                              .arg(QString::fromUtf8(intervalMethodName(f.intervalMethod).data()))
                              .arg(fourDigits(f.rmsLog10))
                              .arg(f.converged ? QString() : " The fit did not converge.");
    // Either the computed rate with the number of wells it used, or the note that says why it was
    // not computed.
    section.paragraphs << (f.centreline.computed
                               ? QString("Centre-line first-order rate by the method of Buscheck & Alcantar (1995): "
                                         "%1 1/yr from %2 wells (a steady plume along a line of wells assumed).")
                                     .arg(fourDigits(f.centreline.rate))
                                     .arg(f.centreline.wells)
                               : QString("Centre-line rate by the method of Buscheck & Alcantar (1995): not computed: %1.")
                                     .arg(QString::fromStdString(f.centreline.note)));
    r.closing.insert(r.closing.begin(), std::move(section));
}

}  // namespace

RunReport buildRunReport(const ReportSource& s)
{
    const Project& project = s.project;
    const MainWindowInputs& in = project.inputs;
    const UnitChoice units = project.unitChoice();
    const std::int32_t mode = s.runMode;

    RunReport r;
    r.site = QString::fromStdString(project.site.name);
    r.preparedBy = QString::fromStdString(project.site.preparedBy);
    r.notes = QString::fromStdString(project.site.notes);
    r.pageSize = reportPageSize();
    r.version = s.version;
    r.written = s.written;
    r.run = s.run;
    // The opening parenthesis comes from the first part and is closed after "times in years". An
    // SI project reads "SI (m, m/d, m²; concentrations in …; times in years)".
    r.units = QString(units.system == UnitSystem::SI ? "SI (m, m/d, m²" : "US (ft, ft/yr, sq ft") +
              "; concentrations in " + QString::fromUtf8(concentrationUnitName(units.concentration).data()) +
              "; times in years)";
    const bool single = in.optrunsingle;
    // A batch is always reported as Domenico's solution, whatever the project chose.
    const Solution solution = single ? project.solution : Solution::Domenico;
    r.solution = QString::fromUtf8(solutionCaption(solution).data());

    if (single) {
        // Which run is named depends on chkDomenico and, for a COC-only run, on whether the mode
        // is kRunCocOnlyConcentration.
        r.options.emplace_back("Run", in.chkDomenico ? (mode == kRunCocOnlyConcentration
                                                            ? "COC only, concentration at a point"
                                                            : "COC only, plume area")
                                                     : "Single dataset, ethanol two-zone");
        r.options.emplace_back("State", in.opttrans ? "Transient" : "Steady state");
        if (!in.chkDomenico)
            r.options.emplace_back("Ethanol decay", in.ethFirstOrder ? "First order" : "Zero order");
        r.options.emplace_back("COC decay", in.cocFirstOrder ? "First order" : "Zero order");
        r.options.emplace_back("Decaying source", in.ChkDecaySr ? "Yes" : "No");
        r.options.emplace_back("Solution", r.solution);
    } else {
        // A batch without stored choices falls back on a default RunChoices. An order other than 1
        // reads as zero order.
        const RunChoices choices = in.choices.value_or(RunChoices{});
        r.options.emplace_back("Run", "Multiple datasets");
        r.options.emplace_back("Ethanol decay", choices.EthOrder == 1 ? "First order" : "Zero order");
        r.options.emplace_back("COC decay", choices.CocOrder == 1.0f ? "First order" : "Zero order");
    }
    // Walks the text boxes in MainWindowInputs order. Each box the run reads gets its field name,
    // with the unit in parentheses, and its text as typed.
    for (const auto& [box, defaultText] : MainWindowInputs::textBoxes()) {
        if (!readByTheRun(box, in, mode))
            continue;
        QString caption = QString::fromStdString(fieldName(box));
        if (const QString unit = unitOf(box, units); !unit.isEmpty())
            caption += " (" + unit + ")";
        r.inputs.emplace_back(caption, QString::fromStdString(in[box]));
    }

    if (single) {
        // A label the run did not produce gives an empty value rather than a missing row, so the
        // results always keep their five captions.
        auto label = [&](const std::string& key) {
            auto it = s.labels.find(key);
            return it == s.labels.end() ? QString() : it->second;
        };
        for (const auto& [caption, key] : kResultLabels)
            r.results.emplace_back(caption, label(key));
        // What the run gave, which says so when the exact solution was chosen but not computed.
        if (const QString named = label("frmoutnum.lblsolution"); named.startsWith("Solution: "))
            r.solution = named.mid(10);
        // Both grid spacings take txtcolsp's unit, and their values come from the plume-area
        // window's labels.
        const QString unit = unitOf("txtcolsp", units);
        r.results.emplace_back("Grid spacing (used in the plot) along the flow direction (" + unit + ")",
                               label("frmoutarea.lblgrx"));
        r.results.emplace_back("Grid spacing (used in the plot) transverse to the flow direction (" + unit + ")",
                               label("frmoutarea.lblgry"));

        // Counts only the figures pushed in this block, so the profile becomes Figure 1 when no
        // plume figure was given.
        int number = 0;
        if (s.plumeFigure)
            r.figures.push_back(
                {"Plume figure", s.plumeFigure, s.plumeTag,
                 QString("Figure %1. Plume area: the grid cells at or above the target concentration, from Domenico's "
                         "solution (as published), as written to OutArea-1.xlsx.%2")
                     .arg(++number)
                     .arg(solution == Solution::Domenico
                              ? QString()
                              : QString(" The exact solution's area is given beside Domenico's in the results."))});
        if (s.profileChart) {
            // A profile drawn from the exact solution alone wins over one that also has it;
            // otherwise the profile is Domenico's alone.
            const QString drawn = s.profileExactAlone ? "the exact solution (numerically integrated)"
                                  : s.profileHasExact ? "Domenico's solution (as published) and, dashed, the exact "
                                                        "solution"
                                                      : "Domenico's solution (as published), as written to CvsX-1.xlsx";
            r.figures.push_back({"Concentration along the centerline", s.profileChart, s.profileTag,
                                 QString("Figure %1. COC concentration along the centre line of the plume from %2, "
                                         "with the target concentration.")
                                     .arg(++number)
                                     .arg(drawn)});
        }
    }
    // The timeline table appears when there is a series, or a note that says why none was
    // computed. With neither, the report has no such section.
    if (s.timeline || !s.timelineNote.isEmpty()) {
        RunReport::Table t{"Plume over time", {}, {}, {}};
        if (s.timeline) {
            const TimelineResults& series = *s.timeline;
            t.lead << "Each time below is a transient run of its own with the inputs above (" +
                          QString::number(series.steps.size()) +
                          " times from a month to the domain's travel time); the receptor lies at the observation "
                          "point's distance.";
            t.lead << timelineFindings(series, units);
            t.columns = timelineColumns(series, units);
            t.rows = timelineRows(series, units);
            // Numbering continues from the figures already pushed: after a plume and a profile
            // figure, the extent chart is Figure 3. Both timeline figures carry s.run as their
            // tag.
            int number = static_cast<int>(r.figures.size());
            if (s.timelineExtent)
                r.figures.push_back({"Plume over time: length and area", s.timelineExtent, s.run,
                                     QString("Figure %1. Plume length and area against time, each time a transient run "
                                             "of Domenico's solution, as listed under \"Plume over time\".")
                                         .arg(++number)});
            if (s.timelineDischarge)
                r.figures.push_back({"Plume over time: mass discharge", s.timelineDischarge, s.run,
                                     QString("Figure %1. Mass discharge across the receptor's plane (n·v·W·Z times the "
                                             "one-dimensional solution) against time.")
                                         .arg(++number)});
        } else {
            // Without a series, the table has only this lead and no columns, so PageFlow::table
            // draws nothing for it.
            t.lead << "Not computed: " + s.timelineNote;
        }
        r.tables.push_back(std::move(t));
    }
    // The assumptions section is always added, before addCalibration puts its own section ahead of
    // it.
    r.closing.push_back(assumptions(s));
    if (s.calibration) {
        addCalibration(r, *s.calibration, units);
        // The calibration chart is numbered after every earlier figure. Its tag is empty, so
        // writeRunReport prints no tag line above it.
        if (s.calibrationChart)
            r.figures.push_back({"Calibration against the monitoring wells", s.calibrationChart, QString(),
                                 QString("Figure %1. Observed and modelled concentrations at the wells against distance.")
                                     .arg(r.figures.size() + 1)});
    }
    return r;
}

// Calls RunPlumeTimeline with a value-initialised second argument. Nothing is caught here, so any
// error it throws reaches the caller.
TimelineResults reportTimeline(const Project& project) { return RunPlumeTimeline(project, {}); }

TimelineChartViews::TimelineChartViews(const TimelineResults& results, UnitChoice units)
{
    // Each chart goes into an antialiased QChartView sized 720 by 480 and shown without appearing.
    // Activating the chart's layout right after showing places the title, axes and legend before
    // anyone paints the view.
    auto view = [](QChart* chart) {
        auto v = std::make_unique<QChartView>(chart);
        v->setRenderHint(QPainter::Antialiasing);
        // Shown off the screen: a view lays its chart (title, axes, legend) out to its size when shown.
        v->setAttribute(Qt::WA_DontShowOnScreen);
        v->resize(720, 480);
        v->show();
        if (QGraphicsLayout* layout = chart->layout())
            layout->activate();
        return v;
    };
    // The views are held by unique_ptrs and deleted with this object, so the widgets that extent()
    // and discharge() return must not outlive it.
    extent_ = view(timelineExtentChart(results, units));
    discharge_ = view(timelineDischargeChart(results, units));
}

TimelineChartViews::~TimelineChartViews() = default;

QWidget* TimelineChartViews::extent() const { return extent_.get(); }

QWidget* TimelineChartViews::discharge() const { return discharge_.get(); }

}  // namespace kestrava::ui
