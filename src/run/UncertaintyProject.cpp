/*
 * Reads a JSON project file into main-window inputs, a solution choice and an uncertainty plan,
 * runs each realisation through the window's plume computation, and writes every realisation to a
 * CSV file and a workbook. ParseUncertaintyProject checks the format version, applies each input
 * by its control name, then reads the run count, seed, sampling, receptor distance and one
 * distribution per named text box. Any error in the file's shape becomes a RunError through
 * badProject. EvaluateRealisationOf turns one vector of drawn values into a result,
 * RunUncertaintyProject hands it to RunUncertainty, and the two writers lay out the same columns
 * in the same order.
 */
#include "run/UncertaintyProject.h"

#include "core/Frontend.h"
#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "export/Workbook.h"
#include "model/CheckedMath.h"
#include "model/ExactPlume.h"
#include "run/PlumeSequences.h"
#include "run/ReadInputs.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kestrava {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every project error is a TypeMismatch whose text starts "Project file: "; being [[noreturn]]
// lets callers such as flag and RunUncertaintyProject end on it without a return.
[[noreturn]] void badProject(const std::string& what)
{
    throw RunError(ErrorNumber::TypeMismatch, "Project file: " + what);
}

// Inputs that must stay above 0, and rates that must not fall below it.
constexpr std::array<std::string_view, 19> kPositive = {
    "txtK", "txtgrad", "txtn", "txtvel", "txtalfax", "txtalfay", "txtalfaz", "txtZs", "txtYs", "txtLd",
    "txtcolsp", "txtrowsp", "txtEthConc", "txtEthTh", "txtEthRF", "txtCOCConc", "txtCOCMCL", "txtCOCRF", "txttime"};
// Checked with lowest() >= 0, so unlike kPositive a rate may be exactly 0.
constexpr std::array<std::string_view, 5> kNonNegative = {"txtEthlamda", "txtEthGamma", "txtDecaySrCOC", "txtCOCLamda",
                                                          "txtCOCGamma"};

bool contains(auto const& names, std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); }

// The key must be present and a JSON number; integers pass too, so "min": 5 reads as 5.0. The
// message names the section or distribution given in where.
double number(const json& j, const std::string& where, const char* key)
{
    if (!j.contains(key))
        badProject(where + " needs \"" + key + "\"");
    if (!j[key].is_number())
        badProject(where + ": \"" + key + "\" must be a number");
    return j[key].get<double>();
}

// Reads the keys of the named type, validates the result, and then applies the sign rules of
// kPositive and kNonNegative; each failure names the input.
Distribution readDistribution(const json& j, const std::string& name)
{
    const std::string where = "distribution of " + name;
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        badProject(where + " needs a \"type\"");
    Distribution d;
    try {
        // An unknown type name throws invalid_argument, which is turned into a project error
        // naming the distribution.
        d.kind = distributionKindFromName(j["type"].get<std::string>());
    } catch (const std::invalid_argument& e) {
        badProject(where + ": " + e.what());
    }
    // A bound left out keeps the value Distribution starts with; a bound given must be a number.
    auto optionalBound = [&](const char* key, double& bound) {
        if (j.contains(key))
            bound = number(j, where, key);
    };
    switch (d.kind) {
    case DistributionKind::Fixed: d.value = number(j, where, "value"); break;
    case DistributionKind::Uniform:
    case DistributionKind::LogUniform:
        d.min = number(j, where, "min");
        d.max = number(j, where, "max");
        break;
    case DistributionKind::Triangular:
        d.min = number(j, where, "min");
        d.mode = number(j, where, "mode");
        d.max = number(j, where, "max");
        break;
    case DistributionKind::Normal:
        d.mean = number(j, where, "mean");
        d.sd = number(j, where, "sd");
        optionalBound("min", d.min);
        optionalBound("max", d.max);
        break;
    case DistributionKind::LogNormal:
        // A log-normal takes "mu" and "sigma", stored in the same mean and sd fields a normal
        // uses.
        d.mean = number(j, where, "mu");
        d.sd = number(j, where, "sigma");
        optionalBound("min", d.min);
        optionalBound("max", d.max);
        break;
    }
    try {
        d.validate();
    } catch (const std::invalid_argument& e) {
        badProject(where + ": " + e.what());
    }
    // A log-normal whose min is 0 or more passes even when lowest() is not above 0; every other
    // kind needs a lowest value strictly above 0.
    if (contains(kPositive, name) && !(d.lowest() > 0) && !(d.kind == DistributionKind::LogNormal && d.min >= 0))
        badProject(where + ": the value must stay above 0; give a distribution or a \"min\" bound above 0");
    if (contains(kNonNegative, name) && !(d.lowest() >= 0))
        badProject(where + ": the rate must not be negative; give a \"min\" bound of 0 or more");
    return d;
}

// Accepts a JSON boolean, or a string or number whose text is exactly "1" or "0"; "true" as a
// string or 2 are refused.
bool flag(const json& value, const std::string& name)
{
    if (value.is_boolean())
        return value.get<bool>();
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    badProject("input " + name + " takes 0 or 1, not " + value.dump());
}

// Text boxes take a string as given or a number as its JSON text. optsteady and opttrans are kept
// opposite, and because nlohmann::json visits keys in sorted order, opttrans decides when both are
// given.
void applyInput(MainWindowInputs& in, const std::string& name, const json& value)
{
    if (MainWindowInputs::isTextBox(name)) {
        if (value.is_string())
            in.set(name, value.get<std::string>());
        else if (value.is_number())
            in.set(name, value.dump());
        else
            badProject("input " + name + " must be a text or a number");
    } else if (name == "optsteady") {
        in.optsteady = flag(value, name);
        in.opttrans = !in.optsteady;
    } else if (name == "opttrans") {
        in.opttrans = flag(value, name);
        in.optsteady = !in.opttrans;
    } else if (name == "optdecay") {
        in.ethFirstOrder = flag(value, name);
    } else if (name == "OptDecayCOC") {
        in.cocFirstOrder = flag(value, name);
    } else if (name == "ChkDecaySr") {
        in.ChkDecaySr = flag(value, name);
    } else if (name == "chkDomenico") {
        in.chkDomenico = flag(value, name);
    } else if (name == "optrunsingle" || name == "optrunfile") {
        // Uncertainty runs are single-dataset runs.
    } else {
        // Any name that is neither a text box nor one of the options above is refused, so a
        // misspelt key cannot pass unnoticed.
        badProject("unknown input '" + name + "'");
    }
}

// A drawn value as the window's text box would hold it: the shortest text that reads back to the
// same number, with the decimal mark the inputs are read with.
std::string boxText(double value)
{
    // to_chars gives the shortest text that reads back to the same double; 40 bytes holds any such
    // text. The '.' is then swapped for the mark ReadSingleRunState reads with, so 0.25 becomes
    // "0,25" where the mark is ','.
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    std::string text(buf, end);
    std::replace(text.begin(), text.end(), '.', decimalMark());
    return text;
}

// A front end that keeps the last message, which says why a realisation stopped.
class ReasonFrontend : public SilentFrontend {
public:
    // Every ShowMessage overwrites last, so after a run it holds the latest prompt; other events
    // are dropped.
    void handle(const FrontendEvent& e) override
    {
        if (const auto* shown = std::get_if<event::ShowMessage>(&e))
            last = shown->message.prompt;
    }
    std::string last;
};

// Fields with a comma, quote, CR or LF are quoted with inner quotes doubled: He said "no" becomes
// "He said ""no""".
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Unlike boxText this always keeps '.', so the CSV's numbers never clash with its comma separator.
std::string shortest(double v)
{
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, end);
}

}  // namespace

UncertaintyProject ParseUncertaintyProject(const std::string& text)
{
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        badProject(std::string("not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object())
        badProject("the top level must be an object");
    // Must be the integer 1; 1.0 is refused, since is_number_integer is false for it.
    if (!doc.contains("format_version") || !doc["format_version"].is_number_integer() || doc["format_version"] != 1)
        badProject("\"format_version\" must be 1");

    UncertaintyProject project;
    // Without "inputs" the window's defaults from MainWindowInputs::defaults() stay in force.
    if (doc.contains("inputs")) {
        if (!doc["inputs"].is_object())
            badProject("\"inputs\" must be an object of control names and values");
        for (const auto& [name, value] : doc["inputs"].items())
            applyInput(project.inputs, name, value);
    }
    if (doc.contains("solution")) {
        const json& s = doc["solution"];
        if (!s.is_string() || (s != "domenico" && s != "exact" && s != "both"))
            badProject("\"solution\" must be \"domenico\", \"exact\" or \"both\"");
        // "both" and "domenico" both leave Domenico's solution in use.
        project.exactSolution = s == "exact";
    }
    if (!doc.contains("uncertainty") || !doc["uncertainty"].is_object())
        badProject("no \"uncertainty\" section");
    const json& u = doc["uncertainty"];
    UncertaintyPlan& plan = project.plan;
    if (u.contains("runs")) {
        // The range is checked on a long long before get<int>, so a value beyond int is refused
        // rather than narrowed.
        if (!u["runs"].is_number_integer() || u["runs"].get<long long>() < 1 || u["runs"].get<long long>() > 10000000)
            badProject("\"runs\" must be a whole number from 1 to 10000000");
        plan.runs = u["runs"].get<int>();
    }
    if (u.contains("seed")) {
        // nlohmann stores non-negative integers as unsigned, so 0 and above pass and a negative
        // seed or a fraction is refused.
        if (!u["seed"].is_number_unsigned())
            badProject("\"seed\" must be a whole number of 0 or more");
        plan.seed = u["seed"].get<std::uint64_t>();
    }
    if (u.contains("sampling")) {
        const json& s = u["sampling"];
        // Comparing the json to a string also refuses a value that is not a string at all.
        if (s != "monte-carlo" && s != "latin-hypercube")
            badProject("\"sampling\" must be \"monte-carlo\" or \"latin-hypercube\"");
        plan.latinHypercube = s == "latin-hypercube";
    }
    if (u.contains("receptor_distance_ft"))
        project.receptorDistance = number(u, "the uncertainty section", "receptor_distance_ft");
    if (!u.contains("distributions") || !u["distributions"].is_object())
        badProject("the uncertainty section needs \"distributions\"");
    for (const auto& [name, value] : u["distributions"].items()) {
        // Only text boxes can carry a distribution; txtrunfile is excluded as it holds no number.
        if (!MainWindowInputs::isTextBox(name) || name == "txtrunfile")
            badProject("no numeric input named '" + name + "' for a distribution");
        // Plan order follows the sorted key order, and each realisation's values come in this same
        // order.
        plan.inputs.push_back({name, readDistribution(value, name)});
    }
    return project;
}

// Reads the whole file as bytes so the parser sees it unchanged; an unopenable file is reported as
// FileNotFound.
UncertaintyProject ReadUncertaintyProject(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw RunError(ErrorNumber::FileNotFound, "File not found: " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return ParseUncertaintyProject(text.str());
}

// values[k] belongs to plan.inputs[k]; the project's inputs are copied so each realisation starts
// from the same texts.
RealisationResult EvaluateRealisationOf(const UncertaintyProject& project, const std::vector<double>& values)
{
    MainWindowInputs in = project.inputs;
    bool velocityFromDarcy = false;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string& name = project.plan.inputs[k].name;
        in.set(name, boxText(values[k]));
        // Drawing any of K, gradient or porosity means the window's velocity box must be
        // recomputed from them.
        velocityFromDarcy = velocityFromDarcy || name == "txtK" || name == "txtgrad" || name == "txtn";
    }
    RealisationResult result;
    try {
        const char mark = decimalMark();
        if (velocityFromDarcy) {
            // Single-precision K·i/n: K 1000, i 0.001 and n 0.25 give a velocity of 4. A RunError
            // raised from here on fails the realisation instead of ending the run.
            const float K = toSingle(in["txtK"], mark), i = toSingle(in["txtgrad"], mark), n = toSingle(in["txtn"], mark);
            in.set("txtvel", boxText(checked::div(checked::mul(K, i), n)));
        }
        RunState rs = ReadSingleRunState(in);
        rs.RunMode = in.chkDomenico ? kRunCocOnlyArea : kRunTwoZone;

        if (project.exactSolution) {
            // A reason from ExactNotApplicable fails the realisation without running it.
            if (auto why = ExactNotApplicable(rs, !in.chkDomenico))
                return {RealisationStatus::Failed, *why, 0, 0, 0};
            const ExactResults r = in.chkDomenico ? ExactCocOnlyArea(rs) : ExactTwoZone(rs);
            // A plume length of 0 means it reached the end of the domain; in two zones a plume no
            // longer than Le leaves no COC in the second zone. Both stop with their lengths and
            // area 0.
            if (r.PlumeLen == 0 || (!in.chkDomenico && r.PlumeLen <= r.Le))
                return {RealisationStatus::Stopped,
                        r.PlumeLen == 0 ? "Plume has reached the end of the domain" : "No COC in the 2nd Zone", r.Le,
                        r.PlumeLen, 0};
            return {RealisationStatus::Completed, "", r.Le, r.PlumeLen, r.PlumeArea};
        }
        ReasonFrontend ui;
        // The front end keeps the last message shown, which becomes the reason when the plume
        // stops.
        const bool completed = in.chkDomenico ? ComputeCocOnlyPlume(rs, ui) : ComputeTwoZonePlume(rs, ui);
        if (!completed)
            return {RealisationStatus::Stopped, ui.last.empty() ? std::string("Stopped") : ui.last, rs.Le, rs.PlumeLen, 0};
        // COC-only runs report Le as 0, as there is no ethanol zone.
        result = {RealisationStatus::Completed, "", in.chkDomenico ? 0.0 : rs.Le, rs.PlumeLen, rs.PlumeArea};
    } catch (const RunError& e) {
        result = {RealisationStatus::Failed, failureMessage(e), 0, 0, 0};
    }
    return result;
}

// An invalid_argument from RunUncertainty, such as a plan it refuses, is reported as a
// project-file error.
UncertaintyResults RunUncertaintyProject(const UncertaintyProject& project, const UncertaintyHooks& hooks)
{
    try {
        return RunUncertainty(
            project.plan, [&](const std::vector<double>& values) { return EvaluateRealisationOf(project, values); },
            hooks);
    } catch (const std::invalid_argument& e) {
        badProject(e.what());
    }
}

// Builds the whole text in memory with CRLF line ends, writes it to file.tmp and renames it over
// the target, so an existing file is never left half-written.
void WriteRealisationsCsv(const fs::path& file, const UncertaintyProject& project, const UncertaintyResults& results)
{
    std::ostringstream csv;
    csv << "realisation";
    for (const UncertainInput& input : project.plan.inputs)
        csv << ',' << input.name;
    csv << ",status,Le_ft,PlumeLen_ft,PlumeArea_sqft,reason\r\n";
    for (const Realisation& r : results.realisations) {
        csv << r.index;
        for (double v : r.values)
            csv << ',' << shortest(v);
        csv << ',' << toString(r.result.status) << ',' << shortest(r.result.Le) << ',' << shortest(r.result.PlumeLen)
            << ',' << shortest(r.result.PlumeArea) << ',' << csvField(r.result.reason) << "\r\n";
    }
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << csv.str();
        out.flush();
        // The check follows the flush, so a failure to write the buffered text is reported too.
        if (!out)
            throw RunError(ErrorNumber::PathFileAccess, "Path/File access error: cannot write " + temporary.string());
    }
    std::error_code ec;
    // The error_code form keeps a failed rename from throwing; the leftover temporary is removed
    // before the error is raised.
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw RunError(ErrorNumber::PathFileAccess, "Path/File access error: cannot write " + file.string());
    }
}

// Row 1 holds the headings and each realisation takes one row from row 2 down; a realisation
// without a reason leaves that cell empty.
void WriteRealisationsWorkbook(const fs::path& file, const UncertaintyProject& project,
                               const UncertaintyResults& results)
{
    WorkbookWriter book(file);
    int column = 1;
    book.setText(1, column++, "realisation");
    for (const UncertainInput& input : project.plan.inputs)
        book.setText(1, column++, input.name);
    for (const char* heading : {"status", "Le (ft)", "Plume length (ft)", "Plume area (sq ft)", "reason"})
        book.setText(1, column++, heading);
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
