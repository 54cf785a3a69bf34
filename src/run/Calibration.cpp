/*
 * Connects well calibration to the project. It parses which inputs to fit and runs the fit on the
 * COC-only model with one solution, then writes fitted values back into the project's input boxes.
 * It also turns each fitted interval into a truncated log-normal uncertain input that replaces any
 * existing entry for that input. Fitted values are written as text with '.' as the decimal mark in
 * the project's units. The uncertainty distributions are built in model units and converted
 * afterwards.
 */
#include "run/Calibration.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/SiteInputs.h"
#include "core/TextToNumber.h"
#include "run/InputCheck.h"
#include "run/PlumeOverTime.h"
#include "run/ReadInputs.h"
#include "run/Units.h"
#include "run/Wells.h"

#include <cmath>
#include <stdexcept>

namespace kestrava {

std::string fitParameterNames()
{
    std::string names;
    for (FitParameter p : fitParameters())
        names += (names.empty() ? "" : ", ") + std::string(fitParameterName(p));
    return names;
}

std::vector<FitParameter> parseFitList(std::string_view names)
{
    std::vector<FitParameter> parameters;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = names.find(',', start);
        // Splits on commas; only spaces are trimmed from each name, and a name that is not
        // recognised stops the whole list with a message that lists the valid names.
        std::string_view name = names.substr(start, comma == std::string_view::npos ? names.npos : comma - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        const std::optional<FitParameter> p = parseFitParameter(readableName(name));
        if (!p) {
            std::string message(1, '\'');
            message.append(name).append("' is no input a calibration fits (").append(fitParameterNames()).append(")");
            throw std::invalid_argument(message);
        }
        parameters.push_back(*p);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return parameters;
}

CalibrationResults RunCalibration(const Project& project, const CalibrationRequest& request, const std::string& source)
{
    // A fit needs a single solution, so Both is refused before the project is read.
    if (request.solution == Solution::Both)
        throw RunError(ErrorNumber::InvalidArgument,
                       "A calibration fits with one solution: choose domenico or exact, not both");
    const MainWindowInputs in = runInputsOf(project);
    if (!in.chkDomenico)
        throw RunError(ErrorNumber::InvalidArgument,
                       "The calibration fits the COC-only model: set model=coc-only (the project is a two-zone "
                       "ethanol site)");
    // Inputs out of their allowed ranges are refused before any fitting starts.
    refuseOutOfRange(in, true, decimalMark());

    WellCalibrationRequest fit;
    fit.site = ReadSingleRunState(in);
    // The run mode is forced to COC-only concentration whatever the project asked for.
    fit.site.RunMode = kRunCocOnlyConcentration;
    // Wells given with the request take precedence over the project's own wells.
    fit.wells = request.wells ? *request.wells : projectWells(project, source);
    if (fit.wells.empty())
        throw RunError(ErrorNumber::InvalidArgument,
                       "No wells to calibrate against: give a wells file (--wells) or a project with a \"wells\" "
                       "section");
    fit.parameters = request.parameters;
    fit.exact = request.solution == Solution::Exact;
    fit.stop = request.stop;
    return {CalibrateToWells(fit), request.solution};
}

Quantity fitParameterQuantity(FitParameter parameter)
{
    return boxQuantity(fitParameterName(parameter));
}

SourceZoneTexts scaledSourceZones(const SourceZoneTexts& zones, double scale, char mark)
{
    SourceZoneTexts scaled = zones;
    // Each concentration is read with the given mark, scaled, and written back with the same mark
    // at single precision.
    for (SourceZoneText& z : scaled)
        z.concentration = boxText(static_cast<float>(toSingle(z.concentration, mark) * scale), Quantity::None, {}, mark);
    return scaled;
}

void applyEstimates(Project& project, const WellCalibration& fit)
{
    for (const FittedParameter& e : fit.estimates) {
        // The source-zone scale has no box of its own: it multiplies both the zone concentrations
        // and the COC source concentration box.
        if (e.parameter == FitParameter::SourceZonesScale) {
            project.inputs.sourceZones = scaledSourceZones(project.inputs.sourceZones, e.value, '.');
            const std::string box(findSiteInputByName("coc_source_concentration")->control);
            project.inputs.set(box, boxText(static_cast<float>(toSingle(project.inputs[box], '.') * e.value),
                                            Quantity::None, {}, '.'));
            continue;
        }
        const SiteInput* input = findSiteInputByName(fitParameterName(e.parameter));
        // Other estimates are written in the project's chosen units.
        project.inputs.set(input->control, boxText(static_cast<float>(e.value), fitParameterQuantity(e.parameter),
                                                   project.unitChoice(), '.'));
    }
}

namespace {

// The standard normal's 97.5 % point.
constexpr double kZ975 = 1.959963984540054;

// Log-normal with `lower` and `upper` as its 2.5 and 97.5 percentiles, truncated to `range`.
Distribution logNormalThrough(double lower, double upper, const InputRange& range)
{
    Distribution d;
    d.kind = DistributionKind::LogNormal;
    d.mean = (std::log(lower) + std::log(upper)) / 2;
    // Log-normal parameters chosen so that lower and upper fall at the 2.5 % and 97.5 % points;
    // for lower 2 and upper 8, mu is ln 4 (median 4, their geometric mean) and sigma is ln 4 /
    // 3.92 ≈ 0.354.
    d.sd = (std::log(upper) - std::log(lower)) / (2 * kZ975);
    d.min = range.min;
    d.max = range.max;
    return d;
}

}  // namespace

UncertaintySettings uncertaintyFromCalibration(const Project& project, const WellCalibration& fit)
{
    // Built in the model's units against the table's ranges, then converted as the section is.
    UncertaintySettings fitted;
    const RunState site = ReadSingleRunState(runInputsOf(project));
    for (const FittedParameter& e : fit.estimates) {
        const bool scale = e.parameter == FitParameter::SourceZonesScale;
        const SiteInput* input =
            findSiteInputByName(scale ? std::string_view("coc_source_concentration") : fitParameterName(e.parameter));
        // A scale estimate is turned into a concentration interval: scale 0.5 to 2 with a source
        // concentration of 10 gives 5 to 20.
        const double factor = scale ? site.C0Coc : 1.0;
        // Logarithms need a positive lower bound and upper above lower, so other intervals are
        // refused.
        if (!(e.lower > 0) || !(e.upper > e.lower))
            throw RunError(ErrorNumber::InvalidArgument,
                           std::string(fitParameterName(e.parameter)) + "'s interval " + formatShortest(e.lower, '.') +
                               " to " + formatShortest(e.upper, '.') + " gives no distribution");
        UncertainInput u{std::string(input->control), logNormalThrough(e.lower * factor, e.upper * factor, input->range)};
        checkUncertainInput(u);
        fitted.plan.inputs.push_back(std::move(u));
    }
    // The fitted inputs are built in the default units and then converted to the project's units.
    fitted = convertUncertainty(fitted, UnitChoice{}, project.unitChoice());

    UncertaintySettings settings = project.uncertainty.value_or(UncertaintySettings{});
    for (UncertainInput& u : fitted.plan.inputs) {
        // An existing entry for the same input is dropped, whether it names the input or its box,
        // so each fitted input appears once.
        std::erase_if(settings.plan.inputs, [&](const UncertainInput& kept) {
            const SiteInput* a = findSiteInput(kept.name);
            return kept.name == u.name || (a && a->control == u.name);
        });
        settings.plan.inputs.push_back(std::move(u));
    }
    // After the merge, the inputs are put back into draw order.
    sortInDrawOrder(settings.plan.inputs);
    return settings;
}

std::string_view intervalMethodName(IntervalMethod method)
{
    // Any method other than Covariance is named profile likelihood.
    return method == IntervalMethod::Covariance ? "covariance" : "profile likelihood";
}

}  // namespace kestrava
