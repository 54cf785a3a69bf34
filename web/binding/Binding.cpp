// The page's door to the model: a C interface that takes a request as JSON text and returns the
// answer as JSON text. It reads a site as the command line does (defaults, the unit system's
// texts, NAME=VALUE overrides), runs the single-dataset run of the Run request up to the plume's
// area, and answers the numbers `kestrava-cli run --json` prints, plus what the page draws (a grid
// of concentrations, the centre-line profile). The page itself computes nothing.
#include "core/MainWindowInputs.h"
#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/RunError.h"
#include "core/SiteInputs.h"
#include "core/StopRequest.h"
#include "core/TextEncoding.h"
#include "core/TextToNumber.h"
#include "batch/BatchDatasetSteps.h"
#include "batch/BatchFrontend.h"
#include "batch/BatchInput.h"
#include "batch/ResultsFile.h"
#include "model/plume/CenterlineProfile.h"
#include "model/solutions/CocPointSolution.h"
#include "model/plume/PlumeArea.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/Searches.h"
#include "model/plume/SourceDecay.h"
#include "model/plume/TwoZoneChain.h"
#include "run/PlumeSequences.h"
#include "run/ProjectFile.h"
#include "run/ReadInputs.h"
#include "run/ExactJson.h"
#include "run/ResultLabels.h"
#include "run/ShownResults.h"
#include "run/SolutionChoice.h"
#include "run/UncertaintyJson.h"
#include "run/UncertaintyRun.h"
#include "run/Units.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
// The worker's progress: the fraction of the current step done (0..1).
EM_JS(void, kestrava_report_progress, (double fraction), {
    if (Module["onProgress"])
        Module["onProgress"](fraction);
});
#else
#define EMSCRIPTEN_KEEPALIVE
static void kestrava_report_progress(double) {}
#endif

namespace kestrava::web {
namespace {

using nlohmann::json;

// The front end of a page run: messages kept for the answer, progress passed on at every whole
// percent.
class PageFrontend : public Frontend {
public:
    void handle(const FrontendEvent& e) override
    {
        std::visit(Overloaded{
                       [&](const event::ShowMessage& m) { messages.push_back(m.message); },
                       [&](const event::SuggestSourceDecayRate& t) { suggestion = t.text; },
                       [&](const event::ProgressMaximum& m) { maximum_ = m.maximum; },
                       [&](const event::ProgressValue& v) { progress(v.value); },
                       [](const auto&) {},
                   },
                   e);
    }

    std::vector<Message> messages;
    std::optional<std::string> suggestion;  // the rate the source decay check suggested for the box

private:
    void progress(double value)
    {
        if (!(maximum_ > 0))
            return;
        const int percent = static_cast<int>(std::clamp(value / maximum_, 0.0, 1.0) * 100);
        if (percent != shown_) {
            shown_ = percent;
            kestrava_report_progress(percent / 100.0);
        }
    }

    double maximum_ = 0;
    int shown_ = -1;
};

// A single-precision field as the command line writes it: the shortest decimal that reads back
// to the same float, read as a double.
// std::to_chars writes the shorter of the plain and the exponent form, and a whole number in
// plain form with all its digits (414522048, not 414522050), so that value is the float itself.
double singleAsJson(float v)
{
    char buf[32];
    int digits = 1;
    for (; digits < 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v)
            break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    const int exponentLength = std::abs(exponent) >= 100 ? 5 : 4;
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + exponentLength;
    if (exponent >= digits - 1 && exponent + 1 <= scientificLength)
        return static_cast<double>(v);
    return std::strtod(buf, nullptr);
}

json number(float v) { return std::isfinite(v) ? json(singleAsJson(v)) : json(nullptr); }
json number(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
json number(std::int16_t v) { return v; }
json number(std::int32_t v) { return v; }

json stateJson(const RunState& rs)
{
    json j = json::object();
#define KESTRAVA_FIELD_JSON(name) j[#name] = number(rs.name);
    KESTRAVA_RUN_STATE_NUMBERS(KESTRAVA_FIELD_JSON)
#undef KESTRAVA_FIELD_JSON
    j["ErrMsg"] = rs.ErrMsg;
    return j;
}

// A request's input that is wrong: the page marks the field it names.
struct FieldError : std::invalid_argument {
    FieldError(std::string_view field, const std::string& message) : std::invalid_argument(message), field(field) {}
    std::string field;
};

// The options a page run takes: a single dataset (a batch is a call of its own).
bool pageOption(const SiteOption& option) { return option.name != "dataset"; }

std::string_view readWhenName(ReadWhen when)
{
    switch (when) {
    case ReadWhen::Always: return "always";
    case ReadWhen::EthanolFirstOrder: return "ethanol_decay=first";
    case ReadWhen::EthanolZeroOrder: return "ethanol_decay=zero";
    case ReadWhen::CocFirstOrder: return "coc_decay=first";
    case ReadWhen::CocZeroOrder: return "coc_decay=zero";
    case ReadWhen::DecayingSource: return "decaying_source=yes";
    case ReadWhen::SourceMass: return "decaying_source=yes";  // when given, it gives the rate
    case ReadWhen::Transient: return "simulation=transient";
    case ReadWhen::PointConcentration: return "coc_only_result=point";
    case ReadWhen::BatchOnly: return "batch";
    case ReadWhen::WindowOnly: break;
    }
    return "window";
}

// The site of a request: the window's defaults in the request's units, then its inputs (texts
// in those units, by readable name or control) and options (by the table's words).
Project siteOf(const json& request)
{
    Project project;
    UnitChoice asked;
    if (const auto units = request.value("units", std::string("US")); !units.empty()) {
        const auto system = parseUnitSystem(units);
        if (!system)
            throw std::invalid_argument("units are US or SI, not '" + units + "'");
        asked.system = *system;
    }
    if (const auto c = request.value("concentrationUnit", std::string("mg/L")); !c.empty()) {
        const auto unit = parseConcentrationUnit(c);
        if (!unit)
            throw std::invalid_argument("concentrationUnit is mg/L or ug/L, not '" + c + "'");
        asked.concentration = *unit;
    }
    // The defaults are the window's US texts: converted only for other units (a conversion reads
    // and prints every text, which costs more than the run in WebAssembly).
    if (!(asked == project.unitChoice()))
        for (auto& [box, text] : project.inputs.text)
            text = convertText(text, boxQuantity(box), project.unitChoice(), asked, '.');
    project.units = asked.system;
    project.concentration = asked.concentration;

    // Held here: a range over items() of a temporary would outlive the temporary.
    const json inputs = request.value("inputs", json::object());
    const json options = request.value("options", json::object());
    for (const auto& [name, value] : inputs.items()) {
        const SiteInput* input = findSiteInput(name);
        if (!input || input->unit == UnitKind::FileName)
            throw std::invalid_argument("no input named '" + name + "'");
        const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
        // As the command line does: the input is named rather than a type mismatch reported.
        if (mayBeBlank(*input) && text.find_first_not_of(' ') == std::string::npos) {
            applyOverride(project, input->control, text);
            continue;
        }
        const std::optional<double> number = parseNumber(text, '.');
        if (!number)
            throw FieldError(input->name, std::string(input->caption) + " (" + std::string(input->name) +
                                        ") takes a number, not '" + text + "'");
        if (std::isinf(*number))
            throw FieldError(input->name, std::string(input->caption) + " (" + std::string(input->name) + ") " +
                                        text + " is beyond the range of numbers (overflow)");
        applyOverride(project, input->control, text);
    }
    for (const auto& [name, value] : options.items()) {
        const SiteOption* option = findSiteOption(name);
        if (!option || !pageOption(*option))
            throw std::invalid_argument("no option named '" + name + "'");
        const std::string word = value.get<std::string>();
        const OptionValue* choice = findOptionValue(*option, word);
        if (!choice)
            throw std::invalid_argument("option " + name + " takes " + optionWords(*option) + ", not '" + word + "'");
        if (name == "solution") {
            project.solution = *parseSolution(word);
            continue;
        }
        const std::string_view o = choice->control;
        const auto eq = o.find('=');
        applyOverride(project, o.substr(0, eq), o.substr(eq + 1));
    }
    return project;
}

float boxSingle(const MainWindowInputs& in, const char* box) { return toSingle(in[box], '.'); }

// The centre-line profile as the profile shows it (model/CenterlineProfile.h): two zones over
// the plume length, the first zone (up to Le) from the real source without biodegradation; COC
// only over the length of a source that does not decay (1.1 × it at first order). Empty when that
// length is not found within the domain.
struct CenterlineSamples {
    std::vector<double> x, C;
};

CenterlineSamples centerlineProfile(const RunState& rs, bool twoZone)
{
    RunState sampled = rs;
    SilentFrontend quiet;
    std::optional<CenterlineProfile> profile;
    if (twoZone) {
        profile = SampleCenterline(sampled, quiet, rs.SimTime, rs.C0Coc, rs.Cv, 0, rs.PlumeLen, rs.Le);
    } else {
        const Decay coc = CocDecay(rs);
        const LengthSearch length = FindLength(sampled, quiet, rs.RCoc, rs.SimTime, coc, rs.C0Coc, rs.CocMCL, 0);
        if (!length.found())
            return {};
        const double end = IsFirstOrder(coc) ? 1.1 * length.length : length.length;
        profile = SampleCenterline(sampled, quiet, rs.SimTime, rs.C0Coc, rs.C0Coc, Rate(coc), end, end);
    }
    return {{profile->x.begin(), profile->x.end()}, {profile->c.begin(), profile->c.end()}};
}

// What the page draws of a completed plume run: concentrations on a grid over the figure's
// extent (as the plume workbook spans it: 1.05 × the length, half-width between L/5 and 1.25 L)
// and the centre-line profile.
json figureOf(const RunState& rs, bool twoZone, const CenterlineSamples& samples, int columns, int rows)
{
    const double L = 1.05 * rs.PlumeLen;
    const double w = rs.PlotWidth > 1.25 * L ? 1.25 * L : (rs.PlotWidth < L / 5 ? L / 5 : rs.PlotWidth);
    const CocPointSolution concentration(rs);
    const float cocRate = Rate(CocDecay(rs));
    auto at = [&](double x, float y) {
        const bool firstZone = twoZone && x <= rs.Le;
        return concentration(rs.SimTime, firstZone ? 0.0f : cocRate, x, y, firstZone || !twoZone ? rs.C0Coc : rs.Cv);
    };
    json xs = json::array(), ys = json::array(), c = json::array();
    for (int i = 0; i < columns; ++i)
        xs.push_back(L * (i + 0.5) / columns);
    for (int j = 0; j < rows; ++j)
        ys.push_back(-w + 2 * w * j / (rows - 1));
    for (int j = 0; j < rows; ++j) {
        json row = json::array();
        for (int i = 0; i < columns; ++i)
            row.push_back(number(at(xs[i].get<double>(), static_cast<float>(ys[j].get<double>()))));
        c.push_back(std::move(row));
    }
    json profile = json::array();
    for (std::size_t k = 0; k < samples.x.size(); ++k)
        profile.push_back({{"x", samples.x[k]}, {"C", number(samples.C[k])}});
    return {{"x", xs}, {"y", ys}, {"C", c}, {"target", number(rs.CocMCL)}, {"Le", twoZone ? number(rs.Le) : json(nullptr)},
            {"sourceHalfWidth", number(rs.Ys / 2)}, {"profile", profile}};
}

// The window's load, which every run of a program starts from: first order for both substances,
// Ks = 0, RunMode 1.
void windowLoad(RunState& rs, const MainWindowInputs& in, Frontend& ui)
{
    try {
        rs.LamdaEth = boxSingle(in, "txtEthlamda");
        rs.EthOrder = 1;
        rs.LamdaCoc = boxSingle(in, "txtCOCLamda");
        rs.CocOrder = 1.0f;
        rs.Ks = 0;
        rs.RunMode = kRunTwoZone;
    } catch (const RunError& error) {
        rs.ErrMsg = failureMessage(error);
        ui.showMessage({rs.ErrMsg, "Error", Buttons::Ok, Icon::Warning});
    }
}

enum class Outcome { Completed, Stopped, Failed };

const char* outcomeName(Outcome o)
{
    switch (o) {
    case Outcome::Completed: return "completed";
    case Outcome::Stopped: return "stopped";
    case Outcome::Failed: break;
    }
    return "failed";
}

// The command line's single-dataset `run`, without the workbooks: the window's load, the run's
// choices, the inputs read, the chosen run up to its area and the plot width the plume figure
// searches for.
json run(const json& request)
{
    const Project project = siteOf(request);
    const UnitChoice units = project.unitChoice();
    MainWindowInputs in = inputsInModelUnits(project.inputs, units, '.');
    in.choices = RunChoices{};
    if (project.cocOnlyRunMode)
        in.choices->RunMode = *project.cocOnlyRunMode;

    RunState rs;
    PageFrontend ui;
    Outcome outcome = Outcome::Completed;
    bool plume = false;
    RunRecord record;  // what the answer's results and labels are formatted from
    windowLoad(rs, in, ui);
    ApplyRunChoices(rs, in);
    try {
        rs.DomainLen = toDouble(in["txtLd"], '.');
        ReadInputs(rs, in);
        rs.Ks = in.ChkDecaySr ? boxSingle(in, "txtDecaySrCOC") : 0.0f;
        if (in.optsteady)
            rs.SimTime = 100;
        if (in.opttrans)
            rs.SimTime = boxSingle(in, "txttime");
        if (in.chkDomenico && rs.RunMode == kRunCocOnlyConcentration) {
            rs.ObsX = boxSingle(in, "txtx");
            rs.ObsY = boxSingle(in, "txty");
            rs.ObsZ = boxSingle(in, "txtz");
            record.model = PlumeModel::CocOnly;
            record.cocOnlyResult = CocOnlyResult::Point;
            CheckSourceDecay(rs, ui);
            record.results.suggested_source_decay_rate = ui.suggestion;
            if (rs.Ks > rs.KsMax) {
                outcome = Outcome::Stopped;
            } else {
                rs.CObs = Concentration(TransportOf(rs, rs.RCoc, rs.SimTime), SourceOf(rs, rs.Ks), CocDecay(rs),
                                        ObservationPoint{rs.ObsX, rs.ObsY, rs.ObsZ}, rs.C0Coc);
                record.results.concentration_at_point = rs.CObs;
                const std::string prompt = "Concentration at (" + formatGeneral(rs.ObsX) + "," +
                                           formatGeneral(rs.ObsY) + "," + formatGeneral(rs.ObsZ) + ")" +
                                           " ft is equal to " + formatScientific(rs.CObs) + " mg/L";
                ui.showMessage({prompt, "Output for COC/Benzene with No ethanol", Buttons::OkCancel, Icon::Information});
            }
        } else {
            const bool twoZone = !in.chkDomenico;
            const PlumeModel model = twoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly;
            PlumeOutcome plumeRun = ComputePlume(rs, ui, model);
            record.model = model;
            record.stop = plumeRun.stop;
            record.results = std::move(plumeRun.results);
            if (record.stop.completed()) {
                record.plume = true;
                FindPlotWidth(rs, ui, twoZone ? rs.Cv : rs.C0Coc, rs.CocMCL, rs.SimTime, 1.05 * rs.PlumeLen, rs.Ks);
                plume = true;
            } else {
                outcome = Outcome::Stopped;
            }
        }
    } catch (const RunError& error) {
        outcome = Outcome::Failed;
        rs.ErrMsg = failureMessage(error);
        ui.showMessage({rs.ErrMsg, "Error", Buttons::Ok, Icon::Warning});
    } catch (const std::bad_alloc&) {
        outcome = Outcome::Failed;
        rs.ErrMsg = failureMessage(RunError(7, "Out of memory"));
        ui.showMessage({rs.ErrMsg, "Error", Buttons::Ok, Icon::Warning});
    }

    json j;
    j["command"] = "run";
    j["outcome"] = outcomeName(outcome);
    j["solution"] = toString(project.solution);
    // As the command line: the exact counterpart follows a completed run, on the same inputs, with
    // the profile at the profile's distances; Domenico's results stay as they are.
    if (project.solution != Solution::Domenico) {
        if (outcome == Outcome::Completed) {
            const int runMode = project.cocOnlyRunMode.value_or(kRunTwoZone);
            const std::vector<double> profileX = plume ? centerlineProfile(rs, !in.chkDomenico).x : std::vector<double>{};
            j["exact"] = ExactRunJson(RunExactSolution(in, runMode, profileX, &ui), rs);
        } else {
            j["exact"] = {{"computed", false}, {"note", "Not run: Domenico's run did not complete."}};
        }
    }
    // The run state and the window's labels only when asked (the tests compare them with the
    // command line's): formatting them costs more than the run in WebAssembly.
    const bool detail = request.value("detail", false);
    if (detail)
        j["state"] = stateJson(rs);
    j["units"] = unitSystemName(units.system);
    j["concentrationUnit"] = concentrationUnitName(units.concentration);
    j["results"] = json::object();
    for (const ShownResult& r : shownResults(record, in, outcome == Outcome::Completed, rs.KsMax))
        j["results"][r.key] = {{"value", number(fromModel(r.value, r.quantity, units))},
                               {"unit", unitName(r.quantity, units)},
                               {"caption", r.caption}};
    // The area also in acres (hectares in SI), as the command line's readable block gives it.
    if (j["results"].contains("plume_area") && j["results"]["plume_area"]["value"].is_number()) {
        const double area = j["results"]["plume_area"]["value"].get<double>();
        j["results"]["plume_area"]["large"] = units.system == UnitSystem::SI
                                                   ? json{{"value", area / 10000.0}, {"unit", "ha"}}
                                                   : json{{"value", area / 43560.0}, {"unit", "acre"}};
    }
    if (detail) {
        j["labels"] = json::object();
        for (const LabelText& l : ResultLabels(record, units, '.'))
            j["labels"][l.window + "." + l.control] = l.text;
    }
    j["messages"] = json::array();
    for (const Message& m : ui.messages)
        j["messages"].push_back({{"prompt", m.prompt},
                                 {"title", m.title},
                                 {"buttons", std::string(toString(m.buttons))},
                                 {"icon", std::string(toString(m.icon))}});
    if (outcome == Outcome::Failed)
        j["error"] = rs.ErrMsg;
    // "figure": false leaves the figure out (the page's benchmark times the run alone).
    if (plume && request.value("figure", json::object()) != json(false)) {
        const json figure = request.value("figure", json::object());
        j["figure"] = figureOf(rs, !in.chkDomenico, centerlineProfile(rs, !in.chkDomenico), std::clamp(figure.value("columns", 160), 2, 2000),
                               std::clamp(figure.value("rows", 81), 3, 2001));
    }
    return j;
}

// The page's site with the uncertainty section it asks for (the project file's "uncertainty",
// docs/project-file.md), read by the project reader: its checks and messages are the desktop's.
Project siteWithUncertainty(const json& request)
{
    const Project site = siteOf(request);
    if (!request.contains("uncertainty"))
        return site;
    json text = json::parse(projectToJson(site));
    text["uncertainty"] = request.at("uncertainty");
    Project project = projectFromJson(text.dump(), "the page's uncertainty settings");
    return project;
}

// The histogram (counts in about √N bins, at most 40, over the known values) and the exceedance
// curve P(X >= x) of one result, as the desktop's uncertainty window draws them: values beyond the
// domain (+infinity) count in the curve's probabilities but have no bar.
json distributionChart(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto known = std::find_if(values.begin(), values.end(), [](double v) { return std::isinf(v); });
    json bars = json::array();
    if (known != values.begin()) {
        const double lo = values.front();
        const double hi = *(known - 1);
        const std::size_t n = static_cast<std::size_t>(known - values.begin());
        const int bins = hi > lo ? std::clamp(static_cast<int>(std::ceil(std::sqrt(double(n)))), 1, 40) : 1;
        const double width = hi > lo ? (hi - lo) / bins : 1;
        std::vector<int> counts(bins, 0);
        for (auto v = values.begin(); v != known; ++v)
            ++counts[std::min(bins - 1, static_cast<int>((*v - lo) / width))];
        for (int b = 0; b < bins; ++b)
            bars.push_back({{"from", lo + b * width}, {"to", b + 1 == bins ? hi : lo + (b + 1) * width}, {"count", counts[b]}});
    }
    // Exceedance: at each distinct known value x, the share of all values >= x.
    json curve = json::array();
    const double total = static_cast<double>(values.size());
    for (auto v = values.begin(); v != known;) {
        const auto next = std::upper_bound(v, known, *v);
        curve.push_back({{"x", *v}, {"p", static_cast<double>(values.end() - v) / total}});
        v = next;
    }
    return {{"histogram", bars}, {"exceedance", curve}};
}

// An uncertainty run of the site: the project's realisations as `kestrava-cli uncertainty` runs
// them (the same counts and percentiles), with each result's histogram and exceedance curve.
// Progress counts realisations; Cancel ends the worker.
json uncertainty(const json& request)
{
    const Project project = siteWithUncertainty(request);
    if (!project.uncertainty)
        throw std::invalid_argument("no uncertainty settings: give at least one distribution");
    const UncertaintySettings& settings = *project.uncertainty;
    int shown = -1;
    UncertaintyHooks hooks;
    hooks.progress = [&](int done, int total) {
        const int percent = static_cast<int>(100LL * done / std::max(total, 1));
        if (percent != shown) {
            shown = percent;
            kestrava_report_progress(percent / 100.0);
        }
    };
    const UncertaintyResults results = RunUncertaintyProject(project, hooks);
    const bool twoZone = !project.inputs.chkDomenico;
    json j = UncertaintyJson(settings, results, twoZone);
    j["charts"] = json::object();
    if (twoZone)
        j["charts"]["Le"] = distributionChart(results.LeValues);
    j["charts"]["PlumeLen"] = distributionChart(results.PlumeLenValues);
    j["charts"]["PlumeArea"] = distributionChart(results.PlumeAreaValues);
    j["outcome"] = "completed";
    return j;
}

// A batch file's datasets (the desktop's CSV format, as text) run one after another as
// `kestrava-cli batch` runs them, each record as output.txt holds it. The options say the model
// and the decay orders; the site gives the domain length. A faulty dataset ends the batch there
// with the records before it, as on the desktop.
json batch(const json& request)
{
    const Project project = siteOf(request);
    MainWindowInputs in = inputsInModelUnits(project.inputs, project.unitChoice(), '.');
    const bool cocOnly = project.inputs.chkDomenico;
    in.choices = RunChoices{cocOnly ? kRunCocOnlyArea : kRunTwoZone, static_cast<std::int16_t>(in.ethFirstOrder ? 1 : 0),
                            in.cocFirstOrder ? 1.0f : 0.0f};
    RunState rs;
    PageFrontend ui;
    windowLoad(rs, in, ui);
    ApplyRunChoices(rs, in);
    const auto steps = cocOnly ? &RunCocOnlyDataset : &RunTwoZoneDataset;

    json records = json::array();
    std::vector<RateNote> notes;
    std::string text;
    json j;
    try {
        rs.DomainLen = toDouble(in["txtLd"], '.');
        checkLengthScanDomain(rs.DomainLen);
        const std::string contents = textToUtf8(request.at("text").get<std::string>());
        if (contents.find_first_not_of(" \t\r\n") == std::string::npos)
            throw RunError(ErrorNumber::InputPastEndOfFile, standardDescription(62) + ": the batch file is empty");
        {
            // Every dataset's numbers against their ranges first: one out of range refuses the batch.
            BatchInputReader check(contents);
            for (int n = 1; n <= check.count(); ++n)
                if (auto problem = datasetRangeProblem(check.nextDataset(), !cocOnly))
                    throw RunError(ErrorNumber::InvalidArgument, *problem);
        }
        BatchInputReader reader(contents);
        rs.BatchCount = reader.count();
        rs.BatchHeader = reader.header();
        j["header"] = rs.BatchHeader;
        BatchDatasetFrontend datasetUi(ui);
        for (int n = 1; n <= rs.BatchCount; ++n) {
            const BatchDatasetFields fields = reader.nextDataset();
            const BatchDataset dataset = convertDataset(fields, !cocOnly);
            DatasetOutcome outcome;
            try {
                outcome = steps(rs, datasetUi, dataset, n);
            } catch (const RunError& e) {
                throw RunError(e.number(), e.description() + " (dataset " + std::to_string(n) + " on line " +
                                               std::to_string(fields.firstLine()) + " of the batch file)");
            }
            if (!outcome.recorded)
                break;
            const std::string record = formatResultRecord(rs.BatchLabel, rs.PlumeArea, rs.BatchStatus);
            text += record;
            const FieldValue& label = rs.BatchLabel;
            records.push_back({{"dataset", n},
                               {"label", label.kind == FieldValue::Kind::Text     ? json(label.text)
                                         : label.kind == FieldValue::Kind::Number ? json(label.number)
                                                                                  : json(nullptr)},
                               {"area", number(rs.PlumeArea)},
                               {"status", rs.BatchStatus}});
            if (auto note = rateNoteOf(rs, dataset, n))
                notes.push_back(std::move(*note));
            kestrava_report_progress(static_cast<double>(n) / rs.BatchCount);
        }
        j["outcome"] = "completed";
    } catch (const RunError& error) {
        j["outcome"] = "failed";
        j["error"] = failureMessage(error);
    }
    if (!notes.empty())
        ui.showMessage(rateNotesMessage(notes, rs.BatchCount));
    j["command"] = "batch";
    j["records"] = records;
    j["text"] = text;  // the records as output.txt holds them
    j["messages"] = json::array();
    for (const Message& m : ui.messages)
        j["messages"].push_back({{"prompt", m.prompt}, {"title", m.title}});
    return j;
}

json describe()
{
    json inputs = json::array();
    for (const SiteInput& e : siteInputs()) {
        if (e.unit == UnitKind::FileName)
            continue;
        const Quantity q = boxQuantity(e.control);
        inputs.push_back({{"name", e.name},
                          {"control", e.control},
                          {"caption", e.caption},
                          {"help", e.help},
                          {"range", e.range.text()},
                          {"readWhen", readWhenName(e.read)},
                          {"ethanol", e.ethanol},
                          {"default", e.defaultText},
                          {"unitUS", unitName(q, UnitChoice{UnitSystem::US, ConcentrationUnit::MgPerL})},
                          {"unitSI", unitName(q, UnitChoice{UnitSystem::SI, ConcentrationUnit::MgPerL})},
                          {"unitUSug", unitName(q, UnitChoice{UnitSystem::US, ConcentrationUnit::UgPerL})},
                          {"unitSIug", unitName(q, UnitChoice{UnitSystem::SI, ConcentrationUnit::UgPerL})}});
    }
    json options = json::array();
    for (const SiteOption& e : siteOptions()) {
        if (!pageOption(e))
            continue;
        json choices = json::array();
        for (const OptionValue& c : e.values)
            choices.push_back({{"word", c.word}, {"caption", c.caption}, {"override", c.control}});
        options.push_back({{"name", e.name}, {"caption", e.caption}, {"choices", choices}, {"default", e.defaultWord},
                           {"help", e.help}});
    }
    return {{"inputs", inputs}, {"options", options}};
}

// Texts of the inputs converted between unit choices (the page's US/SI and mg/L/µg/L switch).
json convert(const json& request)
{
    const auto from = UnitChoice{*parseUnitSystem(request.at("from").at("units").get<std::string>()),
                                 *parseConcentrationUnit(request.at("from").at("concentrationUnit").get<std::string>())};
    const auto to = UnitChoice{*parseUnitSystem(request.at("to").at("units").get<std::string>()),
                               *parseConcentrationUnit(request.at("to").at("concentrationUnit").get<std::string>())};
    json out = json::object();
    for (const auto& [name, value] : request.at("inputs").items()) {
        const SiteInput* input = findSiteInput(name);
        if (!input)
            throw std::invalid_argument("no input named '" + name + "'");
        out[name] = convertText(value.get<std::string>(), boxQuantity(input->control), from, to, '.');
    }
    return out;
}

// A project file's text (the desktop's format) as the page's site, and back.
json openProject(const json& request)
{
    const Project project = projectFromJson(request.at("text").get<std::string>(), request.value("name", "project"));
    json inputs = json::object();
    for (const SiteInput& e : siteInputs())
        if (e.unit != UnitKind::FileName)
            inputs[std::string(e.name)] = project.inputs[e.control];
    json options = json::object();
    options["model"] = project.inputs.chkDomenico ? "coc-only" : "two-zone";
    options["coc_only_result"] = project.cocOnlyRunMode == kRunCocOnlyConcentration ? "point" : "area";
    options["simulation"] = project.inputs.opttrans ? "transient" : "steady";
    options["ethanol_decay"] = project.inputs.ethFirstOrder ? "first" : "zero";
    options["coc_decay"] = project.inputs.cocFirstOrder ? "first" : "zero";
    options["decaying_source"] = project.inputs.ChkDecaySr ? "yes" : "no";
    options["solution"] = toString(project.solution);
    json site = {{"inputs", inputs},
                 {"options", options},
                 {"units", unitSystemName(project.units)},
                 {"concentrationUnit", concentrationUnitName(project.concentration)}};
    // The uncertainty section as the project file writes it, for the page's uncertainty form.
    if (const json saved = json::parse(projectToJson(project)); saved.contains("uncertainty"))
        site["uncertainty"] = saved["uncertainty"];
    return site;
}

json saveProject(const json& request)
{
    Project project = request.contains("text") && !request.at("text").get<std::string>().empty()
                          ? projectFromJson(request.at("text").get<std::string>(), "project")
                          : Project{};
    // The texts are the page's, in its units: the saved project keeps other sections as they were.
    const Project site = siteWithUncertainty(request);
    project.inputs = site.inputs;
    project.units = site.units;
    project.concentration = site.concentration;
    project.cocOnlyRunMode = site.cocOnlyRunMode;
    project.solution = site.solution;
    if (request.contains("uncertainty"))
        project.uncertainty = site.uncertainty;
    return {{"text", projectToJson(project)}};
}

// The default two-zone computation `runs` times, as bench/bench_model.cpp's
// BM_DefaultTwoZoneComputation times it natively (the same steps, no texts, no JSON): the page's
// benchmark times this call, so the two figures compare the model alone. Returns the plume area
// (174400), which the caller checks.
double modelBenchmark(int runs)
{
    RunState rs;
    ReadInputs(rs, MainWindowInputs::defaults());
    rs.SimTime = 100;  // steady state
    SilentFrontend ui;
    for (int i = 0; i < runs; ++i) {
        FindEthanolZone(rs, ui, EthanolDecay(rs));
        CheckZone2SourceDecay(rs, ui, rs.Le, rs.C0Coc, 0);
        FindSecondZone(rs, ui);
        ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    }
    return rs.PlumeArea;
}

char* answer(const json& j)
{
    const std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

template <class F>
char* guarded(const char* request, F&& f)
{
    try {
        return answer(f(json::parse(request)));
    } catch (const FieldError& e) {
        return answer({{"outcome", "failed"}, {"error", e.what()}, {"field", e.field}});
    } catch (const RunError& e) {
        return answer({{"outcome", "failed"}, {"error", failureMessage(e)}});
    } catch (const std::exception& e) {
        return answer({{"outcome", "failed"}, {"error", e.what()}});
    }
}

}  // namespace
}  // namespace kestrava::web

extern "C" {

// Each call takes a request as JSON text and returns a JSON text that the caller frees with
// kestrava_free; a request that cannot be answered gives {"outcome": "failed", "error": ...}.
EMSCRIPTEN_KEEPALIVE char* kestrava_describe(const char* request)
{
    return kestrava::web::guarded(request, [](const nlohmann::json&) { return kestrava::web::describe(); });
}
EMSCRIPTEN_KEEPALIVE char* kestrava_run(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::run);
}
EMSCRIPTEN_KEEPALIVE char* kestrava_convert(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::convert);
}
EMSCRIPTEN_KEEPALIVE char* kestrava_uncertainty(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::uncertainty);
}
EMSCRIPTEN_KEEPALIVE char* kestrava_batch(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::batch);
}
EMSCRIPTEN_KEEPALIVE char* kestrava_open_project(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::openProject);
}
EMSCRIPTEN_KEEPALIVE char* kestrava_save_project(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::saveProject);
}
EMSCRIPTEN_KEEPALIVE void kestrava_free(char* text) { std::free(text); }
EMSCRIPTEN_KEEPALIVE double kestrava_model_benchmark(int runs) { return kestrava::web::modelBenchmark(runs); }
}
