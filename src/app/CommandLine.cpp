#include "app/CommandLine.h"

#include "app/CliFrontend.h"
#include "batch/BatchRunner.h"
#include "batch/ResultsFile.h"
#include "core/NumberFormat.h"
#include "run/ApplicationFolder.h"
#include "run/ProjectFile.h"
#include "run/RunRequest.h"
#include "run/Units.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
    try {
        applyOverride(project, std::string_view(assignment).substr(0, eq), std::string_view(assignment).substr(eq + 1));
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

// The run state by field name, in the record's order.
#define KESTRAVA_STATE_FIELDS(X)                                                                              \
    X(Vel) X(CObs) X(REth) X(RCoc) X(AlfaX) X(AlfaY) X(AlfaZ) X(SimTime) X(ObsX) X(ObsY) X(ObsZ) X(Ys) X(Zs) \
    X(Le) X(PlumeLen) X(LamdaCoc) X(LamdaEth) X(GammaCoc) X(GammaEth) X(C0Eth) X(C0Coc) X(EthTh) X(CocMCL)   \
    X(KsMax) X(KsLimit) X(Cl) X(Cv) X(PlotWidth) X(Ks) X(EthOrder) X(CocOrder) X(PlumeArea) X(DomainLen)      \
    X(ColSp) X(RowSp) X(RunMode)

nlohmann::json stateJson(const RunState& rs)
{
    nlohmann::json j = nlohmann::json::object();
#define KESTRAVA_FIELD_JSON(name) j[#name] = number(rs.name);
    KESTRAVA_STATE_FIELDS(KESTRAVA_FIELD_JSON)
#undef KESTRAVA_FIELD_JSON
    j["ErrMsg"] = rs.ErrMsg;
    return j;
}

std::string text(float v) { return formatGeneral(v, '.'); }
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
        action.sa_flags = SA_RESETHAND;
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
    std::vector<std::string> assignments;
    std::string project;
    std::string units;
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

std::string labelText(const FieldValue& label)
{
    switch (label.kind) {
    case FieldValue::Kind::Number: return formatGeneral(label.number, '.');
    case FieldValue::Kind::Text: return label.text;
    case FieldValue::Kind::Empty: break;
    }
    return {};
}

nlohmann::json labelJson(const FieldValue& label)
{
    switch (label.kind) {
    case FieldValue::Kind::Number: return label.number;
    case FieldValue::Kind::Text: return label.text;
    case FieldValue::Kind::Empty: break;
    }
    return nullptr;
}

struct ShownResult {
    const char* name;
    double value;
    Quantity quantity;
};

// The results the command prints, in the model's units.
std::vector<ShownResult> shownResults(const RunState& rs)
{
    return {{"Le", rs.Le, Quantity::Length},
            {"Cl", rs.Cl, Quantity::Concentration},
            {"Cv", rs.Cv, Quantity::Concentration},
            {"PlumeLen", rs.PlumeLen, Quantity::Length},
            {"PlotWidth", rs.PlotWidth, Quantity::Length},
            {"PlumeArea", rs.PlumeArea, Quantity::Area},
            {"KsMax", rs.KsMax, Quantity::FirstOrderRate},
            {"KsLimit", rs.KsLimit, Quantity::FirstOrderRate},
            {"CObs", rs.CObs, Quantity::Concentration}};
}

void report(const Options& options, UnitSystem units, const RunState& rs, const CliFrontend& ui, const MainWindowInputs& in,
            RunOutcome outcome, const fs::path& folder, std::ostream& out)
{
    auto box = ui.controlTexts.find("txtDecaySrCOC");
    const std::string decayText = box != ui.controlTexts.end() ? box->second : in["txtDecaySrCOC"];

    if (options.json) {
        nlohmann::json j;
        j["command"] = options.command;
        j["outcome"] = outcomeName(outcome);
        j["applicationFolder"] = folder.string();
        j["state"] = stateJson(rs);
        j["txtDecaySrCOC"] = decayText;
        j["units"] = unitSystemName(units);
        j["results"] = nlohmann::json::object();
        for (const auto& [name, value, quantity] : shownResults(rs))
            j["results"][name] = {{"value", fromModel(value, quantity, units)},
                                  {"unit", unitName(quantity, units)}};
        j["labels"] = nlohmann::json::object();
        for (const auto& [key, value] : ui.labels)
            j["labels"][key] = labelInUnits(key, value, units);
        j["messages"] = nlohmann::json::array();
        for (const Message& m : ui.messages)
            j["messages"].push_back({{"prompt", m.prompt},
                                     {"title", m.title},
                                     {"buttons", std::string(toString(m.buttons))},
                                     {"icon", std::string(toString(m.icon))}});
        if (outcome == RunOutcome::Failed)
            j["error"] = rs.ErrMsg;
        if (options.command == "batch" && outcome != RunOutcome::Cancelled) {
            j["records"] = nlohmann::json::array();
            for (const ResultRecord& r : batchRecords(folder))
                j["records"].push_back({{"label", labelJson(r.label)}, {"area", r.area}, {"status", r.status}});
        }
        out << j.dump(2) << '\n';
        return;
    }

    if (options.command == "batch" && outcome != RunOutcome::Cancelled) {
        int n = 0;
        for (const ResultRecord& r : batchRecords(folder))
            out << "record " << ++n << ": " << labelText(r.label) << ", " << formatGeneral(r.area, '.') << " sft = "
                << formatFixed(r.area / 43560, '.') << " acre, " << r.status << '\n';
    }

    out << "outcome = " << outcomeName(outcome) << '\n';
    if (units == UnitSystem::SI)
        out << "units = SI\n";
    for (const auto& [name, value, quantity] : shownResults(rs)) {
        // The run state's own precision in US units; SI values at double precision.
        const bool single = std::string_view(name) == "PlumeArea" || std::string_view(name) == "KsLimit";
        out << name << " = "
            << (units == UnitSystem::US ? (single ? text(static_cast<float>(value)) : text(value))
                                        : text(fromModel(value, quantity, units)))
            << '\n';
    }
    out << "txtDecaySrCOC = " << decayText << '\n';
    for (const auto& [key, value] : ui.labels)
        out << key << " = " << labelInUnits(key, value, units) << '\n';
    out << "applicationFolder = " << folder.string() << '\n';
}

// The site the command runs: the window's defaults or a saved project, in the units asked for
// (the project's own when --units is not given), with the NAME=VALUE overrides applied.
Project siteOf(const Options& options)
{
    Project project;
    if (!options.project.empty())
        project = loadProject(options.project);
    if (!options.units.empty()) {
        const auto system = parseUnitSystem(options.units);
        if (!system)
            throw UsageError("--units takes us or si, not '" + options.units + "'");
        for (auto& [box, text] : project.inputs.text)
            text = convertText(text, boxQuantity(box), project.units, *system, '.');
        project.units = *system;
    }
    for (const std::string& a : options.assignments)
        applyAssignment(project, a);
    return project;
}

int execute(const Options& options, std::ostream& out, std::ostream& err)
{
    Project project;
    try {
        project = siteOf(options);
    } catch (const RunError& e) {
        err << "kestrava-cli: " << e.description() << '\n';
        return 1;
    }
    const bool ethFirst = parseOrder("--eth-order", options.ethOrder);
    const bool cocFirst = parseOrder("--coc-order", options.cocOrder);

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

    // The main window loads first: default decay orders, Ks = 0, RunMode = 1, profile reset.
    // The model reads feet and years whatever units the texts were given in.
    MainWindowInputs in = inputsInModelUnits(project.inputs, project.units, '.');
    LoadMainWindow(session, in);
    if (project.cocOnlyRunMode)
        rs.RunMode = *project.cocOnlyRunMode;

    InterruptStopsRun interrupt(ui.stopRequest());
    RunOutcome outcome = RunOutcome::Completed;
    if (options.command == "run") {
        outcome = RunRequest(session, in);
    } else if (options.command == "profile") {
        if (!in.chkDomenico)
            outcome = RunRequest(session, in);
        if (outcome != RunOutcome::Failed && outcome != RunOutcome::Cancelled)
            outcome = ConcVsDistanceRequest(session, in);
    } else {  // batch: the decay-conditions dialog's choice and the file named like txtrunfile
        in.optrunsingle = false;
        in.set("txtrunfile", options.batchFile.empty() ? std::string() : fs::absolute(options.batchFile).string());
        rs.EthOrder = ethFirst ? 1 : 0;
        rs.CocOrder = cocFirst ? 1.0f : 0.0f;
        rs.RunMode = options.cocOnly ? kRunCocOnlyArea : kRunTwoZone;
        outcome = RunRequest(session, in);
    }
    report(options, project.units, rs, ui, in, outcome, folder, out);
    if (outcome == RunOutcome::Cancelled) {
        err << "kestrava-cli: stopped on request; the files of the application folder are as before the run\n";
        return kExitCancelled;
    }
    return outcome == RunOutcome::Failed ? 1 : 0;
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    Options options;
    CLI::App app{"Kestrava: plume length and area of a fuel spill containing ethanol", "kestrava-cli"};
    app.require_subcommand(1);
    auto addCommon = [&](CLI::App* sub) {
        sub->add_flag("--json", options.json, "Print one JSON object with the run state, labels and messages");
        sub->add_flag("--progress", options.progress,
                      "Show progress on standard error (always shown when it is a terminal)");
        sub->add_option("--workdir", options.workdir, "Application folder (input.csv, workbooks, output.txt)");
    };
    auto addSite = [&](CLI::App* sub) {
        sub->add_option("--project", options.project, "Project file whose inputs replace the window's defaults");
        sub->add_option("--units", options.units, "Units of the inputs and results: us (ft, ft/yr) or si (m, m/d)");
    };
    CLI::App* run = app.add_subcommand("run", "Run the single-dataset Run request with the window's defaults");
    addCommon(run);
    addSite(run);
    run->add_option("assignments", options.assignments, "NAME=VALUE: a main-window control and its value");
    CLI::App* profile = app.add_subcommand("profile", "Run, then write the concentration-versus-distance workbook");
    addCommon(profile);
    addSite(profile);
    profile->add_option("assignments", options.assignments, "NAME=VALUE: a main-window control and its value");
    CLI::App* batch = app.add_subcommand("batch", "Run every dataset of a batch input file");
    addCommon(batch);
    batch->add_option("FILE", options.batchFile, "Batch input file (count, header, 21 fields per dataset)")->required();
    batch->add_option("--eth-order", options.ethOrder, "Decay order of ethanol: first or zero");
    batch->add_option("--coc-order", options.cocOrder, "Decay order of the COC: first or zero");
    batch->add_flag("--coc-only", options.cocOnly, "COC only [no ethanol]: one-zone plume areas");
    batch->add_option("assignments", options.assignments, "NAME=VALUE, e.g. txtLd=2000000");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "kestrava-cli: " << e.what() << '\n';
        return 2;
    }
    for (CLI::App* sub : {run, profile, batch})
        if (sub->parsed())
            options.command = sub->get_name();

    try {
        return execute(options, out, err);
    } catch (const UsageError& e) {
        err << "kestrava-cli: " << e.what() << '\n';
        return 2;
    }
}

}  // namespace kestrava
