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
    if (request.solution == Solution::Both)
        throw RunError(ErrorNumber::InvalidArgument,
                       "A calibration fits with one solution: choose domenico or exact, not both");
    const MainWindowInputs in = runInputsOf(project);
    if (!in.chkDomenico)
        throw RunError(ErrorNumber::InvalidArgument,
                       "The calibration fits the COC-only model: set model=coc-only (the project is a two-zone "
                       "ethanol site)");
    refuseOutOfRange(in, true, decimalMark());

    WellCalibrationRequest fit;
    fit.site = ReadSingleRunState(in);
    fit.site.RunMode = kRunCocOnlyConcentration;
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
    for (SourceZoneText& z : scaled)
        z.concentration = boxText(static_cast<float>(toSingle(z.concentration, mark) * scale), Quantity::None, {}, mark);
    return scaled;
}

void applyEstimates(Project& project, const WellCalibration& fit)
{
    for (const FittedParameter& e : fit.estimates) {
        if (e.parameter == FitParameter::SourceZonesScale) {
            project.inputs.sourceZones = scaledSourceZones(project.inputs.sourceZones, e.value, '.');
            const std::string box(findSiteInputByName("coc_source_concentration")->control);
            project.inputs.set(box, boxText(static_cast<float>(toSingle(project.inputs[box], '.') * e.value),
                                            Quantity::None, {}, '.'));
            continue;
        }
        const SiteInput* input = findSiteInputByName(fitParameterName(e.parameter));
        project.inputs.set(input->control, boxText(static_cast<float>(e.value), fitParameterQuantity(e.parameter),
                                                   project.unitChoice(), '.'));
    }
}

std::string_view intervalMethodName(IntervalMethod method)
{
    return method == IntervalMethod::Covariance ? "covariance" : "profile likelihood";
}

}  // namespace kestrava
