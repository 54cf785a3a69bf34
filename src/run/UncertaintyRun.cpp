#include "run/UncertaintyRun.h"

#include "core/Frontend.h"
#include "core/NumberFormat.h"
#include "core/ReplacementFile.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "export/Workbook.h"
#include "model/CheckedMath.h"
#include "model/ExactPlume.h"
#include "run/InputCheck.h"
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
        velocityFromDarcy = velocityFromDarcy || name == "txtK" || name == "txtgrad" || name == "txtn";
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
        csv << ',' << input.name;
    csv << ",status,Le_ft,PlumeLen_ft,PlumeArea_sqft,reason\r\n";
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

std::vector<std::string> RealisationHeadings(const Project& project)
{
    std::vector<std::string> headings{"Realisation"};
    for (const UncertainInput& input : settingsOf(project).plan.inputs) {
        std::string heading = fieldName(input.name);
        if (const auto unit = unitName(boxQuantity(input.name), project.unitChoice()); !unit.empty())
            heading.append(" (").append(unit).append(")");
        headings.push_back(heading);
    }
    for (const char* heading : {"Status", "Le (ft)", "Plume length (ft)", "Plume area (sq ft)", "Reason"})
        headings.emplace_back(heading);
    return headings;
}

LeadingSheet UncertaintySummarySheet(const Project& project, const UncertaintyResults& results)
{
    const UncertaintySettings& settings = settingsOf(project);
    const UncertaintyPlan& plan = settings.plan;
    auto text = [](std::string t) { return FieldValue::ofText(std::move(t)); };
    auto number = [](double v) { return std::isnan(v) ? FieldValue::empty() : FieldValue::ofNumber(v); };
    LeadingSheet sheet{"Summary", {}, {44, 14, 14, 14, 14, 14, 14}, {}};
    auto& rows = sheet.rows;
    rows.push_back({text("Uncertainty run"),
                    text(std::to_string(plan.runs) + " realisations, " +
                         (plan.latinHypercube ? "Latin hypercube" : "Monte Carlo") + " sampling, seed " +
                         std::to_string(plan.seed) + ", " + (settings.exactSolution ? "exact" : "Domenico's") +
                         " solution; every realisation on the sheet \"sheet1\"")});
    for (const auto& [name, count] : {std::pair{"Completed", results.completed}, {"Stopped", results.stopped},
                                      {"Failed", results.failed}, {"Cancelled", results.cancelled}})
        rows.push_back({text(name), FieldValue::ofNumber(count)});
    rows.emplace_back();
    rows.push_back({text("Result"), text("P5"), text("P10"), text("P50"), text("P90"), text("P95"), text("Mean")});
    auto percentiles = [&](const std::string& name, const Percentiles& p, double scale) {
        rows.push_back({text(name), number(p.P5 * scale), number(p.P10 * scale), number(p.P50 * scale),
                        number(p.P90 * scale), number(p.P95 * scale), number(p.mean * scale)});
    };
    if (!project.inputs.chkDomenico)
        percentiles("Le (ft)", results.Le, 1);
    percentiles("Plume length (ft)", results.PlumeLen, 1);
    percentiles("Plume area (sq ft)", results.PlumeArea, 1);
    percentiles("Plume area (acres)", results.PlumeArea, 1 / 43560.0);
    rows.emplace_back();
    if (settings.receptorDistance)
        rows.push_back({text("Probability that the plume reaches " + formatGeneral(*settings.receptorDistance, '.') +
                             " ft"),
                        number(ExceedanceProbability(results, *settings.receptorDistance))});
    else
        rows.push_back({text("Probability at a receptor"), text("no receptor distance given")});
    rows.emplace_back();
    // The chart's table: the plume length at each percentile.
    rows.push_back({text("Percentile"), text("Plume length (ft)")});
    const int firstRow = static_cast<int>(rows.size()) + 1;
    const Percentiles& length = results.PlumeLen;
    for (const auto& [percentile, value] : {std::pair{5, length.P5}, {10, length.P10}, {50, length.P50},
                                            {90, length.P90}, {95, length.P95}})
        rows.push_back({FieldValue::ofNumber(percentile), number(value)});
    sheet.charts.push_back({.title = "Plume length at each percentile",
                            .xAxisTitle = "Percentile",
                            .yAxisTitle = "Plume length (ft)",
                            .firstRow = firstRow,
                            .lastRow = firstRow + 4,
                            .xColumn = 1,
                            .yColumn = 2,
                            .logarithmicY = false,
                            .anchorRow = 2,
                            .anchorColumn = 9});
    return sheet;
}

void WriteRealisationsWorkbook(const fs::path& file, const Project& project, const UncertaintyResults& results)
{
    WorkbookWriter book(file, WorkbookContent::Cells, UncertaintySummarySheet(project, results));
    int column = 1;
    for (const std::string& heading : RealisationHeadings(project)) {
        book.setColumnWidth(column, column, std::max<double>(12, static_cast<double>(heading.size()) + 2));
        book.setText(1, column++, heading);
    }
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
