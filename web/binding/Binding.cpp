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
#include "core/TextToNumber.h"
#include "model/CocPointSolution.h"
#include "model/PointSolution.h"
#include "model/Searches.h"
#include "model/SourceDecay.h"
#include "run/PlumeSequences.h"
#include "run/ResultLabels.h"
#include "run/ProjectFile.h"
#include "run/ReadInputs.h"
#include "run/ShownResults.h"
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

// The front end of a page run: messages and labels kept for the answer, progress passed on at
// every whole percent.
class PageFrontend : public Frontend {
public:
    void handle(const FrontendEvent& e) override
    {
        std::visit(Overloaded{
                       [&](const event::ShowMessage& m) { messages.push_back(m.message); },
                       [&](const event::SetLabel& l) {
                           labels.emplace_back(l.window + "." + l.control, l.text);
                       },
                       [&](const event::SuggestSourceDecayRate& t) { suggestedRate = parseNumber(t.text, '.'); },
                       [&](const event::ProgressMaximum& m) { maximum_ = m.maximum; },
                       [&](const event::ProgressValue& v) { progress(v.value); },
                       [](const auto&) {},
                   },
                   e);
    }

    std::vector<Message> messages;
    std::vector<std::pair<std::string, std::string>> labels;
    std::optional<double> suggestedRate;  // the rate the run wrote into the source decay box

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

// The options a page run takes: a single dataset with Domenico's solution.
bool pageOption(const SiteOption& option) { return option.name != "solution" && option.name != "dataset"; }

std::string_view readWhenName(ReadWhen when)
{
    switch (when) {
    case ReadWhen::Always: return "always";
    case ReadWhen::EthanolFirstOrder: return "ethanol_decay=first";
    case ReadWhen::EthanolZeroOrder: return "ethanol_decay=zero";
    case ReadWhen::CocFirstOrder: return "coc_decay=first";
    case ReadWhen::CocZeroOrder: return "coc_decay=zero";
    case ReadWhen::DecayingSource: return "decaying_source=yes";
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
        const std::string_view o = choice->control;
        const auto eq = o.find('=');
        applyOverride(project, o.substr(0, eq), o.substr(eq + 1));
    }
    return project;
}

float boxSingle(const MainWindowInputs& in, const char* box) { return toSingle(in[box], '.'); }

// What the page draws of a completed plume run: concentrations on a grid over the figure's
// extent (as the plume workbook spans it: 1.05 × the length, half-width between L/5 and 1.25 L)
// and the centre-line profile at the profile workbook's 101 distances.
json figureOf(const RunState& rs, bool twoZone, int columns, int rows)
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
    // The profile: sample 0 just off the source, then the middles of 100 intervals.
    const double profileLength = twoZone || !IsFirstOrder(CocDecay(rs)) ? rs.PlumeLen : 1.1 * rs.PlumeLen;
    const float dx = narrowToSingle(roundHalfEven(profileLength / 100, 2));
    json profile = json::array();
    for (int k = 0; k <= 100; ++k) {
        const double x = k == 0 ? dx / 100.0 : static_cast<double>(dx) * (k - 1) + static_cast<double>(dx) / 2;
        profile.push_back({{"x", x}, {"C", number(at(x, 0))}});
    }
    return {{"x", xs}, {"y", ys}, {"C", c}, {"target", number(rs.CocMCL)}, {"Le", twoZone ? number(rs.Le) : json(nullptr)},
            {"sourceHalfWidth", number(rs.Ys / 2)}, {"profile", profile}};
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
    try {
        // The window's load: first order for both substances, Ks = 0, RunMode 1.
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
            CheckSourceDecay(rs, ui);
            if (rs.Ks > rs.KsMax) {
                outcome = Outcome::Stopped;
            } else {
                rs.CObs = Concentration(TransportOf(rs, rs.RCoc, rs.SimTime), SourceOf(rs, rs.Ks), CocDecay(rs),
                                        ObservationPoint{rs.ObsX, rs.ObsY, rs.ObsZ}, rs.C0Coc);
                const std::string prompt = "Concentration at (" + formatGeneral(rs.ObsX) + "," +
                                           formatGeneral(rs.ObsY) + "," + formatGeneral(rs.ObsZ) + ")" +
                                           " ft is equal to " + formatScientific(rs.CObs) + " mg/L";
                ui.showMessage({prompt, "Output for COC/Benzene with No ethanol", Buttons::OkCancel, Icon::Information});
            }
        } else {
            const bool twoZone = !in.chkDomenico;
            const PlumeModel model = twoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly;
            const PlumeOutcome run = ComputePlume(rs, ui, model);
            if (run.stop.completed()) {
                ShowLabels(ui, PlumeLabels(run.results, model));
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
    j["state"] = stateJson(rs);
    j["units"] = unitSystemName(units.system);
    j["concentrationUnit"] = concentrationUnitName(units.concentration);
    j["results"] = json::object();
    for (const ShownResult& r : shownResults(rs, in, outcome == Outcome::Completed, ui.suggestedRate))
        j["results"][r.key] = {{"value", number(fromModel(r.value, r.quantity, units))},
                               {"unit", unitName(r.quantity, units)},
                               {"caption", r.caption}};
    j["labels"] = json::object();
    for (const auto& [key, value] : ui.labels)
        j["labels"][key] = labelInUnits(key, value, units);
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
        j["figure"] = figureOf(rs, !in.chkDomenico, std::clamp(figure.value("columns", 160), 2, 2000),
                               std::clamp(figure.value("rows", 81), 3, 2001));
    }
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
    return {{"inputs", inputs},
            {"options", options},
            {"units", unitSystemName(project.units)},
            {"concentrationUnit", concentrationUnitName(project.concentration)}};
}

json saveProject(const json& request)
{
    Project project = request.contains("text") && !request.at("text").get<std::string>().empty()
                          ? projectFromJson(request.at("text").get<std::string>(), "project")
                          : Project{};
    // The texts are the page's, in its units: the saved project keeps other sections as they were.
    const Project site = siteOf(request);
    project.inputs = site.inputs;
    project.units = site.units;
    project.concentration = site.concentration;
    project.cocOnlyRunMode = site.cocOnlyRunMode;
    return {{"text", projectToJson(project)}};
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
EMSCRIPTEN_KEEPALIVE char* kestrava_open_project(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::openProject);
}
EMSCRIPTEN_KEEPALIVE char* kestrava_save_project(const char* request)
{
    return kestrava::web::guarded(request, kestrava::web::saveProject);
}
EMSCRIPTEN_KEEPALIVE void kestrava_free(char* text) { std::free(text); }
}
