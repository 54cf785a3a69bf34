/*
 * Parses the kestrava-cli arguments with CLI11 and sends each subcommand to its executor. report
 * and calibrate go to their own functions. uncertainty, timeline and discharge each load the site,
 * run and print in one function. run, profile and batch are first checked by readRequest and then
 * run by execute. execute loads the site, checks its ranges, locks the application folder, runs
 * the model through a Session and a CliFrontend, and prints through report as text or as one JSON
 * object. UsageError maps to exit status 2 and RunError to 1; a Ctrl+C caught by InterruptStopsRun
 * ends with kExitCancelled. checkCommandLine parses and checks the same way without running
 * anything.
 */
#include "app/CommandLine.h"

#include "app/CalibrateCommand.h"
#include "app/CliFrontend.h"
#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "core/TextEncoding.h"
#include "core/TextToNumber.h"
#include "core/SiteInputs.h"
#include "run/ApplicationFolder.h"
#include "run/PlumeOverTime.h"
#include "run/SourceMassRate.h"
#include "run/InputCheck.h"
#include "run/ProjectFile.h"
#include "run/ReadInputs.h"
#include "run/ShownResults.h"
#include "run/ResultLabels.h"
#include "run/ExactJson.h"
#include "run/RunRequest.h"
#include "run/SolutionChoice.h"
#include "run/UncertaintyJson.h"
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
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrava {
namespace {

namespace fs = std::filesystem;

// A separate type from RunError so that runCommandLine and requestOf can give usage mistakes exit
// status 2, while run-time errors give 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A NAME=VALUE override of the project's inputs, in the units the command line uses.
void applyAssignment(Project& project, const std::string& assignment)
{
    const auto eq = assignment.find('=');
    // eq == 0 refuses "=5", which names nothing. "alpha_x=" passes here with an empty value, which
    // the number check below then judges.
    if (eq == std::string::npos || eq == 0)
        throw UsageError("expected NAME=VALUE, got '" + assignment + "'");
    const std::string name = assignment.substr(0, eq);
    std::string value = assignment.substr(eq + 1);
    // A name findSiteInput does not know (an option such as ethanol_decay=zero) skips the number
    // check and goes straight to applyOverride, which judges it.
    const SiteInput* input = findSiteInput(name);
    const bool fileName = input && input->unit == UnitKind::FileName;
    // A blank source_mass is exempt from the number check, since an empty value has its own
    // meaning there.
    const bool blankMass = input && input->name == "source_mass" && value.empty();  // the rate box's rate again
    if (input && !fileName && !blankMass) {
        // A number box with a value that is no number is named here, rather than reported as a
        // type mismatch of the run without saying which box.
        const std::optional<double> number = parseNumber(value, decimalMark());
        if (!number)
            throw UsageError(name + " takes a number, not '" + escapeInvalidUtf8(value) + "'");
        // A text such as 1e400 parses to infinity and is refused here as an overflow rather than
        // passed on as a value.
        if (std::isinf(*number))
            throw UsageError(name + "=" + value + " is beyond the range of numbers (overflow)");
    }
    // Typed values become UTF-8 here; a file name stays the bytes that name the file.
    if (!fileName)
        value = textToUtf8(value);
    try {
        // applyOverride reports a bad name or value as std::invalid_argument, which is rethrown as
        // UsageError so that it ends with status 2.
        applyOverride(project, name, value);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
}

bool parseOrder(const std::string& option, const std::string& value)
{
    // Exact, case-sensitive match: "first" gives true (first order) and "zero" gives false;
    // "First" or "0" is a usage error.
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
    // std::to_chars on a float without a precision writes the shortest text that reads back to the
    // same float. strtod then reads that text as a double, so 0.1f appears in the JSON as 0.1, not
    // as 0.100000001490116.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

// Doubles and the integer fields go in unchanged, so the integer fields stay JSON integers; the
// macro below picks the overload by each field's type.
nlohmann::json number(double v) { return v; }

nlohmann::json number(std::int16_t v) { return v; }

nlohmann::json number(std::int32_t v) { return v; }

// The run state by field name, in the struct's order.
nlohmann::json stateJson(const RunState& rs)
{
    nlohmann::json j = nlohmann::json::object();
// KESTRAVA_RUN_STATE_NUMBERS expands the given macro once per numeric field, so each field NAME
// becomes j["NAME"] = number(rs.NAME).
#define KESTRAVA_FIELD_JSON(name) j[#name] = number(rs.name);
    KESTRAVA_RUN_STATE_NUMBERS(KESTRAVA_FIELD_JSON)
#undef KESTRAVA_FIELD_JSON
    j["ErrMsg"] = rs.ErrMsg;
    return j;
}

// Always with '.' as the decimal mark, whatever the locale.
std::string text(double v) { return formatGeneral(v, '.'); }

const char* outcomeName(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Completed: return "completed";
    case RunOutcome::Stopped: return "stopped";
    case RunOutcome::Cancelled: return "cancelled";
    // Failed, and any value outside the listed ones, falls through to "failed".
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
        // The target is stored before the handler is installed, so a Ctrl+C that arrives right
        // after installation already finds the stop request.
        target().store(&stop);
        struct sigaction action {};
        // SA_RESETHAND restores the default action when the first SIGINT is delivered, so a second
        // one terminates the process.
        action.sa_handler = &onInterrupt;
        sigemptyset(&action.sa_mask);
        // A write to a full pipe or a slow terminal resumes after the handler instead of failing
        // (which would silence the rest of standard error).
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        // If sigaction fails, installed_ stays false and the destructor leaves the SIGINT
        // disposition alone; the target is still set and cleared.
        installed_ = sigaction(SIGINT, &action, &previous_) == 0;
    }
    ~InterruptStopsRun()
    {
        // The previous handler comes back before the target is cleared; a signal delivered in
        // between still finds the stop request, which the callers declare before this object so
        // that it outlives it.
        if (installed_)
            sigaction(SIGINT, &previous_, nullptr);
        target().store(nullptr);
    }
    InterruptStopsRun(const InterruptStopsRun&) = delete;
    InterruptStopsRun& operator=(const InterruptStopsRun&) = delete;

private:
    // One function-local atomic shared by every instance, because a signal handler can reach no
    // member state.
    static std::atomic<StopRequest*>& target()
    {
        static std::atomic<StopRequest*> stop{nullptr};
        // Checked at compile time because the handler relies on the atomic not using a lock, which
        // a handler could not take.
        static_assert(std::atomic<StopRequest*>::is_always_lock_free);
        return stop;
    }
    // Async-signal-safe: lock-free atomic loads and stores only.
    static void onInterrupt(int)
    {
        // Null when no run is guarded, in which case the interrupt does nothing.
        if (StopRequest* stop = target().load())
            stop->request();
    }

    struct sigaction previous_ {};
    bool installed_ = false;
};

// One struct for every subcommand; each subcommand binds only the fields it uses in
// parseArguments, and the rest keep their defaults.
struct CliOptions {
    std::string command;
    bool json = false;
    bool progress = false;
    std::string workdir;
    std::string batchFile;
    // Both orders default to "first" and are read by parseOrder in readRequest, even for
    // subcommands that do not bind them.
    std::string ethOrder = "first";
    std::string cocOrder = "first";
    bool cocOnly = false;
    // takeSolutionAssignments may also fill this from a solution=NAME assignment.
    std::string solution;  // empty: the project's (Domenico's without a project)
    std::vector<std::string> assignments;
    std::string project;  // run, profile: the site; uncertainty: the site and its distributions
    std::string units;
    std::string concentration;  // "mg/L" or "ug/L"; empty: the project's
    // uncertainty
    std::optional<long long> runs;
    std::optional<std::uint64_t> seed;
    bool lhs = false;
    std::optional<double> receptor;
    std::string out;  // report
    // timeline, discharge
    std::string times;
    std::optional<double> at;
    // calibrate
    CalibrateOptions calibrate;
};

// Function-local static: empty until setReportCommand fills it. executeReport tests it as a bool
// before calling it.
ReportCommand& reportCommand()
{
    static ReportCommand command;
    return command;
}

// The records output.txt holds after a batch: all of them, or those of the datasets that completed
// before a failure.
std::vector<ResultRecord> batchRecords(const fs::path& folder)
{
    std::vector<ResultRecord> records;
    const fs::path file = folder / std::string(kResultsFile);
    // No output.txt (the batch never wrote one) gives an empty list.
    if (!fs::exists(file))
        return records;
    const std::string contents = readTextFile(file);
    ResultRecordReader reader(contents);
    try {
        // reader.next throws RunError past the last record, which ends the loop. A record that
        // fails to read also ends it, keeping the records read before it.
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
    // A failing stat, most often because the file does not exist, gives nullopt. In execute,
    // nullopt before and a pair after, or two different pairs, mean the batch replaced output.txt.
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

std::string labelText(const FieldValue& label)
{
    switch (label.kind) {
    // Numbers use the general format with '.', so a numeric label prints like the other results.
    case FieldValue::Kind::Number: return formatGeneral(label.number, '.');
    case FieldValue::Kind::Text: return label.text;
    case FieldValue::Kind::Empty: break;
    }
    // An Empty label prints as empty text.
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
    // An Empty label becomes JSON null, not an empty string.
    return nullptr;
}

// The results the exact run has for its kind, with Domenico's counterparts from the run state.
// "exact" prints the exact results under their own names; "both" prints them beside Domenico's
// with the relative difference in percent.
void reportExact(Solution solution, const ExactRun& run, const RunState& rs, std::ostream& out)
{
    out << "Solution: " << toString(solution) << '\n';
    // An exact run that was not computed prints only its note, with none of the per-result lines.
    if (!run.computed) {
        out << "Exact solution: not computed: " << run.note << '\n';
        return;
    }
    // In the model's units (ft, mg/L, sq ft), as the JSON's "exact" section.
    for (const ExactPair& p : ExactPairs(run, rs)) {
        out << "Exact " << p.name << ": " << formatGeneral(p.exact, '.') << '\n';
        if (solution == Solution::Both) {
            // relativeDifference gives no value where a difference has no meaning, which prints as
            // n/a. Otherwise the fraction is shown in percent: 0.012 prints as 1.2 %.
            const auto d = relativeDifference(p.exact, p.domenico);
            out << "Difference in " << p.name << ": "
                << (d ? formatFixed(100 * *d, '.') + " %" : std::string("n/a")) << '\n';
        }
    }
    // One line per profile point, pairing each x in feet with the concentration at the same index.
    for (std::size_t k = 0; k < run.profileX.size(); ++k)
        out << "Exact profile: " << formatGeneral(run.profileX[k], '.') << " ft, " << formatGeneral(run.profileC[k], '.')
            << " mg/L\n";
}

// "174,400" for the area's whole units.
std::string grouped(double value)
{
    // Rounded to whole units first. substr then drops the standard format's three trailing
    // characters, so 174400.4 prints as 174,400, as the comment above shows.
    const std::string text = formatStandard(std::round(value), '.');
    return text.substr(0, text.size() - 3);
}

// One result as the readable block prints it: lengths as numbers, concentrations and rates in
// the window's scientific format, the area grouped with its acres (hectares in SI).
std::string shownValue(const ShownResult& r, UnitChoice units)
{
    // r.value is in the model's units; fromModel converts it to the chosen system and
    // concentration unit before it is formatted.
    const double v = fromModel(r.value, r.quantity, units);
    const std::string unit(unitName(r.quantity, units));
    switch (r.quantity) {
    case Quantity::Area:
        // An area of 174240 sq ft shows as 174,240 sq ft with 4 acres (174240 / 43560). In SI,
        // square metres are divided by 10000 for hectares.
        return units.system == UnitSystem::SI ? grouped(v) + " m² (" + formatFixed(v / 10000.0, '.') + " ha)"
                                              : grouped(v) + " sq ft (" + formatFixed(v / 43560.0, '.') + " acres)";
    case Quantity::Concentration:
    case Quantity::FirstOrderRate: return formatScientific(v, '.') + " " + unit;
    default: break;
    }
    // Every other quantity, lengths among them, uses the general number format.
    return text(v) + " " + unit;
}

// The inputs the run read, by readable name, as given (in the command's units).
nlohmann::json inputsJson(const MainWindowInputs& typed, bool pointConcentration, UnitChoice units)
{
    // With source zones, the source's width and concentration are the zones' (ReadInputs.h).
    const MainWindowInputs shown = WithSourceFromZones(typed);
    nlohmann::json j = nlohmann::json::object();
    for (const SiteInput& input : siteInputs()) {
        // Inputs this run mode does not read are left out, so the object lists only what shaped
        // the results.
        if (!usedByRun(input, readOptionsOf(shown, pointConcentration)))
            continue;
        const std::string& value = shown[input.control];
        // Values stay the texts as typed (escaped for UTF-8), not parsed numbers.
        nlohmann::json entry = {{"value", jsonText(value)}};
        // The unit key is added only when the input's quantity has a unit name; an empty name
        // leaves it out.
        if (const auto unit = unitName(quantityOf(input.unit), units); !unit.empty())
            entry["unit"] = unit;
        j[std::string(input.name)] = entry;
    }
    // Without source zones there is no zones key at all.
    if (!shown.sourceZones.empty()) {
        nlohmann::json zones = nlohmann::json::array();
        for (const SourceZoneText& z : shown.sourceZones)
            zones.push_back({{"width", {{"value", jsonText(z.width)}, {"unit", unitName(Quantity::Length, units)}}},
                             {"concentration",
                              {{"value", jsonText(z.concentration)}, {"unit", unitName(Quantity::Concentration, units)}}}});
        j[std::string(kSourceZonesName)] = zones;
    }
    return j;
}

// `batchWrote`: the batch wrote output.txt, whose records are then printed.
void report(const CliOptions& options, Solution solution, UnitChoice units, const RunState& rs, const RunRecord& record,
            const CliFrontend& ui, const MainWindowInputs& in, const MainWindowInputs& shown, RunOutcome outcome,
            bool batchWrote, const fs::path& folder, std::ostream& out, const std::optional<ExactRun>& exact,
            const std::optional<SourceMassDecay>& derived)
{
    // The rate box as the window leaves it: the rate a single run suggested, else as typed.
    const auto& suggested = record.results.suggested_source_decay_rate;
    // A suggested rate replaces the typed text only for a single run (optrunsingle); otherwise the
    // rate box keeps what was typed.
    const std::string decayText = suggested && in.optrunsingle ? *suggested : in["txtDecaySrCOC"];
    // Whether the run completed is passed on, so that shownResults can choose what a run that did
    // not complete still shows.
    const std::vector<ShownResult> results = shownResults(record, in, outcome == RunOutcome::Completed, rs.KsMax);
    // Point-concentration mode changes which inputs usedByRun counts as read.
    const bool pointConcentration = rs.RunMode == kRunCocOnlyConcentration;

    if (options.json) {
        nlohmann::json j;
        j["command"] = options.command;
        j["outcome"] = outcomeName(outcome);
        j["applicationFolder"] = jsonText(folder.string());
        j["units"] = unitSystemName(units.system);
        j["concentrationUnit"] = concentrationUnitName(units.concentration);
        // A batch reads its inputs from the batch file, so no main-window inputs are listed.
        if (options.command != "batch")
            j["inputs"] = inputsJson(shown, pointConcentration, units);
        j["results"] = nlohmann::json::object();
        for (const ShownResult& r : results)
            j["results"][r.key] = {{"value", fromModel(r.value, r.quantity, units)},
                                   {"unit", unitName(r.quantity, units)}};
        if (derived)
            j["results"]["source_decay_rate"] = {
                {"value", derived->rate}, {"unit", "1/yr"}, {"derivation", derived->derivation}};
        // The model's own record, for scripts written against it: the run state in feet and
        // years, the rate box and the window's labels.
        j["state"] = stateJson(rs);
        j["txtDecaySrCOC"] = jsonText(decayText);
        j["labels"] = nlohmann::json::object();
        for (const LabelText& l : ResultLabels(record, units, '.'))
            j["labels"][jsonText(l.window + "." + l.control)] = jsonText(l.text);
        j["messages"] = nlohmann::json::array();
        for (const Message& m : ui.messages)
            j["messages"].push_back({{"prompt", jsonText(m.prompt)},
                                     {"title", jsonText(m.title)},
                                     {"buttons", std::string(toString(m.buttons))},
                                     {"icon", std::string(toString(m.icon))}});
        // The error key appears only when the run failed, and it carries the run state's message.
        if (outcome == RunOutcome::Failed)
            j["error"] = jsonText(rs.ErrMsg);
        j["solution"] = toString(solution);
        if (exact)
            j["exact"] = ExactRunJson(*exact, rs);
        // Records are listed only when output.txt was replaced by this batch, so a file left by an
        // earlier run is never reported as this run's result.
        if (batchWrote) {
            j["records"] = nlohmann::json::array();
            for (const ResultRecord& r : batchRecords(folder))
                j["records"].push_back({{"label", labelJson(r.label)}, {"area", r.area}, {"status", jsonText(r.status)}});
        }
        // JSON mode prints this one object and nothing else on the output stream.
        out << j.dump(2) << '\n';
        return;
    }

    if (batchWrote) {
        int n = 0;
        // Record areas are printed as square feet with acres whatever --units says; they are not
        // passed through fromModel.
        for (const ResultRecord& r : batchRecords(folder))
            out << "Record " << ++n << ": " << labelText(r.label) << ", " << grouped(r.area) << " sq ft ("
                << formatFixed(r.area / 43560, '.') << " acres), " << r.status << '\n';
    }

    out << "Outcome: " << outcomeName(outcome) << '\n';
    // The unit lines are printed only when they differ from the default US units and mg/L.
    if (units.system == UnitSystem::SI)
        out << "Units: SI (m, m/d, m²)\n";
    if (units.concentration != ConcentrationUnit::MgPerL)
        out << "Concentrations in: " << concentrationUnitName(units.concentration) << '\n';
    for (const ShownResult& r : results)
        out << r.caption << ": " << shownValue(r, units) << '\n';
    if (derived)
        out << "Source decay rate from the source mass: " << formatShortest(derived->rate, '.') << " 1/yr ("
            << derived->derivation << ")\n";
    out << "Application folder: " << folder.string() << '\n';
    if (exact)
        reportExact(solution, *exact, rs, out);
}

// The site the command runs: the window's defaults or a saved project, in the units asked for
// (the project's own when --units is not given), with the NAME=VALUE overrides applied.
Project siteOf(const CliOptions& options)
{
    // Without --project the Project keeps its defaults, which this comment above calls the
    // window's defaults.
    Project project;
    if (!options.project.empty())
        project = loadProject(options.project);
    // Starts from the project's own units, so an absent --units or --concentration keeps what the
    // project was saved in.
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
    // Each box text is converted from the project's units to the asked ones. A US project run with
    // --units si has its lengths turned into metres here, before any override.
    for (auto& [box, text] : project.inputs.text)
        text = convertText(text, boxQuantity(box), project.unitChoice(), asked, '.');
    project.inputs.sourceZones = convertSourceZones(project.inputs.sourceZones, project.unitChoice(), asked, '.');
    // The project is then relabelled in the asked units, so that project.unitChoice() afterwards
    // describes the converted texts.
    project.units = asked.system;
    project.concentration = asked.concentration;
    // Overrides come after the conversion, so alpha_x=5 with --units si means 5 m, not 5 ft.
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

Request readRequest(const CliOptions& options)
{
    Request request;
    // The overrides are tried on a scratch default Project, so a bad NAME=VALUE is reported as a
    // usage error before any project file is read.
    Project checked;  // the overrides name the control whose value is wrong
    for (const std::string& a : options.assignments)
        applyAssignment(checked, a);
    // The same unit checks that siteOf makes, here only as checks, so that a usage error comes
    // before any file is touched.
    if (!options.units.empty() && !parseUnitSystem(options.units))
        throw UsageError("--units takes us or si, not '" + options.units + "'");
    if (!options.concentration.empty() && !parseConcentrationUnit(options.concentration))
        throw UsageError("--concentration takes mg/L or ug/L, not '" + options.concentration + "'");
    request.ethFirst = parseOrder("--eth-order", options.ethOrder);
    request.cocFirst = parseOrder("--coc-order", options.cocOrder);
    // An empty --solution counts as Domenico for these checks; execute later falls back to the
    // project's own choice.
    const std::optional<Solution> solution =
        options.solution.empty() ? std::optional(Solution::Domenico) : parseSolution(options.solution);
    if (!solution)
        throw UsageError("--solution takes domenico, exact or both, not '" + options.solution + "'");
    // A batch refuses only an explicit exact or both; a project whose saved solution is exact
    // still runs its batch with Domenico's, as execute chooses.
    if (*solution != Solution::Domenico && options.command == "batch")
        throw UsageError("--solution exact|both applies to single runs (run, profile), not to batches");
    return request;
}

int execute(const CliOptions& options, Request request, std::ostream& out, std::ostream& err)
{
    Project project;
    try {
        // Only RunError is caught here: loading or reading the project fails with status 1.
        // readRequest has already checked the overrides and units.
        project = siteOf(options);
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
    {
        // Impossible values are refused before the folder is touched; the ranges (0 or more, 1 or
        // more, at most 1) read the same in every unit, so the texts are checked as given.
        MainWindowInputs given = project.inputs;
        // A batch is checked as a batch run, since optrunsingle decides which ranges apply.
        if (options.command == "batch")
            given.optrunsingle = false;
        const bool point = project.cocOnlyRunMode == kRunCocOnlyConcentration;
        if (const auto problem = checkRanges(given, point, '.')) {
            err << "kestrava-cli: " << problem->message << '\n';
            // Out-of-range values count as a usage error (status 2) and stop the command before
            // the folder is prepared or locked.
            return 2;
        }
    }
    const bool ethFirst = request.ethFirst;
    const bool cocFirst = request.cocFirst;
    // A batch runs Domenico's solution whatever the project's choice.
    const std::optional<Solution> solution = options.command == "batch" ? Solution::Domenico
                                             : options.solution.empty() ? project.solution
                                                                        : parseSolution(options.solution);

    // A given --workdir is made absolute; an empty one means defaultApplicationFolder().
    const fs::path folder = options.workdir.empty() ? defaultApplicationFolder() : fs::absolute(options.workdir);
    RunState rs;
    // Redrawn terminal progress only when err really is std::cerr and standard error is a
    // terminal, so a redirected or captured stream never gets escape codes. Otherwise --progress
    // chooses one line per tenth.
    const bool terminal = ::isatty(STDERR_FILENO) == 1 && &err == &std::cerr;
    CliFrontend ui(err, terminal            ? CliFrontend::Progress::Terminal
                        : options.progress ? CliFrontend::Progress::Lines
                                           : CliFrontend::Progress::None);
    Session session{rs, ui, folder};
    // Locked after the folder is prepared and held until execute returns, so every request of the
    // command runs under one lock.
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
    std::optional<SourceMassDecay> derived;
    try {
        // The rate derived from source_mass, if any, is reported as source_decay_rate with its
        // derivation. A failure here ends with status 1 before the window loads.
        derived = applySourceMass(in, '.');
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
    // The window loads with the converted inputs before the choices are reset, matching the order
    // the comment above describes.
    LoadMainWindow(session, in);
    in.choices = RunChoices{};  // as the window loads: first order for both, RunMode 1
    // A project that saved a COC-only run mode keeps it; otherwise RunMode stays at the default
    // that RunChoices{} sets.
    if (project.cocOnlyRunMode)
        in.choices->RunMode = *project.cocOnlyRunMode;

    // Installed only now, so a Ctrl+C during loading or locking still ends the program at once by
    // the default action.
    InterruptStopsRun interrupt(ui.stopRequest());
    // Taken before any request runs, so that a change of the file's identity afterwards shows that
    // this batch wrote it.
    const auto resultsBefore = fileIdentity(folder / std::string(kResultsFile));
    RunOutcome outcome = RunOutcome::Completed;
    RunRecord record;
    if (options.command == "run") {
        outcome = RunRequest(session, in, record);
    } else if (options.command == "profile") {
        // The profile follows a run that completed; a run that stopped, failed or was cancelled
        // has said why already. A COC-only profile is its own run.
        if (!in.chkDomenico)
            outcome = RunRequest(session, in, record);
        RunRecord profile;
        if (outcome == RunOutcome::Completed)
            outcome = ConcVsDistanceRequest(session, in, profile);
        // In that case only the profile produced results, so its record is the one reported.
        if (in.chkDomenico)
            record = std::move(profile);
    } else {  // batch: the decay-conditions dialog's choice and the file named like txtrunfile
        in.optrunsingle = false;
        // An empty FILE stays empty; any other is made absolute so that the request finds it
        // whatever folder it works in.
        in.set("txtrunfile", options.batchFile.empty() ? std::string() : fs::absolute(options.batchFile).string());
        // The batch run mode is COC-only area or two-zone. The ethanol order is passed as an int16
        // and the COC order as a float, 1 for first order and 0 for zero order.
        in.choices = RunChoices{options.cocOnly ? kRunCocOnlyArea : kRunTwoZone,
                                static_cast<std::int16_t>(ethFirst ? 1 : 0), cocFirst ? 1.0f : 0.0f};
        outcome = RunRequest(session, in, record);
    }
    // The exact counterpart reads the same inputs on its own; Domenico's results stay as they are.
    // As in the window, it follows a completed run only: a run that failed or stopped has said why,
    // and its inputs are not to be answered by the exact solution alone.
    std::optional<ExactRun> exact;
    if (*solution != Solution::Domenico && outcome == RunOutcome::Completed) {
        std::vector<double> profileX;
        // The exact profile is evaluated at the same x positions as Domenico's profile, so that
        // the two profiles line up point by point.
        if (options.command == "profile")
            profileX.assign(rs.ProfileX.begin(), rs.ProfileX.end());
        // Without a saved COC-only mode the exact solution reads the inputs as a two-zone site.
        // The frontend is passed so that it can be shown progress and messages.
        exact = RunExactSolution(in, project.cocOnlyRunMode.value_or(kRunTwoZone), profileX, &ui);
    } else if (*solution != Solution::Domenico && outcome != RunOutcome::Cancelled) {
        exact.emplace();
        exact->note = "Not run: Domenico's run did not complete.";
    }
    const bool batchWrote = options.command == "batch" && outcome != RunOutcome::Cancelled &&
                            fileIdentity(folder / std::string(kResultsFile)) != resultsBefore;
    report(options, *solution, project.unitChoice(), rs, record, ui, in, project.inputs, outcome, batchWrote, folder, out,
           exact, derived);
    // Cancellation is reported after the results have been printed, and it takes precedence over a
    // failed outcome in the exit status.
    if (outcome == RunOutcome::Cancelled) {
        err << "kestrava-cli: stopped on request; the files of the application folder are as before the run\n";
        return kExitCancelled;
    }
    // A Domenico run that completed but whose exact solution was cancelled also ends as cancelled.
    if (exact && exact->cancelled) {
        err << "kestrava-cli: stopped on request during the exact solution; Domenico's run had ended before\n";
        return kExitCancelled;
    }
    // Stopped and Completed both give 0; only Failed gives 1.
    return outcome == RunOutcome::Failed ? 1 : 0;
}

// A percentile as the command line shows it: "> domain (2000 ft)" among the plumes beyond it.
std::string percentileText(double v, double domain)
{
    // Infinity marks a percentile that fell among plumes longer than the domain. It is shown as
    // exceeding the domain's length instead of as inf.
    if (std::isinf(v))
        return "> domain (" + formatGeneral(domain, '.') + " ft)";
    return formatGeneral(v, '.');
}

// The uncertainty command's own output files, which the project file must not be: the run would
// replace what it reads.
void refuseProjectThatIsAnOutput(const fs::path& project, const fs::path& folder)
{
    for (std::string_view output : {kUncertaintyCsv, kUncertaintyWorkbook}) {
        // With an error_code overload a missing output file (the usual case) makes equivalent
        // return false instead of throwing.
        std::error_code ec;
        const fs::path file = folder / std::string(output);
        // equivalent compares the files themselves, so a different spelling of the same path, or
        // another link to the file, is caught too.
        if (fs::equivalent(project, file, ec))
            throw RunError(ErrorNumber::PathFileAccess,
                           standardDescription(75) + ": the project file " + project.string() + " is the output file " +
                               file.string() + ", which the uncertainty run replaces; copy it to another name and run that");
    }
}

// Realisations done as progress on standard error, from the threads that do them.
class RealisationProgress {
public:
    RealisationProgress(CliFrontend& ui, int runs) : ui_(ui), runs_(runs)
    {
        // Caption, maximum and show come before any realisation starts; the destructor hides the
        // progress when the run's scope ends.
        ui_.setProgressCaption("Realisations");
        ui_.setProgressMaximum(runs);
        ui_.showProgress();
    }
    ~RealisationProgress() { ui_.hideProgress(); }
    RealisationProgress(const RealisationProgress&) = delete;
    RealisationProgress& operator=(const RealisationProgress&) = delete;

    void done(int count)
    {
        // Computed in long long so that 100 times the count cannot overflow an int. With 1000
        // runs, counts 1 to 9 give 0 % and count 10 gives 1 %.
        const int percent = static_cast<int>(100LL * count / runs_);
        // The relaxed load is a lock-free fast path for the common case of no new percent; a stale
        // value only lets a thread reach the mutex, where the test is repeated.
        if (percent <= shown_.load(std::memory_order_relaxed))
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        // Repeated under the lock, so two threads reaching the same new percent call the frontend
        // only once. A lower count arriving late from a slower thread is ignored, so progress
        // never goes back.
        if (percent <= shown_.load(std::memory_order_relaxed))
            return;
        shown_.store(percent, std::memory_order_relaxed);
        // The frontend is always given the raw count against the maximum of runs; it computes its
        // own percent.
        ui_.setProgressValue(count);
    }

private:
    CliFrontend& ui_;
    int runs_;
    std::mutex mutex_;
    std::atomic<int> shown_{-1};
};

void reportUncertainty(const CliOptions& options, const UncertaintySettings& settings, const UncertaintyResults& results,
                       bool twoZone, const fs::path& csv, const fs::path& workbook, std::ostream& out)
{
    std::optional<double> exceedance;
    // Asked for only when a receptor distance is set.
    if (settings.receptorDistance)
        exceedance = ExceedanceProbability(results, *settings.receptorDistance);
    // Every realisation that did not complete, minus those listed one by one in notCompleted,
    // gives the count summed up in an "... and N more" line.
    const int unlisted = results.stopped + results.failed + results.beyondDomain -
                         static_cast<int>(results.notCompleted.size());
    const double domain = results.domainLength;
    if (options.json) {
        nlohmann::json j = UncertaintyJson(settings, results, twoZone);
        j["notCompletedUnlisted"] = unlisted;
        j["csv"] = jsonText(csv.string());
        j["workbook"] = jsonText(workbook.string());
        // The workbook holds at most kWorkbookRealisationRows realisations, so the JSON states how
        // many it actually lists.
        j["workbookRealisations"] = std::min(settings.plan.runs, kWorkbookRealisationRows);
        out << j.dump(2) << '\n';
        return;
    }
    out << "realisations = " << settings.plan.runs << " ("
        << (settings.plan.latinHypercube ? "Latin hypercube" : "Monte Carlo") << ", seed " << settings.plan.seed << ", "
        << (settings.exactSolution ? "exact" : "Domenico") << " solution)\n";
    out << "completed = " << results.completed << ", beyond domain = " << results.beyondDomain
        << ", stopped = " << results.stopped << ", failed = " << results.failed << ", cancelled = " << results.cancelled
        << '\n';
    if (results.beyondDomain > 0)
        out << results.beyondDomain << " plumes reached the end of the " << formatGeneral(domain, '.')
            << "-ft domain: they count as longer than it\n";
    auto line = [&](const char* name, const Percentiles& p, const char* unit) {
        out << name << " (" << unit << "): P5 " << percentileText(p.P5, domain) << ", P10 "
            << percentileText(p.P10, domain) << ", P50 " << percentileText(p.P50, domain) << ", P90 "
            << percentileText(p.P90, domain) << ", P95 " << percentileText(p.P95, domain) << ", mean "
            << (p.censored > 0 ? ">= " : "") << formatGeneral(p.mean, '.') << '\n';
    };
    // The ethanol zone's length exists only for a two-zone site.
    if (twoZone)
        line("Le", results.Le, "ft");
    line("PlumeLen", results.PlumeLen, "ft");
    line("PlumeArea", results.PlumeArea, "sq ft");
    if (exceedance)
        out << "P(plume reaches " << formatGeneral(*settings.receptorDistance, '.') << " ft) = "
            << (std::isnan(*exceedance) ? std::string("n/a") : formatGeneral(*exceedance, '.')) << '\n';
    for (const NotCompleted& r : results.notCompleted)
        out << "realisation " << r.index << " " << toString(r.status) << ": " << r.reason << '\n';
    if (unlisted > 0)
        out << "... and " << unlisted << " more not completed (every realisation is in " << csv.filename().string()
            << ")\n";
    out << "csv = " << csv.string() << "\nworkbook = " << workbook.string() << '\n';
    // Printed only when the run has more realisations than the workbook can list.
    if (settings.plan.runs > kWorkbookRealisationRows)
        out << "The workbook lists the first " << kWorkbookRealisationRows
            << " realisations (a worksheet's rows); the CSV file lists all " << settings.plan.runs << '\n';
}

// `uncertainty`: the project's realisations, their percentiles, every realisation in
// Uncertainty.csv and Uncertainty.xlsx of the application folder.
int executeUncertainty(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    const fs::path folder = options.workdir.empty() ? defaultApplicationFolder() : fs::absolute(options.workdir);
    // Checked before anything is read or written.
    if (options.runs && (*options.runs < 1 || *options.runs > kMaxRealisations))
        throw UsageError("--runs must be from 1 to " + std::to_string(kMaxRealisations) + ", not " +
                         std::to_string(*options.runs));
    try {
        Project project = loadProject(options.project);
        // Number texts are checked before the missing-section test, so a bad box in the file is
        // reported first.
        checkNumberTexts(project, options.project);
        if (!project.uncertainty)
            throw RunError(ErrorNumber::InvalidFileFormat,
                           options.project + ": no \"uncertainty\" section (the distributions of the inputs)");
        UncertaintySettings& settings = *project.uncertainty;
        // The options change the settings in memory only; settings refers into project, which is
        // what RunUncertaintyInto reads.
        if (options.runs)
            settings.plan.runs = static_cast<int>(*options.runs);
        if (options.seed)
            settings.plan.seed = *options.seed;
        if (options.lhs)
            settings.plan.latinHypercube = true;
        if (options.receptor)
            settings.receptorDistance = *options.receptor;
        // The folder must exist and be locked before the project is compared with its output
        // files.
        prepareApplicationFolder(folder);
        FolderLock lock(folder);  // one writer per folder; also removes killed writers' temporaries
        refuseProjectThatIsAnOutput(options.project, folder);

        // Ctrl+C stops the realisations (an exact one within one evaluation); both files then
        // stay as they were.
        StopRequest stop;
        // stop is declared first so that it outlives the handler's pointer to it.
        InterruptStopsRun interrupt(stop);
        const bool terminal = ::isatty(STDERR_FILENO) == 1 && &err == &std::cerr;
        CliFrontend ui(err, terminal            ? CliFrontend::Progress::Terminal
                            : options.progress ? CliFrontend::Progress::Lines
                                               : CliFrontend::Progress::None);
        UncertaintyRunResult run;
        {
            // The progress lives only around the run, so its line is hidden before anything is
            // printed on the output stream.
            RealisationProgress progress(ui, settings.plan.runs);
            UncertaintyHooks hooks;
            hooks.stopRequested = [&stop] { return stop.requested(); };
            // Only the count of realisations done is used; the second argument is ignored.
            hooks.progress = [&progress](int done, int) { progress.done(done); };
            run = RunUncertaintyInto(project, folder, hooks);
        }
        const fs::path csv = folder / std::string(kUncertaintyCsv);
        const fs::path workbook = folder / std::string(kUncertaintyWorkbook);
        // A cancelled run prints no results and leaves both files as they were.
        if (run.cancelled) {
            err << "kestrava-cli: stopped on request; " << csv.string() << " and " << workbook.string()
                << " are as they were\n";
            return kExitCancelled;
        }
        // A site is two-zone unless chkDomenico is set, which decides whether Le is printed.
        reportUncertainty(options, settings, run.results, !project.inputs.chkDomenico, csv, workbook, out);
        // Exit status 1 when no realisation gave a plume length, either completed or beyond the
        // domain.
        return run.results.completed + run.results.beyondDomain == 0 ? 1 : 0;
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
}


// "1,2,5,10" as years; UsageError naming the text that is no number.
std::vector<double> parseTimes(const std::string& text)
{
    std::vector<double> times;
    std::size_t start = 0;
    // "1,2" is read as "1" then "2"; start then passes the text's end and the loop stops. A
    // trailing comma leaves an empty last item, which parseNumber must accept for it to pass.
    while (start <= text.size()) {
        // With no further comma, the item runs to the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::optional<double> t = parseNumber(item, '.');
        if (!t)
            throw UsageError("--times takes years separated by commas (1,2,5,10), not '" + escapeInvalidUtf8(item) + "'");
        times.push_back(*t);
        start = comma + 1;
    }
    return times;
}

// JSON has no infinity or NaN, so such figures become null.
nlohmann::json numberOrNull(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

nlohmann::json sourceMassJson(const SourceMassDecay& d)
{
    return {{"value", d.rate}, {"unit", "1/yr"}, {"derivation", d.derivation}};
}

// `timeline`: the plume at a series of times, its verdict, PlumeOverTime.xlsx.
int executeTimeline(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    const fs::path folder = options.workdir.empty() ? defaultApplicationFolder() : fs::absolute(options.workdir);
    try {
        // siteOf throws UsageError for bad units or overrides; that is not caught here but in
        // runCommandLine, which gives status 2.
        const Project project = siteOf(options);
        const UnitChoice units = project.unitChoice();
        TimelineRequest request;
        if (!options.times.empty())
            request.times = parseTimes(options.times);
        // The receptor is given in the chosen units and converted to the model's feet; without it
        // the request keeps its own default.
        if (options.receptor)
            request.receptor = toModel(*options.receptor, Quantity::Length, units);
        prepareApplicationFolder(folder);
        StopRequest stop;
        InterruptStopsRun interrupt(stop);
        TimelineHooks hooks;
        hooks.stopRequested = [&stop] { return stop.requested(); };
        // The hooks let Ctrl+C stop the timeline between steps; a step it stops is reported as
        // cancelled.
        const TimelineResults results = RunPlumeTimeline(project, request, hooks);
        const fs::path workbook = folder / "PlumeOverTime.xlsx";
        // The workbook is written before anything is printed, so its path in the output names a
        // file that already exists.
        WriteTimelineWorkbook(workbook, results);

        auto length = [&](double ft) { return fromModel(ft, Quantity::Length, units); };
        auto area = [&](double sqft) { return fromModel(sqft, Quantity::Area, units); };
        const std::string lengthUnit(unitName(Quantity::Length, units));
        const std::string areaUnit(unitName(Quantity::Area, units));
        int completed = 0, cancelled = 0;
        for (const TimelineStep& s : results.steps) {
            // Each boolean adds 0 or 1.
            completed += s.status == StepStatus::Completed;
            cancelled += s.status == StepStatus::Cancelled;
        }
        if (options.json) {
            nlohmann::json j;
            j["command"] = "timeline";
            j["units"] = {{"time", "yr"},
                          {"length", lengthUnit},
                          {"area", areaUnit},
                          {"concentration", "mg/L"},
                          {"mass_discharge", "g/day"}};
            // Converted back from the model's feet to the chosen length unit.
            j["receptor"] = {{"value", length(results.receptor)}, {"unit", lengthUnit}};
            j["steps"] = nlohmann::json::array();
            for (const TimelineStep& s : results.steps) {
                nlohmann::json step = {{"time", s.time}, {"status", toString(s.status)}};
                // Only a completed step has figures; every other step carries just its reason.
                if (s.status == StepStatus::Completed) {
                    if (results.twoZone)
                        step["ethanol_zone_length"] = length(s.ethanolZoneLength);
                    step["plume_length"] = length(s.plumeLength);
                    step["plume_area"] = area(s.plumeArea);
                    step["max_concentration_at_receptor"] = numberOrNull(s.receptorConcentration);
                    step["mass_discharge_at_receptor"] = numberOrNull(s.massDischarge);
                } else {
                    step["reason"] = jsonText(s.reason);
                }
                j["steps"].push_back(step);
            }
            nlohmann::json verdict = {{"trend", toString(results.verdict.trend)}, {"rule", results.verdict.rule}};
            if (results.verdict.timeOfLargestExtent) {
                verdict["time_of_largest_extent"] = *results.verdict.timeOfLargestExtent;
                verdict["largest_plume_length"] = length(results.verdict.largestLength);
            }
            if (results.disappearance) {
                // The key is always present when there is a disappearance result; null means no
                // such time was found.
                verdict["no_plume_after"] = results.disappearance->time ? nlohmann::json(*results.disappearance->time)
                                                                        : nlohmann::json(nullptr);
                verdict["no_plume_after_note"] = results.disappearance->note;
            }
            j["verdict"] = verdict;
            if (results.sourceMass)
                j["source_decay_rate"] = sourceMassJson(*results.sourceMass);
            j["workbook"] = jsonText(workbook.string());
            out << j.dump(2) << '\n';
        } else {
            out << "receptor = " << formatGeneral(length(results.receptor), '.') << ' ' << lengthUnit << '\n';
            out << "time (yr), status, " << (results.twoZone ? "Le (" + lengthUnit + "), " : std::string())
                << "plume length (" << lengthUnit << "), plume area (" << areaUnit
                << "), max concentration at the receptor (mg/L), mass discharge at the receptor (g/day)\n";
            for (const TimelineStep& s : results.steps) {
                out << formatShortest(s.time, '.') << ", " << toString(s.status);
                if (s.status == StepStatus::Completed) {
                    if (results.twoZone)
                        out << ", " << formatGeneral(length(s.ethanolZoneLength), '.');
                    out << ", " << formatGeneral(length(s.plumeLength), '.') << ", "
                        << formatGeneral(area(s.plumeArea), '.') << ", "
                        << formatScientific(s.receptorConcentration, '.') << ", "
                        << formatScientific(s.massDischarge, '.') << '\n';
                } else {
                    out << ": " << s.reason << '\n';
                }
            }
            out << "verdict = " << results.verdict.rule << '\n';
            if (results.verdict.timeOfLargestExtent)
                out << "largest extent = " << formatGeneral(length(results.verdict.largestLength), '.') << ' '
                    << lengthUnit << " at " << formatShortest(*results.verdict.timeOfLargestExtent, '.') << " yr\n";
            if (results.disappearance)
                out << "no plume after = "
                    << (results.disappearance->time ? formatShortest(*results.disappearance->time, '.') + " yr"
                                                    : std::string("not found"))
                    << " (" << results.disappearance->note << ")\n";
            if (results.sourceMass)
                out << "source_decay_rate = " << formatShortest(results.sourceMass->rate, '.') << " 1/yr ("
                    << results.sourceMass->derivation << ")\n";
            out << "workbook = " << workbook.string() << '\n';
        }
        // Any cancelled step gives kExitCancelled, even when other steps completed.
        if (cancelled > 0)
            return kExitCancelled;
        // Status 1 only when no step completed.
        return completed == 0 ? 1 : 0;
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
}

nlohmann::json dischargeJson(const DischargeFigures& f)
{
    // An uncomputed figure set is only its note, without any numbers.
    if (!f.computed)
        return {{"computed", false}, {"note", f.note}};
    return {{"computed", true},
            {"mass_discharge", {{"value", f.gramsPerDay}, {"unit", "g/day"}}},
            {"mass_discharge_per_year", {{"value", f.kilogramsPerYear}, {"unit", "kg/yr"}}},
            {"cross_section_integral", {{"value", f.crossSection}, {"unit", "ft2*mg/L"}}},
            {"centerline_concentration", {{"value", f.centerline}, {"unit", "mg/L"}}},
            {"dissolved_plume_mass", {{"value", f.dissolvedMassKg}, {"unit", "kg"}}}};
}

// `discharge`: the mass discharge across the control plane at --at and the dissolved mass.
int executeDischarge(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    try {
        // parseArguments makes "both" the default for discharge, and takeSolutionAssignments may
        // replace it, so this parse sees either a typed text or "both".
        const std::optional<Solution> solution = parseSolution(options.solution);
        if (!solution)
            throw UsageError("--solution takes domenico, exact or both, not '" + options.solution + "'");
        const Project project = siteOf(options);
        const UnitChoice units = project.unitChoice();
        // --at is required by CLI11, so it has a value. It is given in the chosen length unit and
        // converted to feet here.
        const double at = toModel(*options.at, Quantity::Length, units);
        // The exact figures are asked for when the solution is exact or both.
        const DischargeResults r = ComputeMassDischarge(project, at, *solution != Solution::Domenico);
        // Domenico's figures are shown for domenico and both, and replaced by the exact ones only
        // for exact.
        const bool domenico = *solution != Solution::Exact;
        if (options.json) {
            nlohmann::json j;
            j["command"] = "discharge";
            j["at"] = {{"value", *options.at}, {"unit", std::string(unitName(Quantity::Length, units))}};
            j["time"] = r.time;
            j["porosity"] = r.porosity;
            j["solution"] = options.solution;
            const DischargeFigures& shown = domenico ? r.domenico : *r.exact;
            j["results"] = dischargeJson(shown);
            if (r.sourceMass)
                j["results"]["source_decay_rate"] = sourceMassJson(*r.sourceMass);
            // With both, the exact figures go under their own key beside Domenico's results.
            if (domenico && r.exact)
                j["exact"] = dischargeJson(*r.exact);
            out << j.dump(2) << '\n';
            // The exit status follows the figures shown: 1 when they could not be computed.
            return shown.computed ? 0 : 1;
        }
        out << "control plane = " << formatGeneral(*options.at, '.') << ' ' << unitName(Quantity::Length, units)
            << " at " << formatShortest(r.time, '.') << " yr, porosity " << formatShortest(r.porosity, '.') << '\n';
        // The prefix tells Domenico's lines ("") apart from the exact ones ("exact.").
        auto print = [&](const char* prefix, const DischargeFigures& f) {
            if (!f.computed) {
                out << prefix << "mass_discharge = " << f.note << '\n';
                return;
            }
            out << prefix << "mass_discharge = " << formatScientific(f.gramsPerDay, '.') << " g/day = "
                << formatScientific(f.kilogramsPerYear, '.') << " kg/yr\n"
                << prefix << "cross_section_integral = " << formatScientific(f.crossSection, '.') << " ft2*mg/L\n"
                << prefix << "centerline_concentration = " << formatScientific(f.centerline, '.') << " mg/L\n"
                << prefix << "dissolved_plume_mass = " << formatScientific(f.dissolvedMassKg, '.') << " kg\n";
        };
        if (domenico)
            print("", r.domenico);
        if (r.exact)
            print("exact.", *r.exact);
        if (r.sourceMass)
            out << "source_decay_rate = " << formatShortest(r.sourceMass->rate, '.') << " 1/yr ("
                << r.sourceMass->derivation << ")\n";
        // As in the JSON branch, the status follows Domenico's figures unless exact was asked for
        // alone.
        return (domenico ? r.domenico : *r.exact).computed ? 0 : 1;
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
    // from_chars accepts no sign for an unsigned type, so "-1" fails instead of wrapping. A value
    // above 2^64 - 1 gives result_out_of_range, and "12x" stops before the end of the text.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The empty test comes with the others: an empty text is refused even though nothing is left
    // unread after it.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "takes a whole number from 0 to 18446744073709551615, not '" + escapeInvalidUtf8(text) + "'";
    return {};
}

std::string finiteDistance(const std::string& text)
{
    // Refuses text that is no number, nan, inf and negatives. CLI11 treats a non-empty return as
    // the error message.
    const std::optional<double> value = parseNumber(text, '.');
    if (!value || !std::isfinite(*value) || *value < 0)
        return "takes a distance in feet of 0 or more, not '" + escapeInvalidUtf8(text) + "'";
    return {};
}

// Parses the arguments into options; the exit status when that ends the program (help, usage).
std::optional<int> parseArguments(int argc, const char* const* argv, CliOptions& options, std::ostream& out,
                                  std::ostream& err)
{
    CLI::App app{"Kestrava: plume length and area of a fuel spill containing ethanol", "kestrava-cli"};
    // Exactly one subcommand must be given; none, or a second one, is a parse error (status 2).
    app.require_subcommand(1);
    auto addCommon = [&](CLI::App* sub) {
        sub->add_flag("--json", options.json, "Print one JSON object with the run state, labels and messages");
        sub->add_flag("--progress", options.progress,
                      "Show progress on standard error (always shown when it is a terminal)");
        sub->add_option("--solution", options.solution,
                        "Solution: domenico (as published), exact, or both side by side (default: the project's, "
                        "else domenico)");
        // An empty --workdir would otherwise mean the default folder, so it is refused as naming
        // no folder.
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
    // A positional that collects every remaining argument as a NAME=VALUE text; the texts are
    // judged later by applyAssignment.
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
    // The file is required; execute makes the path absolute before the request reads it.
    batch->add_option("FILE", options.batchFile, "Batch input file (count, header, 21 fields per dataset)")->required();
    batch->add_option("--eth-order", options.ethOrder, "Decay order of ethanol: first or zero");
    batch->add_option("--coc-order", options.cocOrder, "Decay order of the COC: first or zero");
    batch->add_flag("--coc-only", options.cocOnly, "COC only [no ethanol]: one-zone plume areas");
    batch->add_option("assignments", options.assignments, "NAME=VALUE, e.g. domain_length=2000000");

    CLI::App* uncertainty = app.add_subcommand("uncertainty", "Uncertainty run of a project file's distributions");
    uncertainty->add_flag("--json", options.json, "Print one JSON object with the percentiles and counts");
    uncertainty->add_flag("--progress", options.progress,
                          "Show the realisations done on standard error (always shown when it is a terminal)");
    uncertainty->add_option("--workdir", options.workdir, "Application folder (Uncertainty.csv, Uncertainty.xlsx)");
    uncertainty->add_option("--project", options.project, "Project file (JSON) with an \"uncertainty\" section")
        ->required();
    // No check is attached here; the range 1 to kMaxRealisations is tested in executeUncertainty.
    uncertainty->add_option("--runs", options.runs,
                            "Number of realisations, 1 to 10000000 (default: the project's, else 1000)");
    // The validator reads the text before CLI11 converts it to an unsigned number.
    uncertainty->add_option("--seed", options.seed, "Seed of the random numbers (default: the project's, else 1)")
        ->check(CLI::Validator(wholeNumberUpTo64Bits, "0..18446744073709551615"));
    uncertainty->add_flag("--lhs", options.lhs, "Latin hypercube sampling instead of plain Monte Carlo");
    uncertainty->add_option("--receptor", options.receptor, "Distance (ft) whose exceedance probability is reported")
        ->check(CLI::Validator(finiteDistance, "a distance of 0 ft or more"));

    CLI::App* report = app.add_subcommand("report", "Run a project and write its report (PDF), as File > Save Report");
    report->add_option("--project", options.project, "Project file (JSON) of the site")->required();
    // A case-sensitive suffix test: report.PDF is refused.
    report->add_option("--out", options.out, "The report (default: Kestrava-report.pdf in the application folder)")
        ->each([](const std::string& file) {
            if (!file.ends_with(".pdf"))
                throw CLI::ValidationError("the name of a report must end in .pdf");
        });
    report->add_option("--workdir", options.workdir, "Application folder (the run's workbooks)");
    CLI::App* timeline = app.add_subcommand("timeline", "The plume at a series of times, its trend and mass discharge");
    timeline->add_flag("--json", options.json, "Print one JSON object with the steps and the verdict");
    timeline->add_option("--workdir", options.workdir, "Application folder (PlumeOverTime.xlsx)");
    addSite(timeline);
    timeline->add_option("--times", options.times, "Times in years, comma-separated (default: a month to the "
                                                   "domain's travel time)");
    timeline->add_option("--receptor", options.receptor,
                         "Receptor distance for the concentration and mass discharge (default: the observation x)")
        ->check(CLI::Validator(finiteDistance, "a distance of 0 or more"));
    timeline->add_option("assignments", options.assignments, "NAME=VALUE: a main-window control, or source_mass (kg)");
    CLI::App* discharge = app.add_subcommand("discharge", "Mass discharge across a control plane and plume mass");
    discharge->add_flag("--json", options.json, "Print one JSON object with the mass discharge");
    discharge->add_option("--workdir", options.workdir, "Application folder (accepted for symmetry; nothing is written)");
    addSite(discharge);
    discharge->add_option("--at", options.at, "Distance of the control plane from the source")
        ->required()
        ->check(CLI::Validator(finiteDistance, "a distance of 0 or more"));
    // Left empty when not given; the default "both" is filled in after parsing.
    discharge->add_option("--solution", options.solution, "domenico, exact, or both (the default)");
    discharge->add_option("assignments", options.assignments, "NAME=VALUE: a main-window control, or source_mass (kg)");

    CLI::App* calibrate =
        app.add_subcommand("calibrate", "Fit inputs of a project to its monitoring wells, with 95 % intervals");
    // The calibrate options fill their own CalibrateOptions, so takeSolutionAssignments and
    // readRequest never affect them.
    calibrate->add_option("--project", options.calibrate.project, "Project file (JSON) of a COC-only site")
        ->required();
    calibrate->add_option("--wells", options.calibrate.wells,
                          "Wells file (CSV: well,x,y,z,time,concentration[,detection_limit]); default: the "
                          "project's wells");
    calibrate->add_option("--fit", options.calibrate.fit,
                          "Inputs to fit, comma-separated: coc_decay_rate, alpha_x, alpha_y, "
                          "coc_source_concentration, source_decay_rate")
        ->required();
    calibrate->add_option("--solution", options.calibrate.solution, "domenico (the default) or exact");
    calibrate->add_flag("--json", options.calibrate.json, "Print one JSON object with the estimates and wells");
    calibrate->add_flag("--save", options.calibrate.save,
                        "Write the estimates (and the wells of --wells) into the project file");

    try {
        // CallForHelp derives from ParseError in CLI11, so it has to be caught first or --help
        // would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "kestrava-cli: " << e.what() << '\n';
        return 2;
    }
    // count is 0 only when --solution did not appear, so a typed value is never replaced.
    if (discharge->parsed() && discharge->count("--solution") == 0)
        options.solution = "both";
    // Exactly one subcommand has been parsed, so command ends up as that one's name.
    for (CLI::App* sub : {run, profile, batch, uncertainty, report, timeline, discharge, calibrate})
        if (sub->parsed())
            options.command = sub->get_name();
    return std::nullopt;
}

// The request the options make; the usage error's status when they make none.
std::optional<Request> requestOf(const CliOptions& options, std::ostream& err)
{
    try {
        // The UsageError is printed here and becomes nullopt, which the callers turn into status
        // 2.
        return readRequest(options);
    } catch (const UsageError& e) {
        err << "kestrava-cli: " << e.what() << '\n';
        return std::nullopt;
    }
}

int executeReport(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    if (!reportCommand()) {
        err << "kestrava-cli: report: this build has no report writer (it was built without Qt); use the build "
               "with the desktop program\n";
        // An unset report writer counts as a usage error (status 2), not as a run failure.
        return 2;
    }
    return reportCommand()({options.project, options.out, options.workdir}, out, err);
}

// solution=exact among the NAME=VALUE assignments is --solution exact.
void takeSolutionAssignments(CliOptions& options)
{
    // Every "solution=NAME" text is moved out of the assignments into options.solution, so the
    // last one wins and it overrides --solution. Its value is then checked like --solution's.
    std::erase_if(options.assignments, [&](const std::string& a) {
        if (!a.starts_with("solution="))
            return false;
        options.solution = a.substr(std::string_view("solution=").size());
        return true;
    });
}

}  // namespace

void setReportCommand(ReportCommand command)
{
    // Replaces the function-local writer that executeReport calls.
    reportCommand() = std::move(command);
}

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CliOptions options;
    if (const std::optional<int> status = parseArguments(argc, argv, options, out, err))
        return *status;
    // Taken before any dispatch, so that solution=exact also works for discharge and for run,
    // profile and batch.
    takeSolutionAssignments(options);
    if (options.command == "report")
        return executeReport(options, out, err);
    if (options.command == "calibrate")
        return executeCalibrate(options.calibrate, out, err);
    // These three subcommands skip readRequest; their usage errors are caught here and give status
    // 2.
    if (options.command == "uncertainty" || options.command == "timeline" || options.command == "discharge") {
        try {
            if (options.command == "timeline")
                return executeTimeline(options, out, err);
            if (options.command == "discharge")
                return executeDischarge(options, out, err);
            return executeUncertainty(options, out, err);
        } catch (const UsageError& e) {
            err << "kestrava-cli: " << e.what() << '\n';
            return 2;
        }
    }
    // run, profile and batch have everything checked before any project file is loaded.
    std::optional<Request> request = requestOf(options, err);
    if (!request)
        return 2;
    return execute(options, std::move(*request), out, err);
}

int checkCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CliOptions options;
    if (const std::optional<int> status = parseArguments(argc, argv, options, out, err))
        return *status;
    // report and calibrate are only parsed; their values are judged when they run.
    if (options.command == "report" || options.command == "calibrate")
        return 0;
    takeSolutionAssignments(options);
    // The other subcommands, uncertainty, timeline and discharge among them, are checked by
    // readRequest alone: the overrides, units, orders and solution, without loading a project.
    return requestOf(options, err) ? 0 : 2;
}

}  // namespace kestrava
