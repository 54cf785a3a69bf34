#include "run/ProjectFile.h"

#include "core/RunError.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace kestrava {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::array<std::string_view, 7> kOwnSections = {"format", "version", "units", "concentrationUnit",
                                                          "inputs", "options", "batchFile"};

bool isOwnSection(std::string_view name)
{
    return std::find(kOwnSections.begin(), kOwnSections.end(), name) != kOwnSections.end();
}

[[noreturn]] void invalid(const std::string& source, const std::string& what)
{
    throw RunError(ErrorNumber::InvalidFileFormat, source + ": " + what);
}

const char* orderName(bool firstOrder) { return firstOrder ? "first" : "zero"; }

// "first" or "zero" for a decay order.
bool readOrder(const json& value, const std::string& source, const char* key)
{
    if (value == "first")
        return true;
    if (value == "zero")
        return false;
    invalid(source, std::string("option \"") + key + "\" must be \"first\" or \"zero\", not " + value.dump());
}

bool readBool(const json& value, const std::string& source, const char* key)
{
    if (!value.is_boolean())
        invalid(source, std::string("option \"") + key + "\" must be true or false, not " + value.dump());
    return value.get<bool>();
}

// A text box's entry: {"value": "3650", "unit": "ft/yr"}, or a bare text or number.
std::string readInput(const json& entry, const std::string& box, UnitChoice units, const std::string& source)
{
    const json* value = &entry;
    if (entry.is_object()) {
        for (const auto& [key, item] : entry.items())
            if (key != "value" && key != "unit")
                invalid(source, "input \"" + box + "\" has an unknown entry \"" + key + "\"");
        auto v = entry.find("value");
        if (v == entry.end())
            invalid(source, "input \"" + box + "\" has no \"value\"");
        value = &*v;
        if (auto u = entry.find("unit"); u != entry.end()) {
            const std::string expected(unitName(boxQuantity(box), units));
            if (!u->is_string() || u->get<std::string>() != expected)
                invalid(source, "input \"" + box + "\" is given in " + u->dump() + " but a project in " +
                                    std::string(unitSystemName(units.system)) + " units and " +
                                    std::string(concentrationUnitName(units.concentration)) + " holds it in \"" +
                                    expected + "\"");
        }
    }
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_number())
        return value->dump();
    invalid(source, "input \"" + box + "\" must be a text or a number, not " + value->dump());
}

void readOptions(const json& options, Project& project, const std::string& source)
{
    if (!options.is_object())
        invalid(source, "\"options\" must be an object");
    MainWindowInputs& in = project.inputs;
    for (const auto& [key, value] : options.items()) {
        if (key == "dataset") {
            if (value != "single" && value != "multiple")
                invalid(source, "option \"dataset\" must be \"single\" or \"multiple\", not " + value.dump());
            in.optrunsingle = value == "single";
        } else if (key == "simulation") {
            if (value != "steady" && value != "transient")
                invalid(source, "option \"simulation\" must be \"steady\" or \"transient\", not " + value.dump());
            in.optsteady = value == "steady";
            in.opttrans = !in.optsteady;
        } else if (key == "decayingSource") {
            in.ChkDecaySr = readBool(value, source, "decayingSource");
        } else if (key == "cocOnly") {
            in.chkDomenico = readBool(value, source, "cocOnly");
        } else if (key == "ethanolDecay") {
            in.ethFirstOrder = readOrder(value, source, "ethanolDecay");
        } else if (key == "cocDecay") {
            in.cocFirstOrder = readOrder(value, source, "cocDecay");
        } else if (key == "cocOnlyResult") {
            if (value == "area")
                project.cocOnlyRunMode = kRunCocOnlyArea;
            else if (value == "concentration")
                project.cocOnlyRunMode = kRunCocOnlyConcentration;
            else
                invalid(source, "option \"cocOnlyResult\" must be \"area\" or \"concentration\", not " + value.dump());
        } else {
            invalid(source, "unknown option \"" + key + "\"");
        }
    }
}

std::string changeMark(std::string text, char from, char to)
{
    if (from == to || !parseNumber(text, from))
        return text;
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

MainWindowInputs changeMarks(const MainWindowInputs& inputs, char from, char to)
{
    MainWindowInputs changed = inputs;
    for (auto& [box, text] : changed.text)
        if (box != "txtrunfile")
            text = changeMark(text, from, to);
    return changed;
}

}  // namespace

json& Project::section(std::string_view name)
{
    if (isOwnSection(name))
        throw std::invalid_argument("the project section \"" + std::string(name) + "\" is not an extension");
    json& s = otherSections[std::string(name)];
    if (s.is_null())
        s = json::object();
    return s;
}

const json* Project::findSection(std::string_view name) const
{
    auto it = otherSections.find(std::string(name));
    return it == otherSections.end() ? nullptr : &*it;
}

std::string projectToJson(const Project& project)
{
    const MainWindowInputs& in = project.inputs;
    json j = json::object();
    j["format"] = kProjectFormat;
    j["version"] = kProjectFormatVersion;
    j["units"] = unitSystemName(project.units);
    // Written only for µg/L: a file in mg/L reads as before in every build, and a build that
    // knows no µg/L refuses a µg/L file by the units of its inputs instead of misreading them.
    if (project.concentration != ConcentrationUnit::MgPerL)
        j["concentrationUnit"] = concentrationUnitName(project.concentration);
    json inputs = json::object();
    for (const auto& [box, defaultText] : MainWindowInputs::textBoxes()) {
        if (box == "txtrunfile")
            continue;
        json entry = {{"value", in[box]}};
        if (const auto unit = unitName(boxQuantity(box), project.unitChoice()); !unit.empty())
            entry["unit"] = unit;
        inputs[box] = entry;
    }
    j["inputs"] = inputs;
    json options = {
        {"dataset", in.optrunsingle ? "single" : "multiple"},
        {"simulation", in.opttrans ? "transient" : "steady"},
        {"decayingSource", in.ChkDecaySr},
        {"cocOnly", in.chkDomenico},
        {"ethanolDecay", orderName(in.ethFirstOrder)},
        {"cocDecay", orderName(in.cocFirstOrder)},
    };
    if (project.cocOnlyRunMode)
        options["cocOnlyResult"] = *project.cocOnlyRunMode == kRunCocOnlyConcentration ? "concentration" : "area";
    j["options"] = options;
    j["batchFile"] = in["txtrunfile"];
    for (const auto& [name, section] : project.otherSections.items())
        j[name] = section;
    // Non-ASCII texts (a batch file in a folder named "Grundwasser-Prüfung") stay readable UTF-8.
    return j.dump(2, ' ', false, json::error_handler_t::strict) + '\n';
}

Project projectFromJson(std::string_view text, const std::string& source)
{
    json j;
    try {
        j = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        invalid(source, "not a Kestrava project file (not valid JSON: error at byte " + std::to_string(e.byte) + ")");
    }
    if (!j.is_object() || !j.contains("format") || j["format"] != kProjectFormat)
        invalid(source, "not a Kestrava project file (it has no \"format\": \"" + std::string(kProjectFormat) + "\")");
    const json& version = j["version"];
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        invalid(source, "the project format version must be a whole number from 1, not " + version.dump());
    if (version.get<std::int64_t>() > kProjectFormatVersion)
        invalid(source, "saved by a newer version of Kestrava (project format " + version.dump() +
                            "); this version reads format " + std::to_string(kProjectFormatVersion) + " and older");

    Project project;
    if (auto u = j.find("units"); u != j.end()) {
        const auto system = u->is_string() ? parseUnitSystem(u->get<std::string>()) : std::nullopt;
        if (!system)
            invalid(source, "\"units\" must be \"US\" or \"SI\", not " + u->dump());
        project.units = *system;
    }
    if (auto c = j.find("concentrationUnit"); c != j.end()) {
        const auto unit = c->is_string() ? parseConcentrationUnit(c->get<std::string>()) : std::nullopt;
        if (!unit)
            invalid(source, "\"concentrationUnit\" must be \"mg/L\" or \"µg/L\", not " + c->dump());
        project.concentration = *unit;
    }
    // A box the file leaves out keeps the window's default, expressed in the project's units.
    for (auto& [box, text] : project.inputs.text)
        text = convertText(text, boxQuantity(box), UnitSystem::US, project.unitChoice(), '.');
    if (auto inputs = j.find("inputs"); inputs != j.end()) {
        if (!inputs->is_object())
            invalid(source, "\"inputs\" must be an object");
        for (const auto& [box, entry] : inputs->items()) {
            if (box == "txtrunfile" || !MainWindowInputs::isTextBox(box))
                invalid(source, "unknown input \"" + box + "\"");
            project.inputs.set(box, readInput(entry, box, project.unitChoice(), source));
        }
    }
    if (auto options = j.find("options"); options != j.end())
        readOptions(*options, project, source);
    if (auto batch = j.find("batchFile"); batch != j.end()) {
        if (!batch->is_string())
            invalid(source, "\"batchFile\" must be a text, not " + batch->dump());
        project.inputs.set("txtrunfile", batch->get<std::string>());
    }
    for (const auto& [name, section] : j.items())
        if (!isOwnSection(name))
            project.otherSections[name] = section;
    return project;
}

void saveProject(const Project& project, const fs::path& file)
{
    const std::string text = projectToJson(project);
    fs::path temporary = file;
    temporary += ".saving";
    auto fail = [&](const std::string& what) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot " + what + " " + file.string());
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            fail("write");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
            fail("write");
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec)
        fail("replace");
}

Project loadProject(const fs::path& file)
{
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw RunError(ErrorNumber::FileNotFound, standardDescription(53) + ": " + file.string());
    std::ifstream in;
    if (!fs::is_directory(file, ec))
        in.open(file, std::ios::binary);
    if (!in.is_open())  // a folder of that name, or no permission to read
        throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot read " + file.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot read " + file.string());
    return projectFromJson(text, file.string());
}

MainWindowInputs withPeriodMark(const MainWindowInputs& inputs, char mark) { return changeMarks(inputs, mark, '.'); }

MainWindowInputs withWindowMark(const MainWindowInputs& inputs, char mark) { return changeMarks(inputs, '.', mark); }

void applyOverride(Project& project, std::string_view name, std::string_view value)
{
    MainWindowInputs& in = project.inputs;
    auto flag = [&] {
        if (value == "1")
            return true;
        if (value == "0")
            return false;
        throw std::invalid_argument(std::string(name) + " takes 0 or 1, not '" + std::string(value) + "'");
    };
    if (MainWindowInputs::isTextBox(name)) {
        in.set(name, std::string(value));
    } else if (name == "optrunsingle") {
        in.optrunsingle = flag();
    } else if (name == "optrunfile") {
        in.optrunsingle = !flag();
    } else if (name == "optsteady") {
        in.optsteady = flag();
        if (in.optsteady)
            in.opttrans = false;
    } else if (name == "opttrans") {
        in.opttrans = flag();
        if (in.opttrans)
            in.optsteady = false;
    } else if (name == "optdecay") {
        in.ethFirstOrder = flag();
    } else if (name == "OptDecayCOC") {
        in.cocFirstOrder = flag();
    } else if (name == "ChkDecaySr") {
        in.ChkDecaySr = flag();
    } else if (name == "chkDomenico") {
        in.chkDomenico = flag();
    } else if (name == "frmCOC") {
        if (value == "area")
            project.cocOnlyRunMode = kRunCocOnlyArea;
        else if (value == "concentration")
            project.cocOnlyRunMode = kRunCocOnlyConcentration;
        else
            throw std::invalid_argument("frmCOC takes area or concentration, not '" + std::string(value) + "'");
    } else {
        throw std::invalid_argument("unknown control '" + std::string(name) + "'");
    }
}

}  // namespace kestrava
