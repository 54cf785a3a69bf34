/*
 * Calibrates site inputs to well observations by fitting the logarithm of each named input so that
 * modelled concentrations match measured ones in log10. CalibrateToWells checks the parameters and
 * the wells, then builds a LeastSquaresProblem whose residuals copy the site, apply exp(θ) through
 * setParameterValue and evaluate each well outside the source with Domenico's solution or the
 * exact one. It solves that problem and derives intervals with fitStatistics. Estimates and
 * interval ends are mapped back with exp, every well is evaluated again at the estimates for the
 * report, and a centre-line decay rate is estimated separately from the detected concentrations.
 */
#include "model/fit/WellCalibration.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/SiteInputs.h"
#include "core/TextToNumber.h"
#include "model/exact/ExactPlume.h"
#include "model/exact/ExactSolution.h"
#include "model/solutions/PointSolution.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrava {

namespace {

// The inputs that can be fitted, in the order fitParameters returns and parseFitParameter
// searches.
constexpr std::array kParameters = {FitParameter::CocDecayRate,           FitParameter::AlphaX,
                                    FitParameter::AlphaY,                 FitParameter::CocSourceConcentration,
                                    FitParameter::SourceZonesScale,       FitParameter::SourceDecayRate};

// A fitted input moves at most this factor from its start either way.
constexpr double kReach = 1e6;

[[noreturn]] void refuse(const std::string& why) { throw RunError(ErrorNumber::InvalidArgument, why); }

std::string number(double v) { return formatShortest(v, '.'); }

// The counts mirror the fit: wells in the source plane get no residual, so only wells beyond it
// count toward the n > p that fitStatistics needs and toward one detected well per parameter.
void checkWells(const WellCalibrationRequest& request)
{
    const RunState& rs = request.site;
    int beyondSource = 0;
    int detected = 0;
    for (const Well& w : request.wells) {
        // !(t > 0) also refuses a NaN time.
        if (w.time && !(*w.time > 0))
            refuse("The " + wellLabel(w) + " was sampled at " + number(*w.time) +
                   " yr: a well's time counts from the source's appearance and must be above 0");
        if (w.x > rs.DomainLen)
            refuse("The " + wellLabel(w) + " lies at x = " + number(w.x) + " ft, beyond the domain (" +
                   number(rs.DomainLen) + " ft): raise domain_length or leave the well out");
        if (!w.detected() && !w.detectionLimit)
            refuse("The " + wellLabel(w) + " has neither a concentration nor a detection limit");
        if (w.inSource())
            continue;
        ++beyondSource;
        if (w.detected())
            ++detected;
    }
    const auto p = static_cast<int>(request.parameters.size());
    if (detected == 0)
        refuse("No well beyond the source (x > 0) has a detected concentration (" + std::to_string(beyondSource) +
               " such wells, all non-detects or none): there is nothing to fit");
    // For 2 parameters at least 3 wells beyond the source are needed, and at least 2 of them must
    // be detected.
    if (beyondSource <= p)
        refuse(std::to_string(beyondSource) + (beyondSource == 1 ? " well" : " wells") + " beyond the source for " +
               std::to_string(p) + (p == 1 ? " parameter" : " parameters") +
               ": a fit with an interval needs more wells beyond the source than parameters (at least " +
               std::to_string(p + 1) + ")");
    if (detected < p)
        refuse(std::to_string(detected) + " detected " + (detected == 1 ? "well" : "wells") +
               " beyond the source for " + std::to_string(p) +
               " parameters: a fit needs at least one detected well per parameter");
}

void checkParameters(const WellCalibrationRequest& request)
{
    const RunState& rs = request.site;
    if (request.parameters.empty())
        refuse("Name at least one input to fit: " + [] {
            std::string names;
            for (FitParameter p : kParameters)
                names += (names.empty() ? "" : ", ") + std::string(fitParameterName(p));
            return names;
        }());
    for (std::size_t i = 0; i < request.parameters.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (request.parameters[i] == request.parameters[j])
                refuse(std::string(fitParameterName(request.parameters[i])) + " is named twice among the inputs to fit");
    const auto named = [&](FitParameter p) {
        return std::find(request.parameters.begin(), request.parameters.end(), p) != request.parameters.end();
    };
    // Both parameters write C0Coc in setParameterValue, so the fit could not tell them apart.
    if (named(FitParameter::CocSourceConcentration) && named(FitParameter::SourceZonesScale))
        refuse("coc_source_concentration and source_zones_scale both set the source's concentration: fit one of "
               "them");
    for (FitParameter p : request.parameters) {
        if (p == FitParameter::CocDecayRate && !rs.cocFirstOrder())
            refuse("coc_decay_rate is the first-order rate, but the site's COC decays at zero order (coc_decay=zero)");
        // A zero source decay rate would also fail the positive-start check below; this check
        // gives a message that names the setting.
        if (p == FitParameter::SourceDecayRate && rs.Ks == 0)
            refuse("source_decay_rate is fitted only for a decaying source (decaying_source=yes with a rate above 0 "
                   "as the start)");
        // Each input is fitted as its logarithm, so its start must be above 0; !(start > 0) also
        // refuses NaN.
        const double start = parameterValue(rs, p);
        if (!(start > 0))
            refuse(std::string(fitParameterName(p)) + " starts at " + number(start) +
                   ": a fit starts from a positive value (type a first guess in the project)");
    }
    if (request.exact && !rs.cocFirstOrder())
        refuse("The exact solution exists for first-order decay only: fit with Domenico's solution");
}

// The shortest decimal of a single-precision input (4.62, not 4.619999885559082).
double asTyped(float value)
{
    // formatShortest is given a test that a candidate text parses back to the same float, so the
    // decimal returned is the shortest that rounds to value.
    return *parseNumber(formatShortest(value, [&](const std::string& text) {
        const std::optional<double> v = parseNumber(text, '.');
        return v && static_cast<float>(*v) == value;
    }, '.'), '.');
}

// Every well not in the source plane, in input order; residual k belongs to wells[fitted[k]].
std::vector<std::size_t> fittedIndices(const std::vector<Well>& wells)
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < wells.size(); ++i)
        if (!wells[i].inSource())
            indices.push_back(i);
    return indices;
}

}  // namespace

std::string wellLabel(const Well& well)
{
    std::string label = "well " + (well.name.empty() ? std::string("(unnamed)") : well.name);
    if (well.line > 0)
        label += " (line " + std::to_string(well.line) + ")";
    return label;
}

std::span<const FitParameter> fitParameters() { return kParameters; }

// Except for source_zones_scale, these names are also the site-input names that parameterRange
// looks up.
std::string_view fitParameterName(FitParameter parameter)
{
    switch (parameter) {
    case FitParameter::CocDecayRate: return "coc_decay_rate";
    case FitParameter::AlphaX: return "alpha_x";
    case FitParameter::AlphaY: return "alpha_y";
    case FitParameter::CocSourceConcentration: return "coc_source_concentration";
    case FitParameter::SourceZonesScale: return "source_zones_scale";
    case FitParameter::SourceDecayRate: return "source_decay_rate";
    }
    return {};
}

std::optional<FitParameter> parseFitParameter(std::string_view name)
{
    for (FitParameter p : kParameters)
        if (fitParameterName(p) == name)
            return p;
    return std::nullopt;
}

double parameterValue(const RunState& rs, FitParameter parameter)
{
    switch (parameter) {
    case FitParameter::CocDecayRate: return rs.LamdaCoc;
    case FitParameter::AlphaX: return rs.AlfaX;
    case FitParameter::AlphaY: return rs.AlfaY;
    case FitParameter::CocSourceConcentration: return rs.C0Coc;
    // The zones' scale multiplies the current C0, so it starts at 1.
    case FitParameter::SourceZonesScale: return 1.0;
    case FitParameter::SourceDecayRate: return rs.Ks;
    }
    return 0;
}

// Values are stored in single precision. The caller applies them to a fresh copy of the site for
// each θ, so the zones' scale multiplies C0 once rather than compounding.
void setParameterValue(RunState& rs, FitParameter parameter, double value)
{
    const auto v = static_cast<float>(value);
    switch (parameter) {
    case FitParameter::CocDecayRate: rs.LamdaCoc = v; break;
    case FitParameter::AlphaX: rs.AlfaX = v; break;
    case FitParameter::AlphaY: rs.AlfaY = v; break;
    case FitParameter::CocSourceConcentration: rs.C0Coc = v; break;
    // The zones' weights are relative to the inner concentration (C0): scaling C0 scales them all.
    case FitParameter::SourceZonesScale: rs.C0Coc = static_cast<float>(rs.C0Coc * value); break;
    case FitParameter::SourceDecayRate: rs.Ks = v; break;
    }
}

ParameterRange parameterRange(const RunState& rs, FitParameter parameter)
{
    // The scale's range is the concentration's range divided by the current C0, which keeps
    // scale·C0 within it: 0 to 1000 mg/L with C0 = 10 gives 0 to 100.
    if (parameter == FitParameter::SourceZonesScale) {
        const ParameterRange concentration = parameterRange(rs, FitParameter::CocSourceConcentration);
        return {concentration.min / rs.C0Coc, concentration.max / rs.C0Coc};
    }
    const SiteInput* input = findSiteInputByName(fitParameterName(parameter));
    return {input->range.min, input->range.max};
}

double WellConcentration(const RunState& rs, const Well& well, bool exact)
{
    // A well without its own sampling time is evaluated at the site's simulation time.
    const double t = well.time ? *well.time : rs.SimTime;
    if (well.inSource()) {
        // Domenico's solution divides by x: in the source plane both take the plane's own value.
        ExactSite site = ExactCocSite(rs, rs.C0Coc, 0);
        site.t = t;
        return ExactSolution(site).concentration(0, well.y, well.z);
    }
    if (exact) {
        ExactSite site = ExactCocSite(rs, rs.C0Coc, rs.LamdaCoc);
        site.t = t;
        return ExactSolution(site).concentration(std::max(well.x, 0.0), well.y, well.z);
    }
    // Domenico's point solution takes single-precision coordinates and time, with x clamped at the
    // source plane.
    const ObservationPoint at{static_cast<float>(std::max(well.x, 0.0)), static_cast<float>(well.y),
                              static_cast<float>(well.z)};
    return Concentration(TransportOf(rs, rs.RCoc, static_cast<float>(t)), SourceOf(rs, rs.Ks), CocDecay(rs), at,
                         rs.C0Coc);
}

// Residuals are in log10: a detect gives log10(measured) − log10(modelled), so a model twice too
// high gives about −0.301. A non-detect counts only when the model exceeds its limit: a limit of
// 0.001 and a model of 0.01 give −3 − (−2) = −1. The model is floored at kConcentrationFloor so a
// zero has a finite log.
double WellResidual(const Well& well, double modelled)
{
    const double model = std::log10(std::max(modelled, kConcentrationFloor));
    if (well.detected())
        return std::log10(*well.concentration) - model;
    const double limit = std::log10(*well.detectionLimit);
    return model > limit ? limit - model : 0.0;
}

// Regresses ln C on x over detected centre-line wells and turns the fall-off k = −slope into λ =
// v′/(4αx)·((1 + 2αx·k)² − 1): with v′ = 100 ft/yr, αx = 10 ft and k = 0.01 /ft the factor is 1.2,
// so λ = 2.5·0.44 = 1.1 /yr.
CentrelineRate BuscheckAlcantarRate(std::span<const Well> wells, double retardedVelocity, double alphaX,
                                    double halfWidth)
{
    CentrelineRate r;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Well& w : wells) {
        if (w.x < 0 || !w.detected() || std::fabs(w.y) > halfWidth)
            continue;
        const double y = std::log(*w.concentration);
        sx += w.x;
        sy += y;
        sxx += w.x * w.x;
        sxy += w.x * y;
        ++r.wells;
    }
    const double n = r.wells;
    const double spread = sxx - sx * sx / n;
    // The spread is zero when every well shares one x; with no wells it is NaN, which !(spread >
    // 0) also turns away.
    if (r.wells < 2 || !(spread > 0)) {
        r.note = "needs detected wells at two distances or more along the centre line (|y| <= half the source "
                 "width, x > 0)";
        return r;
    }
    r.slope = -(sxy - sx * sy / n) / spread;
    // A zero or rising slope gives no rate.
    if (!(r.slope > 0)) {
        r.note = "the concentrations do not fall along the centre line";
        return r;
    }
    const double factor = 1 + 2 * alphaX * r.slope;
    r.rate = retardedVelocity / (4 * alphaX) * (factor * factor - 1);
    r.computed = true;
    return r;
}

WellCalibration CalibrateToWells(const WellCalibrationRequest& request)
{
    checkParameters(request);
    checkWells(request);
    const std::vector<std::size_t> fitted = fittedIndices(request.wells);
    const std::size_t p = request.parameters.size();

    LeastSquaresProblem problem;
    problem.residualCount = static_cast<int>(fitted.size());
    if (request.stop)
        problem.stopRequested = [stop = request.stop] { return stop->requested(); };
    for (FitParameter parameter : request.parameters) {
        const double start = parameterValue(request.site, parameter);
        const ParameterRange range = parameterRange(request.site, parameter);
        // Each bound is the input's own range limited to a factor of kReach either side of the
        // start: a start of 0.5 with a wider range gives 5e-7 to 5e5.
        const double low = std::max(range.min, start / kReach);
        const double high = std::min(range.max, start * kReach);
        // θ is the natural log of the input, so every fitted input stays positive and the solver's
        // steps are relative.
        problem.start.push_back(std::log(start));
        problem.lower.push_back(low > 0 ? std::log(low) : -INFINITY);
        problem.upper.push_back(std::log(high));
    }
    // Copies the site for each θ, so no evaluation sees another's values.
    auto stateOf = [&](std::span<const double> theta) {
        RunState rs = request.site;
        for (std::size_t j = 0; j < p; ++j)
            setParameterValue(rs, request.parameters[j], std::exp(theta[j]));
        return rs;
    };
    // Captures the request and the fitted indices by reference, and both outlive the solve and the
    // statistics. A RunError from a concentration is caught in evaluate and refuses the step, so
    // this function returns true.
    problem.residuals = [&](std::span<const double> theta, std::span<double> residuals) {
        const RunState rs = stateOf(theta);
        auto one = [&](std::size_t k) {
            const Well& w = request.wells[fitted[k]];
            residuals[k] = WellResidual(w, WellConcentration(rs, w, request.exact));
        };
        // The exact evaluations run across wells in parallel: each writes only its own residual k,
        // and the shared state is only read.
        if (request.exact)
            tbb::parallel_for(std::size_t{0}, fitted.size(), one);
        else
            for (std::size_t k = 0; k < fitted.size(); ++k)
                one(k);
        return true;
    };

    const LeastSquaresSolution solution = solveLeastSquares(problem);
    const FitStatistics stats = fitStatistics(problem, solution);

    WellCalibration result;
    result.converged = solution.converged;
    result.iterations = solution.iterations;
    result.solverReport = solution.solverReport;
    result.intervalMethod = stats.method;
    result.correlation = stats.correlation;
    result.reciprocalCondition = stats.reciprocalCondition;
    result.degreesOfFreedom = stats.degreesOfFreedom;
    for (std::size_t j = 0; j < p; ++j) {
        FittedParameter e;
        e.parameter = request.parameters[j];
        // The start is reported as the shortest decimal of its single-precision value.
        e.start = asTyped(static_cast<float>(parameterValue(request.site, e.parameter)));
        e.value = std::exp(solution.theta[j]);
        // The intervals are symmetric or profiled in θ, so after exp they are generally asymmetric
        // around the estimate.
        e.lower = std::exp(stats.intervals[j].lower);
        e.upper = std::exp(stats.intervals[j].upper);
        e.lowerAtBound = stats.intervals[j].lowerAtBound;
        e.upperAtBound = stats.intervals[j].upperAtBound;
        result.estimates.push_back(e);
    }
    // Every well, source wells included, is evaluated again at the estimates; a RunError gives NaN
    // for both the model and the residual instead of ending the report.
    const RunState best = stateOf(solution.theta);
    double sum = 0;
    for (const Well& w : request.wells) {
        FittedWell f;
        f.well = w;
        f.fitted = !w.inSource();
        try {
            f.modelled = WellConcentration(best, w, request.exact);
        } catch (const RunError&) {
            f.modelled = std::nan("");
        }
        f.residual = std::isnan(f.modelled) ? f.modelled : WellResidual(w, f.modelled);
        // Only wells beyond the source enter the RMS, matching the fit's residuals; checkWells
        // requires more of them than parameters, so the division below is never by zero.
        if (f.fitted) {
            sum += f.residual * f.residual;
            ++result.fittedWells;
        }
        result.wells.push_back(std::move(f));
    }
    result.rmsLog10 = std::sqrt(sum / result.fittedWells);
    // The centre-line rate uses the site's inputs as given, not the fitted ones, with v′ = v/R and
    // half the source width as the centre line's limit.
    result.centreline = BuscheckAlcantarRate(request.wells, request.site.Vel / request.site.RCoc, request.site.AlfaX,
                                             request.site.Ys / 2.0);
    return result;
}

}  // namespace kestrava
