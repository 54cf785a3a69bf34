/*
 * Runs the calibrate command: it turns the options into a CalibrationRequest, loads the project
 * and an optional wells file, runs the calibration, optionally writes the fitted estimates back
 * into the project, and reports the result as JSON or as text. Both reporters read the same
 * CalibrationResults and pass each model-unit value through Shown, so that numbers appear in the
 * project's chosen units. Saving happens before any output so that the report can name the saved
 * file. The exit code is 2 for bad options, 1 for a run error or a fit that did not converge, and
 * 0 otherwise.
 */
#include "app/CalibrateCommand.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextEncoding.h"
#include "core/TextToNumber.h"
#include "run/Calibration.h"
#include "run/ProjectFile.h"
#include "run/Units.h"
#include "run/Wells.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <ostream>
#include <stdexcept>

namespace kestrava {

namespace {

using nlohmann::json;

// About four significant digits: what an estimate with an interval deserves.
std::string shown(double value)
{
    // NaN and infinities print as "n/a" and never reach the formatter.
    if (!std::isfinite(value))
        return "n/a";
    // The predicate accepts a candidate text only when its parsed value lies within 5e-4 of the
    // value, relative to the value's size. For 123.456 the tolerance is about 0.062, so "123.5"
    // (off by 0.044) passes and "123" (off by 0.456) fails. For a value of 0 the tolerance is 0,
    // so only an exact text passes.
    return formatShortest(value, [&](const std::string& text) {
        const std::optional<double> v = parseNumber(text, '.');
        return v && std::fabs(*v - value) <= 5e-4 * std::fabs(value);
    }, '.');
}

std::string signedShown(double value)
{
    std::string text = shown(value);
    // Only positive values gain a '+'. Negative values already carry '-', and zero stays unsigned.
    if (value > 0)
        text.insert(text.begin(), '+');
    return text;
}

// JSON cannot hold NaN or infinity, so such values are written as null.
json numberOrNull(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// Holds the project's unit choice and converts model values for display. Each fitted parameter
// converts by its own quantity, taken from fitParameterQuantity.
struct Shown {
    UnitChoice units;
    double length(double ft) const { return fromModel(ft, Quantity::Length, units); }
    double concentration(double mgL) const { return fromModel(mgL, Quantity::Concentration, units); }
    std::string lengthUnit() const { return std::string(unitName(Quantity::Length, units)); }
    std::string concentrationUnit() const { return std::string(unitName(Quantity::Concentration, units)); }
    double estimate(FitParameter p, double v) const { return fromModel(v, fitParameterQuantity(p), units); }
    std::string estimateUnit(FitParameter p) const { return std::string(unitName(fitParameterQuantity(p), units)); }
};

// Builds the machine-readable report. Every value is in display units except time, which stays in
// years, and the residuals, which are log10 differences.
json resultsJson(const CalibrationResults& r, const Shown& s)
{
    const WellCalibration& f = r.fit;
    json j;
    j["command"] = "calibrate";
    j["solution"] = std::string(toString(r.solution));
    json estimates = json::object();
    for (const FittedParameter& e : f.estimates) {
        // Estimates are keyed by parameter name. The at_bound flags tell whether that end of the
        // interval stops at a parameter bound rather than being a true confidence limit.
        estimates[std::string(fitParameterName(e.parameter))] = {
            {"value", s.estimate(e.parameter, e.value)},
            {"lower", s.estimate(e.parameter, e.lower)},
            {"upper", s.estimate(e.parameter, e.upper)},
            {"unit", s.estimateUnit(e.parameter)},
            {"start", s.estimate(e.parameter, e.start)},
            {"lower_at_bound", e.lowerAtBound},
            {"upper_at_bound", e.upperAtBound}};
    }
    j["estimates"] = std::move(estimates);
    json wells = json::array();
    for (const FittedWell& w : f.wells) {
        // The well name is escaped because nlohmann's dump throws on invalid UTF-8.
        json one = {{"well", escapeInvalidUtf8(w.well.name)},
                    {"x", s.length(w.well.x)},
                    {"y", s.length(w.well.y)},
                    {"z", s.length(w.well.z)},
                    {"time", w.well.time ? json(*w.well.time) : json(nullptr)},
                    {"concentration", w.well.concentration ? json(s.concentration(*w.well.concentration))
                                                           : json(nullptr)},
                    {"detection_limit", w.well.detectionLimit ? json(s.concentration(*w.well.detectionLimit))
                                                              : json(nullptr)},
                    {"non_detect", !w.well.detected()},
                    {"modelled", numberOrNull(s.concentration(w.modelled))},
                    {"residual", numberOrNull(w.residual)},
                    {"fitted", w.fitted}};
        wells.push_back(std::move(one));
    }
    j["wells"] = std::move(wells);
    j["rms_log10"] = f.rmsLog10;
    j["fitted_wells"] = f.fittedWells;
    j["degrees_of_freedom"] = f.degreesOfFreedom;
    j["interval_method"] = std::string(intervalMethodName(f.intervalMethod));
    // The confidence level is fixed at 0.95, matching the "95 %" wording of the text report.
    j["confidence"] = 0.95;
    j["reciprocal_condition"] = f.reciprocalCondition;
    if (f.correlation) {
        json names = json::array();
        for (const FittedParameter& e : f.estimates)
            names.push_back(std::string(fitParameterName(e.parameter)));
        json matrix = json::array();
        // The correlation matrix is stored flat and row-major as p by p, so entry (a, b) sits at
        // a*p+b.
        const std::size_t p = f.estimates.size();
        for (std::size_t a = 0; a < p; ++a) {
            json row = json::array();
            for (std::size_t b = 0; b < p; ++b)
                row.push_back(numberOrNull((*f.correlation)[a * p + b]));
            matrix.push_back(std::move(row));
        }
        j["correlation"] = {{"names", names}, {"matrix", matrix}};
    } else {
        j["correlation"] = nullptr;
    }
    if (f.centreline.computed)
        j["centreline_rate"] = {{"method", "Buscheck-Alcantar (1995), centre-line first-order rate"},
                                {"value", f.centreline.rate},
                                {"unit", "1/yr"},
                                {"slope_ln_concentration", s.length(1.0) > 0 ? f.centreline.slope / s.length(1.0) : 0},
                                {"slope_unit", "1/" + s.lengthUnit()},
                                {"wells", f.centreline.wells}};
    else
        j["centreline_rate"] = {{"method", "Buscheck-Alcantar (1995), centre-line first-order rate"},
                                {"computed", false},
                                {"note", f.centreline.note}};
    j["converged"] = f.converged;
    j["iterations"] = f.iterations;
    return j;
}

void printResults(const CalibrationResults& r, const Shown& s, std::ostream& out)
{
    const WellCalibration& f = r.fit;
    // Wells that were not fitted are counted as source wells. They are listed but take no part in
    // the fit.
    const int sourceWells = static_cast<int>(f.wells.size()) - f.fittedWells;
    out << "Calibration with " << solutionCaption(r.solution) << ": " << f.fittedWells << " wells fitted";
    if (sourceWells > 0)
        out << " (" << sourceWells << " in the source, shown, not fitted)";
    out << "; 95 % intervals by " << intervalMethodName(f.intervalMethod) << '\n';
    for (const FittedParameter& e : f.estimates) {
        const std::string unit = s.estimateUnit(e.parameter);
        const std::string u = unit.empty() ? "" : " " + unit;
        // A "<=" or ">=" prefix marks an interval end that stopped at a bound, mirroring the JSON
        // at_bound flags.
        out << fitParameterName(e.parameter) << " = " << shown(s.estimate(e.parameter, e.value)) << u << " (95 %: "
            << (e.lowerAtBound ? "<= " : "") << shown(s.estimate(e.parameter, e.lower)) << " to "
            << (e.upperAtBound ? ">= " : "") << shown(s.estimate(e.parameter, e.upper)) << u << "; start "
            << shown(s.estimate(e.parameter, e.start)) << u << ")\n";
    }
    out << "rms_log10 = " << shown(f.rmsLog10) << " over " << f.fittedWells << " wells, " << f.degreesOfFreedom
        << " degrees of freedom\n";
    // The correlation section is printed only when two or more parameters are estimated.
    if (f.estimates.size() > 1) {
        out << "correlation:";
        if (!f.correlation) {
            // A missing correlation matrix is reported as the wells failing to separate the
            // parameters.
            out << " not available (the wells do not determine the inputs apart)\n";
        } else {
            out << '\n';
            const std::size_t p = f.estimates.size();
            for (std::size_t a = 0; a < p; ++a) {
                out << "  " << fitParameterName(f.estimates[a].parameter) << ':';
                for (std::size_t b = 0; b < p; ++b)
                    out << ' ' << formatFixed((*f.correlation)[a * p + b], '.');
                out << '\n';
            }
        }
    }
    out << "wells (residual = log10 observed - log10 model):\n";
    for (const FittedWell& w : f.wells) {
        out << "  " << w.well.name << " at (" << shown(s.length(w.well.x)) << ", " << shown(s.length(w.well.y)) << ", "
            << shown(s.length(w.well.z)) << ") " << s.lengthUnit();
        if (w.well.time)
            out << ", " << shown(*w.well.time) << " yr";
        out << ": observed ";
        // A non-detect prints its detection limit with "<" instead of an observed concentration.
        if (w.well.detected())
            out << formatScientific(s.concentration(*w.well.concentration), '.');
        else
            out << "< " << formatScientific(s.concentration(*w.well.detectionLimit), '.');
        out << ", model " << formatScientific(s.concentration(w.modelled), '.') << ' ' << s.concentrationUnit();
        if (!w.fitted)
            out << ", source well (not fitted)";
        else if (!w.well.detected() && w.residual == 0)
            out << ", residual 0 (below its limit)";
        else
            out << ", residual " << signedShown(w.residual);
        out << '\n';
    }
    out << "centre-line rate (Buscheck & Alcantar 1995) = ";
    if (f.centreline.computed)
        out << shown(f.centreline.rate) << " 1/yr from " << f.centreline.wells << " wells (with the project's alpha_x)\n";
    else
        out << "not computed: " << f.centreline.note << '\n';
}

}  // namespace

int executeCalibrate(const CalibrateOptions& options, std::ostream& out, std::ostream& err)
{
    CalibrationRequest request;
    try {
        // Any std::invalid_argument thrown while parsing the options is caught below, reported and
        // given exit code 2, before any file is opened.
        request.parameters = parseFitList(options.fit);
        const std::optional<Solution> solution =
            options.solution.empty() ? Solution::Domenico : parseSolution(options.solution);
        if (!solution || *solution == Solution::Both)
            throw std::invalid_argument("--solution takes domenico or exact, not '" + options.solution + "'");
        request.solution = *solution;
    } catch (const std::invalid_argument& e) {
        err << "kestrava-cli: calibrate: " << e.what() << '\n';
        return 2;
    }
    try {
        Project project = loadProject(options.project);
        checkNumberTexts(project, options.project);
        if (!options.wells.empty())
            request.wells = readWellsFile(options.wells, project.unitChoice());
        const CalibrationResults results = RunCalibration(project, request, options.project);
        const Shown s{project.unitChoice()};
        std::string saved;
        // Estimates are saved only after a converged fit. Supplied wells are stored in the project
        // along with them.
        if (options.save && results.fit.converged) {
            applyEstimates(project, results.fit);
            if (request.wells)
                setProjectWells(project, *request.wells);
            saveProject(project, options.project);
            saved = options.project;
        }
        if (options.json) {
            json j = resultsJson(results, s);
            // "saved" is null when nothing was written, so consumers can tell a save from no save.
            j["saved"] = saved.empty() ? json(nullptr) : json(escapeInvalidUtf8(saved));
            out << j.dump(2) << '\n';
        } else {
            printResults(results, s, out);
            if (!saved.empty())
                out << "saved into " << saved << '\n';
        }
        // The non-convergence message comes after the report, so the unconverged results are still
        // shown before exit code 1.
        if (!results.fit.converged) {
            err << "kestrava-cli: calibrate: the fit did not converge (" << results.fit.solverReport
                << "); nothing was saved\n";
            return 1;
        }
        return 0;
    } catch (const RunError& e) {
        err << "kestrava-cli: calibrate: " << e.description() << '\n';
        return 1;
    }
}

}  // namespace kestrava
