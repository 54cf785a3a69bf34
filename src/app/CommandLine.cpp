#include "app/CommandLine.h"

#include "app/CliFrontend.h"
#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "core/TextEncoding.h"
#include "core/TextToNumber.h"
#include "core/SiteInputs.h"
#include "run/ApplicationFolder.h"
#include "run/InputCheck.h"
#include "run/ProjectFile.h"
#include "run/RunRequest.h"
#include "run/SolutionChoice.h"
#include "run/UncertaintyRun.h"
#include "run/Units.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrava {
namespace {

namespace fs = std::filesystem;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A NAME=VALUE override of the project's inputs, in the units the command line uses.
void applyAssignment(Project& project, const std::string& assignment)
{
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError("expected NAME=VALUE, got '" + assignment + "'");
    const std::string name = assignment.substr(0, eq);
    std::string value = assignment.substr(eq + 1);
    const SiteInput* input = findSiteInput(name);
    const bool fileName = input && input->unit == UnitKind::FileName;
    if (input && !fileName) {
        // A number box with a value that is no number is named here, rather than reported as a
        // type mismatch of the run without saying which box.
        const std::optional<double> number = parseNumber(value, decimalMark());
        if (!number)
            throw UsageError(name + " takes a number, not '" + escapeInvalidUtf8(value) + "'");
        if (std::isinf(*number))
            throw UsageError(name + "=" + value + " is beyond the range of numbers (overflow)");
    }
    // Typed values become UTF-8 here; a file name stays the bytes that name the file.
    if (!fileName)
        value = textToUtf8(value);
    try {
        applyOverride(project, name, value);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

bool parseOrder(const std::string& option, const std::string& value)
{
    if (value == "first")
        return true;
    if (value == "zero")
        return false;
    throw UsageError(option + " takes first or zero, not '" + value + "'");
}

// Single-precision fields are written as the shortest decimal that reads back to the same float.
nlohmann::json number(float v)
{
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

nlohmann::json number(double v) { return v; }

nlohmann::json number(std::int16_t v) { return v; }

nlohmann::json number(std::int32_t v) { return v; }

// The run state by field name, in the struct's order.
nlohmann::json stateJson(const RunState& rs)
{
    nlohmann::json j = nlohmann::json::object();
#define KESTRAVA_FIELD_JSON(name) j[#name] = number(rs.name);
    KESTRAVA_RUN_STATE_NUMBERS(KESTRAVA_FIELD_JSON)
#undef KESTRAVA_FIELD_JSON
    j["ErrMsg"] = rs.ErrMsg;
    return j;
}

std::string text(double v) { return formatGeneral(v, '.'); }

const char* outcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Completed: return "completed";
    case RunOutcome::Stopped: return "stopped";
    case RunOutcome::Cancelled: return "cancelled";
    case RunOutcome::Failed: break;
    }
    return "failed";
}

// Ctrl+C (SIGINT) while a command runs requests the run's stop: the run ends between two blocks
// of work with every file as it was before the run. A second Ctrl+C ends the program at once, as
// the handler is reset by the first.
class InterruptStopsRun {
public:
    explicit InterruptStopsRun(StopRequest& stop)
    {
        target().store(&stop);
        struct sigaction action {};
        action.sa_handler = &onInterrupt;
        sigemptyset(&action.sa_mask);
        // A write to a full pipe or a slow terminal resumes after the handler instead of failing
        // (which would silence the rest of standard error).
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        installed_ = sigaction(SIGINT, &action, &previous_) == 0;
    }
    ~InterruptStopsRun()
    {
        if (installed_)
            sigaction(SIGINT, &previous_, nullptr);
        target().store(nullptr);
    }
    InterruptStopsRun(const InterruptStopsRun&) = delete;
    InterruptStopsRun& operator=(const InterruptStopsRun&) = delete;

private:
    static std::atomic<StopRequest*>& target()
    {
        static std::atomic<StopRequest*> stop{nullptr};
        static_assert(std::atomic<StopRequest*>::is_always_lock_free);
        return stop;
    }
    // Async-signal-safe: lock-free atomic loads and stores only.
    static void onInterrupt(int)
    {
        if (StopRequest* stop = target().load())
            stop->request();
    }

    struct sigaction previous_ {};
    bool installed_ = false;
};

struct Options {
    std::string command;
    bool json = false;
    bool progress = false;
    std::string workdir;
    std::string batchFile;
    std::string ethOrder = "first";
    std::string cocOrder = "first";
    bool cocOnly = false;
    std::string solution = "domenico";
    std::vector<std::string> assignments;
    std::string project;  // run, profile: the site; uncertainty: the site and its distributions
    std::string units;
    std::string concentration;  // "mg/L" or "ug/L"; empty: the project's
    // uncertainty
    std::optional<int> runs;
    std::optional<std::uint64_t> seed;
    bool lhs = false;
    std::optional<double> receptor;
};

// The records output.txt holds after a batch: all of them, or those of the datasets that completed
// before a failure.
std::vector<ResultRecord> batchRecords(const fs::path& folder)
{
    std::vector<ResultRecord> records;
    const fs::path file = folder / std::string(kResultsFile);
    if (!fs::exists(file))
        return records;
    const std::string contents = readTextFile(file);
    ResultRecordReader reader(contents);
    try {
        for (;;)
            records.push_back(reader.next());
    } catch (const RunError&) {
        // past the last record
    }
    return records;
}

// Which file a name holds (device and inode): a batch that writes output.txt renames a new file
// over it, and one that could not read its input leaves the old one.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

std::string labelText(const FieldValue& label)
{
    switch (label.kind) {
    case FieldValue::Kind::Number: return formatGeneral(label.number, '.');
    case FieldValue::Kind::Text: return label.text;
    case FieldValue::Kind::Empty: break;
    }
    return {};
}

// JSON strings must be UTF-8: text in another encoding (a folder name, a message quoting one) has
// its invalid bytes written as \xNN.
std::string jsonText(const std::string& s) { return escapeInvalidUtf8(s); }

nlohmann::json labelJson(const FieldValue& label)
{
    switch (label.kind) {
    case FieldValue::Kind::Number: return label.number;
    case FieldValue::Kind::Text: return jsonText(label.text);
    case FieldValue::Kind::Empty: break;
    }
    return nullptr;
}

// The results the exact run has for its kind, with Domenico's counterparts from the run state.
std::vector<std::pair<const char*, std::pair<double, double>>> exactPairs(const ExactRun& run, const RunState& rs)
{
    const ExactResults& e = run.results;
    switch (run.kind) {
    case ExactRun::Kind::Point: return {{"concentration_at_point", {e.CObs, rs.CObs}}};
    case ExactRun::Kind::Area:
        return {{"plume_length", {e.PlumeLen, rs.PlumeLen}},
                {"plot_width", {e.PlotWidth, rs.PlotWidth}},
                {"plume_area", {e.PlumeArea, rs.PlumeArea}}};
    case ExactRun::Kind::TwoZone: break;
    }
    return {{"ethanol_zone_length", {e.Le, rs.Le}},
            {"concentration_at_le", {e.Cl, rs.Cl}},
            {"virtual_source_concentration", {e.Cv, rs.Cv}},
            {"plume_length", {e.PlumeLen, rs.PlumeLen}},
            {"plot_width", {e.PlotWidth, rs.PlotWidth}},
            {"plume_area", {e.PlumeArea, rs.PlumeArea}}};
}

nlohmann::json exactJson(const ExactRun& run, const RunState& rs)
{
    nlohmann::json j = nlohmann::json::object();
    j["computed"] = run.computed;
    if (!run.note.empty())
        j["note"] = run.note;
    if (!run.computed)
        return j;
    j["results"] = nlohmann::json::object();
    j["relativeDifference"] = nlohmann::json::object();
    for (const auto& [name, values] : exactPairs(run, rs)) {
        j["results"][name] = values.first;
        const auto d = relativeDifference(values.first, values.second);
        j["relativeDifference"][name] = d ? nlohmann::json(*d) : nlohmann::json(nullptr);
    }
    if (!run.profileX.empty()) {
        j["profile"] = nlohmann::json::array();
        for (std::size_t k = 0; k < run.profileX.size(); ++k)
            j["profile"].push_back({{"x", run.profileX[k]}, {"C", run.profileC[k]}});
    }
    return j;
}

// "exact" prints the exact results under their own names; "both" prints them beside Domenico's
// with the relative difference in percent.
void reportExact(Solution solution, const ExactRun& run, const RunState& rs, std::ostream& out)
{
    out << "Solution: " << toString(solution) << '\n';
    if (!run.computed) {
        out << "Exact solution: not computed: " << run.note << '\n';
        return;
    }
    // In the model's units (ft, mg/L, sq ft), as the JSON's "exact" section.
    for (const auto& [name, values] : exactPairs(run, rs)) {
        out << "Exact " << name << ": " << formatGeneral(values.first, '.') << '\n';
        if (solution == Solution::Both) {
            const auto d = relativeDifference(values.first, values.second);
            out << "Difference in " << name << ": "
                << (d ? formatFixed(100 * *d, '.') + " %" : std::string("n/a")) << '\n';
        }
    }
    for (std::size_t k = 0; k < run.profileX.size(); ++k)
        out << "Exact profile: " << formatGeneral(run.profileX[k], '.') << " ft, " << formatGeneral(run.profileC[k], '.')
            << " mg/L\n";
}

struct ShownResult {
    const char* key;      // readable: "plume_length"
    const char* caption;  // "Plume length"
    double value;         // in the model's units
    Quantity quantity;
};

// The results of a run, by readable name, in the model's units: those its model computes, only
// for a run that completed (a stopped or failed run leaves earlier values in the run state);
// beside them the source decay bound of a decaying source and the rate the run suggested.
std::vector<ShownResult> shownResults(const RunState& rs, const MainWindowInputs& in, RunOutcome outcome,
                                      const std::optional<double>& suggestedRate)
{
    std::vector<ShownResult> results;
    if (outcome == RunOutcome::Completed && in.optrunsingle) {
        if (!in.chkDomenico) {
            results.push_back({"ethanol_zone_length", "Ethanol zone length (Le)", rs.Le, Quantity::Length});
            results.push_back({"concentration_at_le", "Concentration at Le", rs.Cl, Quantity::Concentration});
            results.push_back(
                {"virtual_source_concentration", "Virtual source concentration", rs.Cv, Quantity::Concentration});
        }
        if (rs.RunMode == kRunCocOnlyConcentration && in.chkDomenico) {
            results.push_back({"concentration_at_point", "Concentration at the point (x, y, z)", rs.CObs,
                               Quantity::Concentration});
        } else {
            results.push_back({"plume_length", "Plume length", rs.PlumeLen, Quantity::Length});
            results.push_back({"plot_width", "Plot width", rs.PlotWidth, Quantity::Length});
            results.push_back({"plume_area", "Plume area", rs.PlumeArea, Quantity::Area});
        }
    }
    if (in.optrunsingle && in.ChkDecaySr && std::isfinite(rs.KsMax))
        results.push_back({"source_decay_bound", "Source decay bound", rs.KsMax, Quantity::FirstOrderRate});
    if (suggestedRate)
        results.push_back(
            {"suggested_source_decay_rate", "Suggested source decay rate", *suggestedRate, Quantity::FirstOrderRate});
    return results;
}

// "174,400" for the area's whole units.
std::string grouped(double value)
{
    const std::string text = formatStandard(std::round(value), '.');
    return text.substr(0, text.size() - 3);
}

// One result as the readable block prints it: lengths as numbers, concentrations and rates in
// the window's scientific format, the area grouped with its acres (hectares in SI).
std::string shownValue(const ShownResult& r, UnitChoice units)
{
    const double v = fromModel(r.value, r.quantity, units);
    const std::string unit(unitName(r.quantity, units));
    switch (r.quantity) {
    case Quantity::Area:
        return units.system == UnitSystem::SI ? grouped(v) + " m² (" + formatFixed(v / 10000.0, '.') + " ha)"
                                              : grouped(v) + " sq ft (" + formatFixed(v / 43560.0, '.') + " acres)";
    case Quantity::Concentration:
    case Quantity::FirstOrderRate: return formatScientific(v, '.') + " " + unit;
    default: break;
    }
    return text(v) + " " + unit;
}

// The inputs the run read, by readable name, as given (in the command's units).
nlohmann::json inputsJson(const MainWindowInputs& shown, bool pointConcentration, UnitChoice units)
{
    nlohmann::json j = nlohmann::json::object();
    for (const SiteInput& input : siteInputs()) {
        if (!usedByRun(input, readOptionsOf(shown, pointConcentration)))
            continue;
        const std::string& value = shown[input.control];
        nlohmann::json entry = {{"value", jsonText(value)}};
        if (const auto unit = unitName(quantityOf(input.unit), units); !unit.empty())
            entry["unit"] = unit;
        j[std::string(input.name)] = entry;
    }
    return j;
}

// `batchWrote`: the batch wrote output.txt, whose records are then printed.
void report(const Options& options, UnitChoice units, const RunState& rs, const CliFrontend& ui, const MainWindowInputs& in,
            const MainWindowInputs& shown, RunOutcome outcome, bool batchWrote, const fs::path& folder,
            std::ostream& out,
            const std::optional<ExactRun>& exact)
{
    auto box = ui.controlTexts.find("txtDecaySrCOC");
    const bool suggested = box != ui.controlTexts.end();
    const std::string decayText = suggested ? box->second : in["txtDecaySrCOC"];
    const std::optional<double> suggestedRate = suggested ? parseNumber(decayText, '.') : std::nullopt;
    const std::vector<ShownResult> results = shownResults(rs, in, outcome, suggestedRate);
    const bool pointConcentration = rs.RunMode == kRunCocOnlyConcentration;

    if (options.json) {
        nlohmann::json j;
        j["command"] = options.command;
        j["outcome"] = outcomeName(outcome);
        j["applicationFolder"] = jsonText(folder.string());
        j["units"] = unitSystemName(units.system);
        j["concentrationUnit"] = concentrationUnitName(units.concentration);
        if (options.command != "batch")
            j["inputs"] = inputsJson(shown, pointConcentration, units);
        j["results"] = nlohmann::json::object();
        for (const ShownResult& r : results)
            j["results"][r.key] = {{"value", fromModel(r.value, r.quantity, units)},
                                   {"unit", unitName(r.quantity, units)}};
        // The model's own record, for scripts written against it: the run state in feet and
        // years, the rate box and the window's labels.
        j["state"] = stateJson(rs);
        j["txtDecaySrCOC"] = jsonText(decayText);
        j["labels"] = nlohmann::json::object();
        for (const auto& [key, value] : ui.labels)
            j["labels"][jsonText(key)] = jsonText(labelInUnits(key, value, units));
        j["messages"] = nlohmann::json::array();
        for (const Message& m : ui.messages)
            j["messages"].push_back({{"prompt", jsonText(m.prompt)},
                                     {"title", jsonText(m.title)},
                                     {"buttons", std::string(toString(m.buttons))},
                                     {"icon", std::string(toString(m.icon))}});
        if (outcome == RunOutcome::Failed)
            j["error"] = jsonText(rs.ErrMsg);
        j["solution"] = options.solution;
        if (exact)
            j["exact"] = exactJson(*exact, rs);
        if (batchWrote) {
            j["records"] = nlohmann::json::array();
            for (const ResultRecord& r : batchRecords(folder))
                j["records"].push_back({{"label", labelJson(r.label)}, {"area", r.area}, {"status", jsonText(r.status)}});
        }
        out << j.dump(2) << '\n';
        return;
    }

    if (batchWrote) {
        int n = 0;
        for (const ResultRecord& r : batchRecords(folder))
            out << "Record " << ++n << ": " << labelText(r.label) << ", " << grouped(r.area) << " sq ft ("
                << formatFixed(r.area / 43560, '.') << " acres), " << r.status << '\n';
    }

    out << "Outcome: " << outcomeName(outcome) << '\n';
    if (units.system == UnitSystem::SI)
        out << "Units: SI (m, m/d, m²)\n";
    if (units.concentration != ConcentrationUnit::MgPerL)
        out << "Concentrations in: " << concentrationUnitName(units.concentration) << '\n';
    for (const ShownResult& r : results)
        out << r.caption << ": " << shownValue(r, units) << '\n';
    out << "Application folder: " << folder.string() << '\n';
    if (exact)
        reportExact(*parseSolution(options.solution), *exact, rs, out);
}

// The site the command runs: the window's defaults or a saved project, in the units asked for
// (the project's own when --units is not given), with the NAME=VALUE overrides applied.
Project siteOf(const Options& options)
{
    Project project;
    if (!options.project.empty())
        project = loadProject(options.project);
    UnitChoice asked = project.unitChoice();
    if (!options.units.empty()) {
        const auto system = parseUnitSystem(options.units);
        if (!system)
            throw UsageError("--units takes us or si, not '" + options.units + "'");
        asked.system = *system;
    }
    if (!options.concentration.empty()) {
        const auto unit = parseConcentrationUnit(options.concentration);
        if (!unit)
            throw UsageError("--concentration takes mg/L or ug/L, not '" + options.concentration + "'");
        asked.concentration = *unit;
    }
    for (auto& [box, text] : project.inputs.text)
        text = convertText(text, boxQuantity(box), project.unitChoice(), asked, '.');
    project.units = asked.system;
    project.concentration = asked.concentration;
    for (const std::string& a : options.assignments)
        applyAssignment(project, a);
    // After the overrides, which may correct a box the file holds no number in.
    if (!options.project.empty())
        checkNumberTexts(project, options.project);
    return project;
}

// What the options ask for, checked before anything runs; UsageError when a value is wrong.
struct Request {
    bool ethFirst = true;
    bool cocFirst = true;
};

Request readRequest(const Options& options)
{
    Request request;
    Project checked;  // the overrides name the control whose value is wrong
    for (const std::string& a : options.assignments)
        applyAssignment(checked, a);
    if (!options.units.empty() && !parseUnitSystem(options.units))
        throw UsageError("--units takes us or si, not '" + options.units + "'");
    if (!options.concentration.empty() && !parseConcentrationUnit(options.concentration))
        throw UsageError("--concentration takes mg/L or ug/L, not '" + options.concentration + "'");
    request.ethFirst = parseOrder("--eth-order", options.ethOrder);
    request.cocFirst = parseOrder("--coc-order", options.cocOrder);
    const std::optional<Solution> solution = parseSolution(options.solution);
    if (!solution)
        throw UsageError("--solution takes domenico, exact or both, not '" + options.solution + "'");
    if (*solution != Solution::Domenico && options.command == "batch")
        throw UsageError("--solution exact|both applies to single runs (run, profile), not to batches");
    return request;
}

int execute(const Options& options, Request request, std::ostream& out, std::ostream& err)
{
    Project project;
    try {
        project = siteOf(options);
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
    {
        // Impossible values are refused before the folder is touched; the ranges (0 or more, 1 or
        // more, at most 1) read the same in every unit, so the texts are checked as given.
        MainWindowInputs given = project.inputs;
        if (options.command == "batch")
            given.optrunsingle = false;
        const bool point = project.cocOnlyRunMode == kRunCocOnlyConcentration;
        if (const auto problem = checkRanges(given, point, '.')) {
            err << "kestrava-cli: " << problem->message << '\n';
            return 2;
        }
    }
    const bool ethFirst = request.ethFirst;
    const bool cocFirst = request.cocFirst;
    const std::optional<Solution> solution = parseSolution(options.solution);

    const fs::path folder = options.workdir.empty() ? defaultApplicationFolder() : fs::absolute(options.workdir);
    RunState rs;
    const bool terminal = ::isatty(STDERR_FILENO) == 1 && &err == &std::cerr;
    CliFrontend ui(err, terminal            ? CliFrontend::Progress::Terminal
                        : options.progress ? CliFrontend::Progress::Lines
                                           : CliFrontend::Progress::None);
    Session session{rs, ui, folder};
    std::optional<FolderLock> lock;  // one writer per folder, for the whole command
    try {
        prepareApplicationFolder(folder);
        lock.emplace(folder);
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }

    // The main window loads first: default decay orders, Ks = 0, RunMode = 1; a profile is kept.
    // The model reads feet and years whatever units the texts were given in.
    MainWindowInputs in = inputsInModelUnits(project.inputs, project.unitChoice(), '.');
    LoadMainWindow(session, in);
    in.choices = RunChoices{};  // as the window loads: first order for both, RunMode 1
    if (project.cocOnlyRunMode)
        in.choices->RunMode = *project.cocOnlyRunMode;

    InterruptStopsRun interrupt(ui.stopRequest());
    const auto resultsBefore = fileIdentity(folder / std::string(kResultsFile));
    RunOutcome outcome = RunOutcome::Completed;
    if (options.command == "run") {
        outcome = RunRequest(session, in);
    } else if (options.command == "profile") {
        // The profile follows a run that completed; a run that stopped, failed or was cancelled
        // has said why already.
        if (!in.chkDomenico)
            outcome = RunRequest(session, in);
        if (outcome == RunOutcome::Completed)
            outcome = ConcVsDistanceRequest(session, in);
    } else {  // batch: the decay-conditions dialog's choice and the file named like txtrunfile
        in.optrunsingle = false;
        in.set("txtrunfile", options.batchFile.empty() ? std::string() : fs::absolute(options.batchFile).string());
        in.choices = RunChoices{options.cocOnly ? kRunCocOnlyArea : kRunTwoZone,
                                static_cast<std::int16_t>(ethFirst ? 1 : 0), cocFirst ? 1.0f : 0.0f};
        outcome = RunRequest(session, in);
    }
    // The exact counterpart reads the same inputs on its own; Domenico's results stay as they are.
    // As in the window, it follows a completed run only: a run that failed or stopped has said why,
    // and its inputs are not to be answered by the exact solution alone.
    std::optional<ExactRun> exact;
    if (*solution != Solution::Domenico && outcome == RunOutcome::Completed) {
        std::vector<double> profileX;
        if (options.command == "profile")
            profileX.assign(rs.ProfileX.begin(), rs.ProfileX.end());
        exact = RunExactSolution(in, project.cocOnlyRunMode.value_or(kRunTwoZone), profileX, &ui);
    } else if (*solution != Solution::Domenico && outcome != RunOutcome::Cancelled) {
        exact.emplace();
        exact->note = "Not run: Domenico's run did not complete.";
    }
    const bool batchWrote = options.command == "batch" && outcome != RunOutcome::Cancelled &&
                            fileIdentity(folder / std::string(kResultsFile)) != resultsBefore;
    report(options, project.unitChoice(), rs, ui, in, project.inputs, outcome, batchWrote, folder, out, exact);
    if (outcome == RunOutcome::Cancelled) {
        err << "kestrava-cli: stopped on request; the files of the application folder are as before the run\n";
        return kExitCancelled;
    }
    if (exact && exact->cancelled) {
        err << "kestrava-cli: stopped on request during the exact solution; Domenico's run had ended before\n";
        return kExitCancelled;
    }
    return outcome == RunOutcome::Failed ? 1 : 0;
}

nlohmann::json percentilesJson(const Percentiles& p)
{
    auto value = [](double v) { return std::isnan(v) ? nlohmann::json(nullptr) : nlohmann::json(v); };
    return {{"P5", value(p.P5)}, {"P10", value(p.P10)}, {"P50", value(p.P50)},
            {"P90", value(p.P90)}, {"P95", value(p.P95)}, {"mean", value(p.mean)}};
}

// `uncertainty`: the project's realisations, their percentiles, every realisation in
// Uncertainty.csv and Uncertainty.xlsx of the application folder.
int executeUncertainty(const Options& options, std::ostream& out, std::ostream& err)
{
    const fs::path folder = options.workdir.empty() ? defaultApplicationFolder() : fs::absolute(options.workdir);
    try {
        Project project = loadProject(options.project);
        checkNumberTexts(project, options.project);
        if (!project.uncertainty)
            throw RunError(ErrorNumber::InvalidFileFormat,
                           options.project + ": no \"uncertainty\" section (the distributions of the inputs)");
        UncertaintySettings& settings = *project.uncertainty;
        if (options.runs) {
            if (*options.runs < 1)
                throw UsageError("--runs must be at least 1");
            settings.plan.runs = *options.runs;
        }
        if (options.seed)
            settings.plan.seed = *options.seed;
        if (options.lhs)
            settings.plan.latinHypercube = true;
        if (options.receptor)
            settings.receptorDistance = *options.receptor;
        prepareApplicationFolder(folder);
        // Ctrl+C stops the realisations not yet started; those are listed as cancelled.
        StopRequest stop;
        InterruptStopsRun interrupt(stop);
        UncertaintyHooks hooks;
        hooks.stopRequested = [&stop] { return stop.requested(); };
        const UncertaintyResults results = RunUncertaintyProject(project, hooks);
        const fs::path csv = folder / "Uncertainty.csv";
        const fs::path workbook = folder / "Uncertainty.xlsx";
        WriteRealisationsCsv(csv, project, results);
        WriteRealisationsWorkbook(workbook, project, results);

        const bool twoZone = !project.inputs.chkDomenico;
        std::optional<double> exceedance;
        if (settings.receptorDistance)
            exceedance = ExceedanceProbability(results, *settings.receptorDistance);
        if (options.json) {
            nlohmann::json j;
            j["command"] = "uncertainty";
            j["runs"] = settings.plan.runs;
            j["seed"] = settings.plan.seed;
            j["sampling"] = settings.plan.latinHypercube ? "latin-hypercube" : "monte-carlo";
            j["solution"] = settings.exactSolution ? "exact" : "domenico";
            j["completed"] = results.completed;
            j["stopped"] = results.stopped;
            j["failed"] = results.failed;
            j["cancelled"] = results.cancelled;
            if (twoZone)
                j["Le"] = percentilesJson(results.Le);
            j["PlumeLen"] = percentilesJson(results.PlumeLen);
            j["PlumeArea"] = percentilesJson(results.PlumeArea);
            if (exceedance)
                j["receptor"] = {{"distance", *settings.receptorDistance},
                                 {"probability", std::isnan(*exceedance) ? nlohmann::json(nullptr) : nlohmann::json(*exceedance)}};
            j["notCompleted"] = nlohmann::json::array();
            for (const Realisation& r : results.realisations)
                if (r.result.status != RealisationStatus::Completed)
                    j["notCompleted"].push_back({{"realisation", r.index},
                                                 {"status", toString(r.result.status)},
                                                 {"reason", r.result.reason}});
            j["csv"] = csv.string();
            j["workbook"] = workbook.string();
            out << j.dump(2) << '\n';
        } else {
            out << "realisations = " << settings.plan.runs << " ("
                << (settings.plan.latinHypercube ? "Latin hypercube" : "Monte Carlo") << ", seed " << settings.plan.seed
                << ", " << (settings.exactSolution ? "exact" : "Domenico") << " solution)\n";
            out << "completed = " << results.completed << ", stopped = " << results.stopped
                << ", failed = " << results.failed << ", cancelled = " << results.cancelled << '\n';
            auto line = [&](const char* name, const Percentiles& p, const char* unit) {
                out << name << " (" << unit << "): P5 " << formatGeneral(p.P5, '.') << ", P10 " << formatGeneral(p.P10, '.')
                    << ", P50 " << formatGeneral(p.P50, '.') << ", P90 " << formatGeneral(p.P90, '.') << ", P95 "
                    << formatGeneral(p.P95, '.') << ", mean " << formatGeneral(p.mean, '.') << '\n';
            };
            if (twoZone)
                line("Le", results.Le, "ft");
            line("PlumeLen", results.PlumeLen, "ft");
            line("PlumeArea", results.PlumeArea, "sq ft");
            if (exceedance)
                out << "P(plume reaches " << formatGeneral(*settings.receptorDistance, '.') << " ft) = "
                    << (std::isnan(*exceedance) ? std::string("n/a") : formatGeneral(*exceedance, '.')) << '\n';
            for (const Realisation& r : results.realisations)
                if (r.result.status != RealisationStatus::Completed)
                    out << "realisation " << r.index << " " << toString(r.result.status) << ": " << r.result.reason
                        << '\n';
            out << "csv = " << csv.string() << "\nworkbook = " << workbook.string() << '\n';
        }
        if (results.cancelled > 0)
            return kExitCancelled;
        return results.completed == 0 ? 1 : 0;
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
}


// CLI11 reads "-1" into an unsigned number as 2^64 - 1 and "nan" or "1e400" into a double: the
// texts are checked before they are converted. A validator returns what is wrong, or nothing.
std::string wholeNumberUpTo64Bits(const std::string& text)
{
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "takes a whole number from 0 to 18446744073709551615, not '" + escapeInvalidUtf8(text) + "'";
    return {};
}

std::string finiteDistance(const std::string& text)
{
    const std::optional<double> value = parseNumber(text, '.');
    if (!value || !std::isfinite(*value) || *value < 0)
        return "takes a distance in feet of 0 or more, not '" + escapeInvalidUtf8(text) + "'";
    return {};
}

// Parses the arguments into options; the exit status when that ends the program (help, usage).
std::optional<int> parseArguments(int argc, const char* const* argv, Options& options, std::ostream& out,
                                  std::ostream& err)
{
    CLI::App app{"Kestrava: plume length and area of a fuel spill containing ethanol", "kestrava-cli"};
    app.require_subcommand(1);
    auto addCommon = [&](CLI::App* sub) {
        sub->add_flag("--json", options.json, "Print one JSON object with the run state, labels and messages");
        sub->add_flag("--progress", options.progress,
                      "Show progress on standard error (always shown when it is a terminal)");
        sub->add_option("--solution", options.solution,
                        "Solution: domenico (as published, the default), exact, or both side by side");
        sub->add_option("--workdir", options.workdir, "Application folder (input.csv, workbooks, output.txt)")
            ->each([](const std::string& dir) {
                if (dir.empty())
                    throw CLI::ValidationError("names no folder (an empty text)");
            });
    };
    auto addSite = [&](CLI::App* sub) {
        sub->add_option("--project", options.project, "Project file whose inputs replace the window's defaults");
        sub->add_option("--units", options.units, "Units of the inputs and results: us (ft, ft/yr) or si (m, m/d)");
        sub->add_option("--concentration", options.concentration,
                        "Unit of the concentrations (and zero-order rates) typed and shown: mg/L or ug/L");
    };
    CLI::App* run = app.add_subcommand("run", "Run the single-dataset Run request with the window's defaults");
    addCommon(run);
    addSite(run);
    run->add_option("assignments", options.assignments,
                    "NAME=VALUE: an input (alpha_x=15) or option (ethanol_decay=zero) by its readable name; the "
                    "window's control names (txtalfax=15) are read too");
    CLI::App* profile = app.add_subcommand("profile", "Run, then write the concentration-versus-distance workbook");
    addCommon(profile);
    addSite(profile);
    profile->add_option("assignments", options.assignments,
                        "NAME=VALUE: an input or option by its readable name (or the window's control name)");
    CLI::App* batch = app.add_subcommand("batch", "Run every dataset of a batch input file");
    addCommon(batch);
    batch->add_option("FILE", options.batchFile, "Batch input file (count, header, 21 fields per dataset)")->required();
    batch->add_option("--eth-order", options.ethOrder, "Decay order of ethanol: first or zero");
    batch->add_option("--coc-order", options.cocOrder, "Decay order of the COC: first or zero");
    batch->add_flag("--coc-only", options.cocOnly, "COC only [no ethanol]: one-zone plume areas");
    batch->add_option("assignments", options.assignments, "NAME=VALUE, e.g. domain_length=2000000");

    CLI::App* uncertainty = app.add_subcommand("uncertainty", "Uncertainty run of a project file's distributions");
    uncertainty->add_flag("--json", options.json, "Print one JSON object with the percentiles and counts");
    uncertainty->add_option("--workdir", options.workdir, "Application folder (Uncertainty.csv, Uncertainty.xlsx)");
    uncertainty->add_option("--project", options.project, "Project file (JSON) with an \"uncertainty\" section")
        ->required();
    uncertainty->add_option("--runs", options.runs, "Number of realisations (default: the project's, else 1000)");
    uncertainty->add_option("--seed", options.seed, "Seed of the random numbers (default: the project's, else 1)")
        ->check(CLI::Validator(wholeNumberUpTo64Bits, "0..18446744073709551615"));
    uncertainty->add_flag("--lhs", options.lhs, "Latin hypercube sampling instead of plain Monte Carlo");
    uncertainty->add_option("--receptor", options.receptor, "Distance (ft) whose exceedance probability is reported")
        ->check(CLI::Validator(finiteDistance, "a distance of 0 ft or more"));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "kestrava-cli: " << e.what() << '\n';
        return 2;
    }
    for (CLI::App* sub : {run, profile, batch, uncertainty})
        if (sub->parsed())
            options.command = sub->get_name();
    return std::nullopt;
}

// The request the options make; the usage error's status when they make none.
std::optional<Request> requestOf(const Options& options, std::ostream& err)
{
    try {
        return readRequest(options);
    } catch (const UsageError& e) {
        err << "kestrava-cli: " << e.what() << '\n';
        return std::nullopt;
    }
}

// solution=exact among the NAME=VALUE assignments is --solution exact.
void takeSolutionAssignments(Options& options)
{
    std::erase_if(options.assignments, [&](const std::string& a) {
        if (!a.starts_with("solution="))
            return false;
        options.solution = a.substr(std::string_view("solution=").size());
        return true;
    });
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    Options options;
    if (const std::optional<int> status = parseArguments(argc, argv, options, out, err))
        return *status;
    takeSolutionAssignments(options);
    if (options.command == "uncertainty") {
        try {
            return executeUncertainty(options, out, err);
        } catch (const UsageError& e) {
            err << "kestrava-cli: " << e.what() << '\n';
            return 2;
        }
    }
    std::optional<Request> request = requestOf(options, err);
    if (!request)
        return 2;
    return execute(options, std::move(*request), out, err);
}

int checkCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    Options options;
    if (const std::optional<int> status = parseArguments(argc, argv, options, out, err))
        return *status;
    takeSolutionAssignments(options);
    return requestOf(options, err) ? 0 : 2;
}

}  // namespace kestrava
