#include "run/UncertaintyRun.h"

#include "core/Frontend.h"
#include "core/NumberFormat.h"
#include "core/ReplacementFile.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "export/Workbook.h"
#include "model/CheckedMath.h"
#include "model/ExactPlume.h"
#include "run/PlumeSequences.h"
#include "run/ReadInputs.h"
#include "run/Units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kestrava {
namespace {

namespace fs = std::filesystem;

// The uncertainty section the run needs.
const UncertaintySettings& settingsOf(const Project& project)
{
    if (!project.uncertainty)
        throw RunError(ErrorNumber::InvalidArgument, "The project has no uncertainty section: no input has a distribution");
    return *project.uncertainty;
}

// A front end that keeps the last message, which says why a realisation stopped.
class ReasonFrontend : public SilentFrontend {
public:
    void handle(const FrontendEvent& e) override
    {
        if (const auto* shown = std::get_if<event::ShowMessage>(&e))
            last = shown->message.prompt;
    }
    std::string last;
};

// A column heading of a drawn input: its readable name and its unit in the project's units,
// "hydraulic_conductivity (ft/yr)"; the name alone for a pure number.
std::string inputHeading(const UncertainInput& input, UnitChoice units)
{
    const std::string_view unit = unitName(boxQuantity(input.name), units);
    std::string heading(readableName(input.name));
    if (!unit.empty())
        heading.append(" (").append(unit).append(")");
    return heading;
}

// The result columns: model units whatever the project's.
constexpr std::array<const char*, 3> kResultHeadings = {"ethanol_zone_length (ft)", "plume_length (ft)",
                                                        "plume_area (sq ft)"};

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

RealisationResult EvaluateRealisationOf(const Project& project, const std::vector<double>& values)
{
    const UncertaintySettings& settings = settingsOf(project);
    MainWindowInputs in = project.inputs;
    bool velocityFromDarcy = false;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& name = settings.plan.inputs[k].name;
        in.set(name, formatShortest(values[k], '.'));  // as a project's text box holds it
        const std::string_view readable = readableName(name);
        velocityFromDarcy = velocityFromDarcy || readable == "hydraulic_conductivity" ||
                            readable == "hydraulic_gradient" || readable == "porosity";
    }
    RealisationResult result;
    try {
        if (velocityFromDarcy) {
            const float K = toSingle(in["txtK"], '.'), i = toSingle(in["txtgrad"], '.'), n = toSingle(in["txtn"], '.');
            in.set("txtvel", formatShortest(checked::div(checked::mul(K, i), n), '.'));
        }
        // The project's texts ('.', its units) as the run reads the window's.
        in = withWindowMark(inputsInModelUnits(in, UnitChoice{project.units, project.concentration}, '.'), decimalMark());
        RunState rs = ReadSingleRunState(in);
        rs.RunMode = in.chkDomenico ? kRunCocOnlyArea : kRunTwoZone;

        if (settings.exactSolution) {
            if (auto why = ExactNotApplicable(rs, !in.chkDomenico))
                return {RealisationStatus::Failed, *why, 0, 0, 0};
            const ExactResults r = in.chkDomenico ? ExactCocOnlyArea(rs) : ExactTwoZone(rs);
            if (r.PlumeLen == 0 || (!in.chkDomenico && r.PlumeLen <= r.Le))
                return {RealisationStatus::Stopped,
                        r.PlumeLen == 0 ? "Plume has reached the end of the domain" : "No COC in the 2nd Zone", r.Le,
                        r.PlumeLen, 0};
            return {RealisationStatus::Completed, "", r.Le, r.PlumeLen, r.PlumeArea};
        }
        ReasonFrontend ui;
        const bool completed = in.chkDomenico ? ComputeCocOnlyPlume(rs, ui) : ComputeTwoZonePlume(rs, ui);
        if (!completed)
            return {RealisationStatus::Stopped, ui.last.empty() ? std::string("Stopped") : ui.last, rs.Le, rs.PlumeLen, 0};
        result = {RealisationStatus::Completed, "", in.chkDomenico ? 0.0 : rs.Le, rs.PlumeLen, rs.PlumeArea};
    } catch (const RunError& e) {
        result = {RealisationStatus::Failed, failureMessage(e), 0, 0, 0};
    }
    return result;
}

UncertaintyResults RunUncertaintyProject(const Project& project, const UncertaintyHooks& hooks)
{
    const UncertaintySettings& settings = settingsOf(project);
    try {
        return RunUncertainty(
            settings.plan, [&](const std::vector<double>& values) { return EvaluateRealisationOf(project, values); },
            hooks);
    } catch (const std::invalid_argument& e) {
        throw RunError(ErrorNumber::InvalidArgument, std::string("Uncertainty run: ") + e.what());
    }
}

void WriteRealisationsCsv(const fs::path& file, const Project& project, const UncertaintyResults& results)
{
    std::ostringstream csv;
    csv << "realisation";
    for (const UncertainInput& input : settingsOf(project).plan.inputs)
        csv << ',' << csvField(inputHeading(input, project.unitChoice()));
    csv << ",status";
    for (const char* heading : kResultHeadings)
        csv << ',' << heading;
    csv << ",reason\r\n";
    for (const Realisation& r : results.realisations) {
        csv << r.index;
        for (double v : r.values)
            csv << ',' << formatShortest(v, '.');
        csv << ',' << toString(r.result.status) << ',' << formatShortest(r.result.Le, '.') << ','
            << formatShortest(r.result.PlumeLen, '.') << ',' << formatShortest(r.result.PlumeArea, '.') << ','
            << csvField(r.result.reason) << "\r\n";
    }
    ReplacementFile replacement(file);
    {
        std::ofstream out(replacement.temporary(), std::ios::binary | std::ios::trunc);
        out << csv.str();
        out.flush();
        if (!out)
            throw RunError(ErrorNumber::PathFileAccess, "Path/File access error: cannot write " + file.string());
    }
    replacement.commit();
}

void WriteRealisationsWorkbook(const fs::path& file, const Project& project, const UncertaintyResults& results)
{
    WorkbookWriter book(file);
    int column = 1;
    book.setText(1, column++, "realisation");
    for (const UncertainInput& input : settingsOf(project).plan.inputs)
        book.setText(1, column++, inputHeading(input, project.unitChoice()));
    book.setText(1, column++, "status");
    for (const char* heading : kResultHeadings)
        book.setText(1, column++, heading);
    book.setText(1, column++, "reason");
    int row = 2;
    for (const Realisation& r : results.realisations) {
        column = 1;
        book.setNumber(row, column++, r.index);
        for (double v : r.values)
            book.setNumber(row, column++, v);
        book.setText(row, column++, toString(r.result.status));
        book.setNumber(row, column++, r.result.Le);
        book.setNumber(row, column++, r.result.PlumeLen);
        book.setNumber(row, column++, r.result.PlumeArea);
        if (!r.result.reason.empty())
            book.setText(row, column, r.result.reason);
        ++row;
    }
    book.save();
}

}  // namespace kestrava
