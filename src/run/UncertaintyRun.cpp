/*
 * Runs an uncertainty project's realisations and streams each into a CSV file and a workbook,
 * which are swapped in as a set only when the run finishes. EvaluateRealisationOf puts drawn
 * values into the project's text boxes, scales source zones, recomputes the Darcy velocity,
 * converts to model units and the window's decimal mark, and then sorts the exact or Domenico
 * outcome into Completed, BeyondDomain, Stopped or Failed. RunUncertaintyInto opens
 * UncertaintyFiles before the run and adds each realisation through the realisation hook. It then
 * commits, filling the Summary sheet and saving the workbook on a detached thread so that a stop
 * request can abandon the save. Lengths beyond the domain are infinity: empty in the CSV and ">
 * domain" among the percentiles.
 */
#include "run/UncertaintyRun.h"

#include "core/Frontend.h"
#include "core/NumberFormat.h"
#include "core/ReplacementFile.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "export/Workbook.h"
#include "model/solutions/CheckedMath.h"
#include "model/exact/ExactPlume.h"
#include "run/InputCheck.h"
#include "run/PlumeSequences.h"
#include "run/ReadInputs.h"
#include "run/Units.h"

#include <algorithm>
#include <limits>
#include <array>
#include <cmath>
#include <chrono>
#include <exception>
#include <fstream>
#include <future>
#include <thread>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kestrava {
namespace {

namespace fs = std::filesystem;

// The uncertainty section the run needs.
const UncertaintySettings& settingsOf(const Project& project)
{
    // A project without an uncertainty section is refused with InvalidArgument before anything
    // runs.
    if (!project.uncertainty)
        throw RunError(ErrorNumber::InvalidArgument, "The project has no uncertainty section: no input has a distribution");
    return *project.uncertainty;
}

// Infinity marks a length beyond the domain; csvNumber and known treat it as unknown.
constexpr double kBeyond = std::numeric_limits<double>::infinity();

// The plume length is infinite and the area 0, and the domain length is carried in the last field.
RealisationResult beyondDomain(std::string reason, double Le, double domain)
{
    return {RealisationStatus::BeyondDomain, std::move(reason), Le, kBeyond, 0, domain};
}

// A stopped realisation keeps the lengths reached, with area and domain length 0.
RealisationResult stopped(std::string reason, double Le, double length)
{
    return {RealisationStatus::Stopped, std::move(reason), Le, length, 0, 0};
}
// A column heading of a drawn input: its readable name and its unit in the project's units,
// "hydraulic_conductivity (ft/yr)"; the name alone for a pure number.
std::string inputHeading(const UncertainInput& input, UnitChoice units)
{
    // The unit comes from the quantity of the control's box in the project's units; an empty unit
    // leaves the readable name alone.
    const std::string_view unit = unitName(boxQuantity(input.name), units);
    std::string heading(readableName(input.name));
    if (!unit.empty())
        heading.append(" (").append(unit).append(")");
    return heading;
}

// The result columns: model units whatever the project's.
constexpr std::array<const char*, 3> kResultHeadings = {"ethanol_zone_length (ft)", "plume_length (ft)",
                                                        "plume_area (sq ft)"};

// Quotes a field holding a comma, quote, CR or LF and doubles its quotes; other text passes
// unchanged.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// With source zones, a drawn source width or source concentration (the outer zone's width, the
// inner zone's concentration) scales every zone alike, so the zones keep their shape.
void scaleZones(MainWindowInputs& in, std::string_view readable, double drawn)
{
    // Only these two readable names scale; without source zones the drawn value in the main box
    // stands alone.
    if (in.sourceZones.empty() || (readable != "source_width" && readable != "coc_source_concentration"))
        return;
    const bool width = readable == "source_width";
    // The outer zone is the last and the inner zone the first. With widths 40 and 80 and a drawn
    // width of 120, the factor is 120/80 = 1.5, giving 60 and 120.
    const std::string& reference = width ? in.sourceZones.back().width : in.sourceZones.front().concentration;
    const auto base = parseNumber(reference, '.');
    // An unreadable or non-positive reference leaves the zones as written.
    if (!base || !(*base > 0))
        return;  // the run names the zone that is wrong
    const double factor = drawn / *base;
    for (SourceZoneText& z : in.sourceZones) {
        std::string& text = width ? z.width : z.concentration;
        // A zone text that does not parse is left as it is; the others are rewritten with '.', as
        // project texts use.
        if (const auto value = parseNumber(text, '.'))
            text = formatShortest(*value * factor, '.');
    }
}

}  // namespace

RealisationResult EvaluateRealisationOf(const Project& project, const std::vector<double>& values,
                                        const RealisationLimits& limits, const std::function<bool()>& stopRequested)
{
    const UncertaintySettings& settings = settingsOf(project);
    MainWindowInputs in = project.inputs;
    bool velocityFromDarcy = false;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& name = settings.plan.inputs[k].name;
        // values come in the plan's input order, the same order RealisationHeadings and add use.
        in.set(name, formatShortest(values[k], '.'));  // as a project's text box holds it
        const std::string_view readable = readableName(name);
        // Scaling after set lets the zones follow the value just drawn.
        scaleZones(in, readable, values[k]);
        // Matching readable names rather than control names ties the velocity rule to the
        // quantities themselves.
        velocityFromDarcy = velocityFromDarcy || readable == "hydraulic_conductivity" ||
                            readable == "hydraulic_gradient" || readable == "porosity";
    }
    try {
        if (velocityFromDarcy) {
            // These are read with '.' because the boxes still hold project texts; conversion to
            // model units comes next.
            const float K = toSingle(in["txtK"], '.'), i = toSingle(in["txtgrad"], '.'), n = toSingle(in["txtn"], '.');
            in.set("txtvel", formatShortest(checked::div(checked::mul(K, i), n), '.'));
        }
        // The project's texts ('.', its units) as the run reads the window's.
        in = withWindowMark(inputsInModelUnits(in, UnitChoice{project.units, project.concentration}, '.'), decimalMark());
        // The texts are now in model units with the window's mark, as the window's own run reads
        // them.
        RunState rs = ReadSingleRunState(in);
        rs.RunMode = in.chkDomenico ? kRunCocOnlyArea : kRunTwoZone;
        const bool twoZone = !in.chkDomenico;

        if (settings.exactSolution) {
            // A reason from ExactNotApplicable fails the realisation without running it.
            if (auto why = ExactNotApplicable(rs, twoZone))
                return {RealisationStatus::Failed, *why, 0, 0, 0, 0};
            // The work limit stops an exact run after limits.exactEvaluations or on a stop
            // request; the exception makes the realisation stopped, with 0 lengths.
            const ExactWorkLimit work(limits.exactEvaluations, stopRequested);
            ExactOutcome run;
            try {
                run = RunExactPlume(rs, twoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly, nullptr, &work);
            } catch (const ExactWorkExceeded& e) {
                return stopped(e.what(), 0, 0);
            }
            const ExactResults& r = run.results;
            // When the ethanol zone passes the end of the domain, Le is also beyond it; when only
            // the COC plume does, the Le found is kept.
            if (run.stop.kind == StopKind::EndOfDomain)
                return run.stop.substance == Substance::Ethanol
                           ? beyondDomain("The ethanol zone has reached the end of the domain", kBeyond, rs.DomainLen)
                           : beyondDomain("Plume has reached the end of the domain", r.Le, rs.DomainLen);
            if (run.stop.kind == StopKind::NoCocInSecondZone)
                return stopped("No COC in the 2nd Zone", r.Le, r.PlumeLen);
            return {RealisationStatus::Completed, "", r.Le, r.PlumeLen, r.PlumeArea, 0};
        }
        // Messages are dropped here; the reason comes from the Stop's text.
        SilentFrontend ui;
        const Stop stop = ComputePlume(rs, ui, twoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly).stop;
        // COC-only runs have no ethanol zone, so Le is reported as 0.
        const double Le = twoZone ? rs.Le : 0.0;
        if (stop.completed())
            return {RealisationStatus::Completed, "", Le, rs.PlumeLen, rs.PlumeArea, 0};
        // A zone longer than the domain is censored, not stopped: its length is beyond it.
        auto reason = [&](const char* otherwise) { return stop.text.empty() ? std::string(otherwise) : stop.text; };
        // An ethanol zone past the end leaves both Le and the plume length beyond the domain.
        if (stop.kind == StopKind::EndOfDomain && stop.substance == Substance::Ethanol)
            return beyondDomain(reason("The ethanol zone has reached the end of the domain"), kBeyond, rs.DomainLen);
        if (stop.kind == StopKind::EndOfDomain)
            return beyondDomain(reason("Plume has reached the end of the domain"), Le, rs.DomainLen);
        // Any other stop keeps the lengths reached, and its text or "Stopped" as the reason.
        return stopped(reason("Stopped"), Le, rs.PlumeLen);
    } catch (const RunError& e) {
        // A RunError from reading or computing fails only this realisation, with its message as
        // the reason.
        return {RealisationStatus::Failed, failureMessage(e), 0, 0, 0, 0};
    }
}

// The stop hook reaches each evaluation, so an exact run can also stop partway through a
// realisation.
UncertaintyResults RunUncertaintyProject(const Project& project, const UncertaintyHooks& hooks,
                                         const RealisationLimits& limits)
{
    const UncertaintySettings& settings = settingsOf(project);
    try {
        return RunUncertainty(
            settings.plan,
            [&](const std::vector<double>& values) {
                return EvaluateRealisationOf(project, values, limits, hooks.stopRequested);
            },
            hooks);
    } catch (const std::invalid_argument& e) {
        // An invalid_argument from RunUncertainty becomes a RunError, so callers meet one error
        // type.
        throw RunError(ErrorNumber::InvalidArgument, std::string("Uncertainty run: ") + e.what());
    }
}

namespace {

// A result as a CSV field: empty when it is not known.
std::string csvNumber(double value) { return std::isfinite(value) ? formatShortest(value, '.') : std::string(); }

// NaN or infinity leaves the workbook cell empty.
bool known(double value) { return std::isfinite(value); }

// A percentile as the workbook shows it: a number, or "> domain" among the plumes beyond it.
FieldValue percentileCell(double value)
{
    // Infinity means the percentile falls among plumes beyond the domain; NaN means no realisation
    // has the result.
    if (std::isinf(value))
        return FieldValue::ofText("> domain");
    if (std::isnan(value))
        return FieldValue::empty();
    return FieldValue::ofNumber(value);
}

// A censored count above 0 means some plumes were taken at the domain length, so the mean is only
// a lower bound and shows as ">= value" text.
FieldValue meanCell(const Percentiles& p)
{
    if (std::isnan(p.mean))
        return FieldValue::empty();
    if (p.censored > 0)
        return FieldValue::ofText(">= " + formatShortest(p.mean, '.'));
    return FieldValue::ofNumber(p.mean);
}

// Only the mean is scaled; censored is copied, so the acre mean is also marked ">=" when it needs
// to be.
FieldValue scaledMeanCell(const Percentiles& p, double scale)
{
    Percentiles scaled = p;
    scaled.mean = p.mean * scale;
    return meanCell(scaled);
}

}  // namespace

// The order must match what add writes: realisation, each drawn input, status, the three results
// and the reason.
std::vector<std::string> RealisationHeadings(const Project& project)
{
    std::vector<std::string> headings{"realisation"};
    for (const UncertainInput& input : settingsOf(project).plan.inputs)
        headings.push_back(inputHeading(input, project.unitChoice()));
    headings.emplace_back("status");
    for (const char* heading : kResultHeadings)
        headings.emplace_back(heading);
    headings.emplace_back("reason");
    return headings;
}

// listed is the number of realisations written to the workbook's realisation sheet, shown beside
// the note that the CSV has them all.
LeadingSheet UncertaintySummarySheet(const Project& project, const UncertaintyResults& results, int listed)
{
    const UncertaintySettings& settings = settingsOf(project);
    const UncertaintyPlan& plan = settings.plan;
    auto text = [](std::string t) { return FieldValue::ofText(std::move(t)); };
    // The first column fits the long labels, and six more fit the P5 to P95 and Mean columns.
    LeadingSheet sheet{"Summary", {}, {44, 14, 14, 14, 14, 14, 14}, {}};
    auto& rows = sheet.rows;
    rows.push_back({text("Uncertainty run"),
                    text(std::to_string(plan.runs) + " realisations, " +
                         (plan.latinHypercube ? "Latin hypercube" : "Monte Carlo") + " sampling, seed " +
                         std::to_string(plan.seed) + ", " + (settings.exactSolution ? "exact" : "Domenico's") +
                         " solution")});
    // One row per status count, in a fixed order.
    for (const auto& [name, count] :
         {std::pair{"Completed", results.completed}, {"Beyond the domain", results.beyondDomain},
          {"Stopped", results.stopped}, {"Failed", results.failed}, {"Cancelled", results.cancelled}})
        rows.push_back({text(name), FieldValue::ofNumber(count)});
    rows.push_back({text("Realisations on the sheet \"sheet1\""), FieldValue::ofNumber(listed),
                    text("every realisation is in Uncertainty.csv")});
    // The domain length is shown only when some plume lies beyond it.
    if (results.beyondDomain > 0)
        rows.push_back({text("Domain length (ft)"), FieldValue::ofNumber(results.domainLength),
                        text("a plume beyond it counts as longer: a percentile among them reads > domain")});
    rows.emplace_back();
    rows.push_back({text("Result"), text("P5"), text("P10"), text("P50"), text("P90"), text("P95"), text("Mean")});
    // Each percentile is multiplied by scale first; infinity stays infinity and still reads ">
    // domain", and NaN stays empty.
    auto percentiles = [&](const std::string& name, const Percentiles& p, double scale) {
        rows.push_back({text(name), percentileCell(p.P5 * scale), percentileCell(p.P10 * scale),
                        percentileCell(p.P50 * scale), percentileCell(p.P90 * scale), percentileCell(p.P95 * scale),
                        scaledMeanCell(p, scale)});
    };
    // Le has meaning only in two-zone runs.
    if (!project.inputs.chkDomenico)
        percentiles("Le (ft)", results.Le, 1);
    percentiles("Plume length (ft)", results.PlumeLen, 1);
    percentiles("Plume area (sq ft)", results.PlumeArea, 1);
    // One acre is 43,560 sq ft.
    percentiles("Plume area (acres)", results.PlumeArea, 1 / 43560.0);
    rows.emplace_back();
    if (settings.receptorDistance) {
        // A NaN probability is shown as "n/a" rather than as a number.
        const double p = ExceedanceProbability(results, *settings.receptorDistance);
        rows.push_back({text("Probability that the plume reaches " + formatGeneral(*settings.receptorDistance, '.') +
                             " ft"),
                        std::isnan(p) ? text("n/a") : FieldValue::ofNumber(p)});
    } else {
        rows.push_back({text("Probability at a receptor"), text("no receptor distance given")});
    }
    rows.emplace_back();
    // The chart's table: the plume length at each percentile (none drawn beyond the domain).
    rows.push_back({text("Percentile"), text("Plume length (ft)")});
    // The heading was just pushed as row rows.size() of the 1-based sheet, so the first data row
    // is the next one: with 20 rows so far, the data lands in rows 21 to 25, hence lastRow is
    // firstRow + 4.
    const int firstRow = static_cast<int>(rows.size()) + 1;
    const Percentiles& length = results.PlumeLen;
    for (const auto& [percentile, value] :
         {std::pair{5, length.P5}, {10, length.P10}, {50, length.P50}, {90, length.P90}, {95, length.P95}})
        rows.push_back({FieldValue::ofNumber(percentile), percentileCell(value)});
    // The chart plots columns 1 and 2 of those five rows and sits from column 9, to the right of
    // the seven-column table.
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

namespace {

}  // namespace

// Shared through a shared_ptr so the save thread in commit can keep the files alive after the run
// stops waiting.
struct UncertaintyFiles::Files {
    // Both files are registered with the same replacement set, so they are put in place together.
    Files(const fs::path& folder)
        : csvFile(folder / std::string(kUncertaintyCsv), &set),
          workbook(folder / std::string(kUncertaintyWorkbook), WorkbookContent::CellsInSheetOrder, "Summary", &set)
    {
    }

    // Any failure on the CSV stream becomes a PathFileAccess error naming the target file.
    void checkCsv()
    {
        if (!csvOut)
            throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot write " +
                                                            csvFile.target().string());
    }

    ReplacementSet set;  // first: it outlives its members
    ReplacementFile csvFile;
    std::ofstream csvOut;
    WorkbookWriter workbook;
};

// The CSV is written to the replacement's writable path, not the target; each heading goes to both
// files, with the column width max(12, length + 2), so "plume_area (sq ft)" gets 20.
UncertaintyFiles::UncertaintyFiles(const fs::path& folder, const Project& project)
    : files_(std::make_shared<Files>(folder)), project_(project)
{
    Files& f = *files_;
    f.csvOut.open(f.csvFile.writablePath(), std::ios::binary | std::ios::trunc);
    int column = 1;
    for (const std::string& heading : RealisationHeadings(project)) {
        f.csvOut << (column > 1 ? "," : "") << csvField(heading);
        f.workbook.setColumnWidth(column, column, std::max<double>(12, static_cast<double>(heading.size()) + 2));
        f.workbook.setText(1, column++, heading);
    }
    f.csvOut << "\r\n";
    // Checking right after the header reports a folder that cannot be written before any
    // realisation runs.
    f.checkCsv();
}

fs::path UncertaintyFiles::csv() const { return files_->csvFile.target(); }

fs::path UncertaintyFiles::workbook() const { return files_->workbook.target(); }

// Every realisation goes to the CSV, and only the first kWorkbookRealisationRows go to the
// workbook.
void UncertaintyFiles::add(const Realisation& r)
{
    Files& f = *files_;
    try {
        const RealisationResult& x = r.result;
        f.csvOut << r.index;
        for (double v : r.values)
            f.csvOut << ',' << formatShortest(v, '.');
        // csvNumber leaves infinite lengths empty, and a beyond-domain area is left empty as well,
        // since its 0 is not a measured area.
        f.csvOut << ',' << toString(x.status) << ',' << csvNumber(x.Le) << ',' << csvNumber(x.PlumeLen) << ','
                 << (x.status == RealisationStatus::BeyondDomain ? std::string() : csvNumber(x.PlumeArea)) << ','
                 << csvField(x.reason) << "\r\n";
        f.checkCsv();
        // rows_ counts workbook rows and is what commit reports as listed.
        if (rows_ >= kWorkbookRealisationRows)
            return;
        // Row 1 holds the headings, so the first realisation lands in row 2.
        const int row = ++rows_ + 1;
        int column = 1;
        f.workbook.setNumber(row, column++, r.index);
        for (double v : r.values)
            f.workbook.setNumber(row, column++, v);
        f.workbook.setText(row, column++, toString(x.status));
        // An unknown value leaves its cell empty but still moves on a column, so later cells stay
        // under their headings.
        for (double v : {x.Le, x.PlumeLen, x.status == RealisationStatus::BeyondDomain ? kBeyond : x.PlumeArea}) {
            if (known(v))
                f.workbook.setNumber(row, column, v);
            ++column;
        }
        if (!x.reason.empty())
            f.workbook.setText(row, column, x.reason);
    } catch (const RunError& e) {
        // Write errors go through the replacement set before they are thrown again.
        throw f.set.keptAsTheyWere(e);
    }
}

// The steps run in order: the summary sheet is filled, the CSV is closed, checked and committed,
// the workbook is saved, and then the whole set is committed. It returns false when a stop request
// abandons the save.
bool UncertaintyFiles::commit(const UncertaintyResults& results,
                              const std::function<bool()>& stopRequested)
{
    Files& f = *files_;
    std::future<void> saved;
    try {
        // rows_ gives the summary the number of realisations actually on the workbook sheet.
        f.workbook.fillLeadingSheet(UncertaintySummarySheet(project_, results, rows_));
        f.csvOut.close();
        f.checkCsv();
        f.csvFile.commit();
        std::promise<void> saving;
        saved = saving.get_future();
        // The thread keeps the files until it is done, also when this run has stopped waiting.
        std::thread([files = files_, saving = std::move(saving)]() mutable {
            std::exception_ptr failure;
            try {
                files->workbook.save();
            } catch (...) {
                failure = std::current_exception();
            }
            files.reset();  // before the waiting thread wakes: it then holds the files alone
            if (failure)
                saving.set_exception(failure);
            else
                saving.set_value();
        }).detach();
        // Polls every 50 ms so a stop request is noticed while the workbook is still saving.
        while (saved.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (stopRequested && stopRequested()) {
                // Gone at once from the folder; the thread finishes into the unlinked files.
                std::error_code ignored;
                // Removing the temporaries leaves the targets untouched, and the set is not
                // committed, since the function returns first.
                fs::remove(f.csvFile.temporary(), ignored);
                fs::remove(f.workbook.temporary(), ignored);
                return false;
            }
        }
        // get rethrows any save failure the thread stored in the promise.
        saved.get();
    } catch (const RunError& e) {
        throw f.set.keptAsTheyWere(e);
    }
    // Only after both files are written does the set put them in place.
    f.set.commit();
    return true;
}

// Writes the CSV header and workbook headings before the first realisation, then streams each one,
// and commits at the end unless the run was cancelled.
UncertaintyRunResult RunUncertaintyInto(const Project& project, const fs::path& folder, const UncertaintyHooks& hooks,
                                        const RealisationLimits& limits)
{
    settingsOf(project);  // refused before any file is touched
    // Opening the files first means a folder that cannot be written fails before any realisation
    // runs.
    UncertaintyFiles files(folder, project);
    UncertaintyHooks writing = hooks;
    // Capturing files by reference holds, since the run ends before files goes out of scope. The
    // files record each realisation before the caller's own hook sees it.
    writing.realisation = [&](const Realisation& r) {
        files.add(r);
        if (hooks.realisation)
            hooks.realisation(r);
    };
    UncertaintyRunResult run;
    run.results = RunUncertaintyProject(project, writing, limits);
    // The || skips commit once either earlier test holds, so a cancelled run never commits its
    // files.
    run.cancelled = run.results.cancelled > 0 || (hooks.stopRequested && hooks.stopRequested()) ||
                    !files.commit(run.results, hooks.stopRequested);
    return run;
}

}  // namespace kestrava
