/*
 * Reads and writes the JSON project file. projectFromJson parses with a callback that bounds
 * nesting and refuses repeated keys, and checks format and version. It then converts the boxes'
 * defaults into the file's units, reads each section it knows, keeps every other top-level section
 * in otherSections and lastly folds a legacy source_mass section into its input. projectToJson
 * writes the same sections back, the kept ones last, and saveProject puts that text through
 * ReplacementFile at the file behind any links. The other public functions check and convert
 * distributions, decimal marks, option words and single overrides.
 */
#include "run/ProjectFile.h"

#include "core/InputFile.h"
#include "core/NumberFormat.h"
#include "core/ReplacementFile.h"
#include "core/RunError.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace kestrava {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The top-level keys this file reads and writes itself; any other top-level key is kept in
// otherSections and written back unchanged, and Project::section refuses these names.
constexpr std::array<std::string_view, 10> kOwnSections = {
    "format", "version", "units", "concentrationUnit", "inputs", "options", "batchFile", "uncertainty", "site",
    kSourceZonesName};

// A numeric input of the table by its readable or control name; nothing for the batch file.
const SiteInput* numericInput(std::string_view name)
{
    const SiteInput* input = findSiteInput(name);
    return input && input->unit != UnitKind::FileName ? input : nullptr;
}

bool isRate(const SiteInput& input)
{
    // Rate inputs are the first- and zero-order ones; checkUncertainInput lets only these be drawn
    // as 0.
    return input.unit == UnitKind::FirstOrderRate || input.unit == UnitKind::ZeroOrderRate;
}

// The largest value a distribution can take (+inf when unbounded above).
double highestOf(const Distribution& d)
{
    // Every kind but Fixed takes its top from max, so a Uniform from 1 to 5 gives 5 and a Fixed
    // value of 3 gives 3.
    return d.kind == DistributionKind::Fixed ? d.value : d.max;
}

bool isOwnSection(std::string_view name)
{
    return std::find(kOwnSections.begin(), kOwnSections.end(), name) != kOwnSections.end();
}

// Every reading fault ends here as an InvalidFileFormat RunError whose message starts with the
// source, the path loadProject passes; being noreturn, it can close a function that returns a
// value.
[[noreturn]] void invalid(const std::string& source, const std::string& what)
{
    throw RunError(ErrorNumber::InvalidFileFormat, source + ": " + what);
}

// A project's own sections nest three levels deep and the sections of other units a few more
// (uncertainty, distributions, one box's distribution); a file nested far deeper is damaged or
// hostile.
constexpr int kMaxProjectNesting = 64;

// "first" or "zero" for a decay order.
bool readOrder(const json& value, const std::string& source, const char* key)
{
    // nlohmann compares a non-string value with a string literal as unequal, so a number or
    // boolean reaches the error; true means first order.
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

// An input's entry: {"value": "3650", "unit": "ft/yr"}, or a bare text or number. `box` is the
// key as the file writes it (a readable or a control name).
std::string readInput(const json& entry, const std::string& box, UnitChoice units, const std::string& source)
{
    // `value` starts as the whole entry and is moved to its "value" member only when the entry is
    // an object.
    const json* value = &entry;
    if (entry.is_object()) {
        for (const auto& [key, item] : entry.items())
            if (key != "value" && key != "unit")
                invalid(source, "input \"" + box + "\" has an unknown entry \"" + key + "\"");
        auto v = entry.find("value");
        if (v == entry.end())
            invalid(source, "input \"" + box + "\" has no \"value\"");
        value = &*v;
        // The unit is checked, never converted: it must equal exactly the unit name of this box's
        // quantity in the project's unit system and concentration unit, so a value written in
        // other units is refused instead of read as the wrong amount.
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
    // A number becomes nlohmann's text of it: 3650 gives "3650" and 2.5 gives "2.5".
    if (value->is_number())
        return value->dump();
    invalid(source, "input \"" + box + "\" must be a text or a number, not " + value->dump());
}

// Version 1 wrote the options under names of its own; they are read as the table's options.
void readVersion1Option(const std::string& key, const json& value, Project& project, const std::string& source)
{
    MainWindowInputs& in = project.inputs;
    if (key == "decayingSource") {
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

void readOptions(const json& options, Project& project, const std::string& source)
{
    if (!options.is_object())
        invalid(source, "\"options\" must be an object");
    // Each value is checked against the option's words before setOption applies it, so the message
    // can list the accepted words.
    for (const auto& [key, value] : options.items()) {
        const SiteOption* option = findSiteOption(key);
        if (!option) {
            readVersion1Option(key, value, project, source);
            continue;
        }
        if (!value.is_string() || !findOptionValue(*option, value.get<std::string>()))
            invalid(source, "option \"" + key + "\" must be " + optionChoices(*option) + ", not " + value.dump());
        setOption(project, key, value.get<std::string>());
    }
}

// `where` names the section in the message; a missing key and a key holding a non-number are both
// refused.
double sectionNumber(const json& j, const std::string& source, const std::string& where, const char* key)
{
    auto v = j.find(key);
    if (v == j.end())
        invalid(source, where + " needs \"" + key + "\"");
    if (!v->is_number())
        invalid(source, where + ": \"" + key + "\" must be a number, not " + v->dump());
    return v->get<double>();
}

// Each kind needs its own numbers and other keys are not looked at; min and max are optional only
// for Normal and LogNormal, where an absent bound keeps the Distribution default.
Distribution readDistribution(const json& j, const std::string& name, const std::string& source)
{
    const std::string where = "the uncertainty section: distribution of " + name;
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        invalid(source, where + " needs a \"type\"");
    Distribution d;
    // distributionKindFromName's invalid_argument for an unknown type becomes a file error naming
    // the input.
    try {
        d.kind = distributionKindFromName(j["type"].get<std::string>());
    } catch (const std::invalid_argument& e) {
        invalid(source, where + ": " + e.what());
    }
    auto number = [&](const char* key) { return sectionNumber(j, source, where, key); };
    auto bounds = [&] {
        if (j.contains("min"))
            d.min = number("min");
        if (j.contains("max"))
            d.max = number("max");
    };
    switch (d.kind) {
    case DistributionKind::Fixed: d.value = number("value"); break;
    case DistributionKind::Uniform:
    case DistributionKind::LogUniform:
        d.min = number("min");
        d.max = number("max");
        break;
    case DistributionKind::Triangular:
        d.min = number("min");
        d.mode = number("mode");
        d.max = number("max");
        break;
    case DistributionKind::Normal:
        d.mean = number("mean");
        d.sd = number("sd");
        bounds();
        break;
    case DistributionKind::LogNormal:
        // LogNormal's mu and sigma are kept in mean and sd as parameters of the logarithm;
        // convertUncertainty shifts that mean by log(factor) on a unit change.
        d.mean = number("mu");
        d.sd = number("sigma");
        bounds();
        break;
    }
    try {
        // The name is as the file wrote it, readable or control; numericInput in
        // checkUncertainInput accepts either.
        checkUncertainInput({name, d});
    } catch (const std::invalid_argument& e) {
        invalid(source, where + ": " + e.what());
    }
    return d;
}

// Writes the keys readDistribution reads for each kind, under the same names, with mu and sigma
// for LogNormal.
json writeDistribution(const Distribution& d)
{
    json j = {{"type", toString(d.kind)}};
    // Only finite bounds are written, so an unbounded side is left out, as readDistribution leaves
    // an absent bound at its default.
    auto bounds = [&] {
        if (std::isfinite(d.min))
            j["min"] = d.min;
        if (std::isfinite(d.max))
            j["max"] = d.max;
    };
    switch (d.kind) {
    case DistributionKind::Fixed: j["value"] = d.value; break;
    case DistributionKind::Uniform:
    case DistributionKind::LogUniform: bounds(); break;
    case DistributionKind::Triangular:
        j["min"] = d.min;
        j["mode"] = d.mode;
        j["max"] = d.max;
        break;
    case DistributionKind::Normal:
        j["mean"] = d.mean;
        j["sd"] = d.sd;
        bounds();
        break;
    case DistributionKind::LogNormal:
        j["mu"] = d.mean;
        j["sigma"] = d.sd;
        bounds();
        break;
    }
    return j;
}

// Keys not given keep UncertaintySettings' defaults; a key given twice never reaches here, since
// parsing refuses it.
UncertaintySettings readUncertainty(const json& u, const std::string& source)
{
    if (!u.is_object())
        invalid(source, "\"uncertainty\" must be an object");
    UncertaintySettings settings;
    UncertaintyPlan& plan = settings.plan;
    for (const auto& [key, value] : u.items()) {
        if (key == "runs") {
            // The range is checked as a long long first, so a count beyond int, such as
            // 5000000000, is refused before get<int> could narrow it.
            if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 10000000)
                invalid(source, "the uncertainty section: \"runs\" must be a whole number from 1 to 10000000, not " +
                                    value.dump());
            plan.runs = value.get<int>();
        } else if (key == "seed") {
            // is_number_unsigned holds only for a non-negative whole number, so -1 or 2.5 is
            // refused.
            if (!value.is_number_unsigned())
                invalid(source, "the uncertainty section: \"seed\" must be a whole number of 0 or more, not " +
                                    value.dump());
            plan.seed = value.get<std::uint64_t>();
        } else if (key == "sampling") {
            if (value != "monte-carlo" && value != "latin-hypercube")
                invalid(source, "the uncertainty section: \"sampling\" must be \"monte-carlo\" or "
                                "\"latin-hypercube\", not " + value.dump());
            plan.latinHypercube = value == "latin-hypercube";
        } else if (key == "solution") {
            if (value != "domenico" && value != "exact")
                invalid(source, "the uncertainty section: \"solution\" must be \"domenico\" or \"exact\", not " +
                                    value.dump());
            settings.exactSolution = value == "exact";
        } else if (key == "receptor_distance_ft") {
            // sectionNumber looks the key up again in `u`, so a non-number gets the same message
            // as in other sections.
            settings.receptorDistance = sectionNumber(u, source, "the uncertainty section", "receptor_distance_ft");
        } else if (key == "distributions") {
            if (!value.is_object())
                invalid(source, "the uncertainty section: \"distributions\" must be an object");
            for (const auto& [name, distribution] : value.items()) {
                const SiteInput* input = numericInput(name);
                if (!input)
                    invalid(source, "the uncertainty section: no numeric input named '" + name + "' for a distribution");
                // The readable name is stored, so a box given once by control name and once by
                // readable name is caught below as two distributions.
                const std::string readable(input->name);  // control names are read as their readable names
                for (const UncertainInput& earlier : plan.inputs)
                    if (earlier.name == readable)
                        invalid(source, "the uncertainty section: two distributions of " + readable);
                plan.inputs.push_back({readable, readDistribution(distribution, name, source)});
            }
        } else {
            invalid(source, "the uncertainty section: unknown entry \"" + key + "\"");
        }
    }
    // Sorted by control name, the inputs come out in the same order whatever names the file used
    // for them.
    sortInDrawOrder(plan.inputs);
    return settings;
}

// Runs, seed, sampling, solution and distributions are always written, the last possibly as an
// empty object; receptor_distance_ft only when set.
json writeUncertainty(const UncertaintySettings& settings)
{
    const UncertaintyPlan& plan = settings.plan;
    json u = {{"runs", plan.runs},
              {"seed", plan.seed},
              {"sampling", plan.latinHypercube ? "latin-hypercube" : "monte-carlo"},
              {"solution", settings.exactSolution ? "exact" : "domenico"}};
    if (settings.receptorDistance)
        u["receptor_distance_ft"] = *settings.receptorDistance;
    json distributions = json::object();
    for (const UncertainInput& input : plan.inputs)
        distributions[std::string(readableName(input.name))] = writeDistribution(input.distribution);
    u["distributions"] = distributions;
    return u;
}

// Only name, preparedBy and notes are accepted, each as a text; any other key or a non-text value
// is refused.
SiteDetails readSite(const json& site, const std::string& source)
{
    if (!site.is_object())
        invalid(source, "\"site\" must be an object");
    SiteDetails details;
    for (const auto& [key, value] : site.items()) {
        // Picks the string the key fills, or null for an unknown key.
        std::string* field = key == "name" ? &details.name
                             : key == "preparedBy" ? &details.preparedBy
                             : key == "notes" ? &details.notes
                                              : nullptr;
        if (!field)
            invalid(source, "the site section: unknown entry \"" + key + "\"");
        if (!value.is_string())
            invalid(source, "the site section: \"" + key + "\" must be a text, not " + value.dump());
        *field = value.get<std::string>();
    }
    return details;
}

// Empty texts are left out, so a site with only a name writes just {"name": ...}.
json writeSite(const SiteDetails& site)
{
    json j = json::object();
    for (const auto& [key, text] : {std::pair{"name", &site.name}, {"preparedBy", &site.preparedBy}, {"notes", &site.notes}})
        if (!text->empty())
            j[key] = *text;
    return j;
}

// "source_zones": [{"width": W, "concentration": C}, ...] in the project's units, inner to outer.
// A value is a number, or a text kept as typed; the zones' rules are the run's to check, as the
// boxes' ranges are, so a project with a fault opens and can be corrected.
SourceZoneTexts readSourceZonesSection(const json& zones, const std::string& source)
{
    const std::string where = "\"" + std::string(kSourceZonesName) + "\"";
    if (!zones.is_array())
        invalid(source, where + " must be a list of {\"width\": ..., \"concentration\": ...}, not " + zones.dump());
    // The count is checked before any zone is read, so an oversized list is refused without
    // building its texts.
    if (zones.size() > static_cast<std::size_t>(kMaxSourceZones))
        invalid(source, where + " holds " + std::to_string(zones.size()) + " zones; at most " +
                            std::to_string(kMaxSourceZones));
    SourceZoneTexts texts;
    for (const json& zone : zones) {
        // Zones are numbered from 1 in messages, counted from the zones read so far.
        const std::string which = where + " zone " + std::to_string(texts.size() + 1);
        if (!zone.is_object())
            invalid(source, which + " must be {\"width\": ..., \"concentration\": ...}, not " + zone.dump());
        // The lambda returns a std::string on both kept paths; the final invalid throws, so
        // nothing is returned after it.
        auto text = [&](const char* key) {
            const auto it = zone.find(key);
            if (it == zone.end())
                invalid(source, which + " has no \"" + key + "\"");
            if (it->is_string())
                return it->get<std::string>();
            if (it->is_number())
                return it->dump();  // the shortest text that reads back as the number
            invalid(source, which + ": \"" + key + "\" must be a number, not " + it->dump());
        };
        // Unknown keys are refused before either value is read.
        for (const auto& [key, value] : zone.items())
            if (key != "width" && key != "concentration")
                invalid(source, which + ": unknown entry \"" + key + "\"");
        texts.push_back({text("width"), text("concentration")});
    }
    return texts;
}

json writeSourceZonesSection(const SourceZoneTexts& zones)
{
    json list = json::array();
    // A number where the number reads back as the text typed ("2.8", "13680", "3.0"), else the
    // text itself ("1e3", a blank), so a project gives back what was typed.
    auto value = [](const std::string& text) -> json {
        const auto number = parseNumber(text, '.');
        if (!number || !std::isfinite(*number))
            return text;
        // Traces: "13680" reads as 13680.0, whose whole form dumps "13680", a match, so an integer
        // is written; "3.0" fails the whole test ("3") but the double dumps "3.0" and is kept;
        // "1e3" matches neither "1000" nor "1000.0" and stays text.
        json written = *number;
        // The 9e15 limit keeps the cast to int64 in range and below 2^53, where every whole double
        // is exact.
        if (std::trunc(*number) == *number && std::fabs(*number) < 9e15)
            if (json whole = static_cast<std::int64_t>(*number); whole.dump() == text)
                written = whole;
        return written.dump() == text ? written : json(text);
    };
    for (const SourceZoneText& z : zones)
        list.push_back({{"width", value(z.width)}, {"concentration", value(z.concentration)}});
    return list;
}

// Only a text that reads as a number with the `from` mark is changed, so blanks and words stay as
// typed; every `from` is replaced, so "2,8" from ',' to '.' becomes "2.8".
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
    // Source zone texts get the same conversion as the boxes.
    for (SourceZoneText& z : changed.sourceZones) {
        z.width = changeMark(z.width, from, to);
        z.concentration = changeMark(z.concentration, from, to);
    }
    return changed;
}

// A project opened through a symbolic link is the file the link points at: saving replaces that
// file and leaves the link a link. A link to a link is followed to its end; a link that points
// nowhere yet names the file the save creates.
fs::path fileBehindLinks(fs::path file)
{
    constexpr int kMaxLinks = 40;  // as the system's own limit on links in a path
    std::error_code ec;
    // With an error code, symlink_status reports no link when the status cannot be read, which
    // ends the loop and returns the path reached.
    for (int followed = 0; fs::is_symlink(fs::symlink_status(file, ec)); ++followed) {
        const fs::path target = fs::read_symlink(file, ec);
        // The limit is checked after each read, so a 41st link in a chain, or a loop, throws, as
        // does a read error, naming the path.
        if (followed == kMaxLinks || ec)
            throw RunError(ErrorNumber::PathFileAccess,
                           standardDescription(75) + ": cannot replace " + file.string() + " (" +
                               (ec ? ec.message() : std::string("too many links, or links in a loop")) + ")");
        // A relative target is taken from the link's own folder, not from the working directory.
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// Earlier files held the source mass in a section of its own ({"value": kg, "unit": "kg"}), which
// set "Decaying Source"; it is read into the source_mass input and saved there.
void readSourceMassSection(Project& project, const std::string& source)
{
    auto it = project.otherSections.find("source_mass");
    if (it == project.otherSections.end())
        return;
    const json& s = *it;
    auto bad = [&](const std::string& what) { invalid(source, "the \"source_mass\" section: " + what); };
    if (!s.is_object() || !s.contains("value") || !s["value"].is_number())
        bad("expected {\"value\": a number of kg, \"unit\": \"kg\"}");
    if (s.contains("unit") && s["unit"] != "kg")
        bad("the unit must be \"kg\", not " + s["unit"].dump());
    const double kg = s["value"].get<double>();
    // Zero and negative masses are refused, and so is NaN, because !(kg > 0) holds for it.
    if (!std::isfinite(kg) || !(kg > 0))
        bad("the source mass must be a positive number of kg, not " + s["value"].dump());
    // The mass is stored as its shortest text with a period mark, the mark a project file's
    // numbers use.
    project.inputs.set("source_mass", formatShortest(kg, '.'));
    project.inputs.ChkDecaySr = true;
    // Erased, so a later save writes the mass only as the source_mass input.
    project.otherSections.erase(it);
}

}  // namespace

// Throws std::invalid_argument; the readers here turn that into a file error naming the section
// and input.
void checkUncertainInput(const UncertainInput& input)
{
    const std::string& name = input.name;
    const Distribution& d = input.distribution;
    const SiteInput* site = numericInput(name);
    if (!site)
        throw std::invalid_argument("no numeric input named '" + name + "' for a distribution");
    d.validate();
    const InputRange& range = site->range;
    // An unbounded range leaves only the distribution's own validate().
    if (range.unbounded())
        return;
    // A rate may be drawn as 0; every other bounded input must stay above 0 (a zero size,
    // dispersivity, time or velocity is the model's division by zero, not a realisation).
    if (isRate(*site)) {
        // Written as !(x >= 0) so a NaN lowest value is refused as well as a negative one.
        if (!(d.lowest() >= 0))
            throw std::invalid_argument("the rate must not be negative; give a \"min\" bound of 0 or more");
        return;
    }
    // A log-normal draw is above 0 whatever its floor, so a LogNormal with min of 0 or more passes
    // even when lowest() is not above 0.
    const bool staysPositive = d.lowest() > 0 || (d.kind == DistributionKind::LogNormal && d.min >= 0);
    if (!staysPositive)
        throw std::invalid_argument("the value must stay above 0; give a distribution or a \"min\" bound above 0");
    // With range.min of 1, a Uniform from 0.5 to 50 passes the positivity test but fails here on
    // its lower end; the top goes through highestOf and contains.
    if (d.lowest() < range.min || !range.contains(highestOf(d)))
        throw std::invalid_argument("the value must stay within the accepted range (" + range.text() +
                                    "); give a distribution or \"min\" and \"max\" bounds within it");
}

void sortInDrawOrder(std::vector<UncertainInput>& inputs)
{
    // Control names order the draws; a name with no site input sorts by its own text, and
    // stable_sort keeps equal keys in their given order.
    auto control = [](const UncertainInput& input) {
        const SiteInput* site = findSiteInput(input.name);
        return site ? site->control : std::string_view(input.name);
    };
    std::stable_sort(inputs.begin(), inputs.end(),
                     [&](const UncertainInput& a, const UncertainInput& b) { return control(a) < control(b); });
}

UncertaintySettings convertUncertainty(const UncertaintySettings& settings, UnitChoice from, UnitChoice to)
{
    UncertaintySettings converted = settings;
    if (from == to)
        return converted;
    for (UncertainInput& input : converted.plan.inputs) {
        const Quantity quantity = boxQuantity(input.name);
        // The factor is the converted value of 1, e.g. 0.3048 when one unit of `from` is 0.3048 of
        // `to`; a factor of 1 leaves the input untouched.
        const double factor = fromModel(toModel(1.0, quantity, from), quantity, to);
        if (factor == 1.0)
            continue;
        Distribution& d = input.distribution;
        // Each field goes through the same conversion as a value of the input itself.
        auto scale = [&](double& v) { v = fromModel(toModel(v, quantity, from), quantity, to); };
        scale(d.value);
        scale(d.mode);
        scale(d.min);  // ±infinity (unbounded) stays as it is
        scale(d.max);
        // Scaling a log-normal variable by a factor adds log(factor) to mu and leaves sigma: for a
        // factor of 0.3048, mu falls by about 1.188.
        if (d.kind == DistributionKind::LogNormal) {
            d.mean += std::log(factor);
        } else {
            scale(d.mean);
            scale(d.sd);
        }
    }
    return converted;
}

json& Project::section(std::string_view name)
{
    // Only extension sections are handed out; an own name throws, so no caller can write under a
    // key the reader handles itself.
    if (isOwnSection(name))
        throw std::invalid_argument("the project section \"" + std::string(name) + "\" is not an extension");
    // operator[] adds a missing key as null, which is then made an empty object.
    json& s = otherSections[std::string(name)];
    if (s.is_null())
        s = json::object();
    return s;
}

const json* Project::findSection(std::string_view name) const
{
    // A null result means no such section; otherwise the pointer refers into otherSections.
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
    // Every table input is written, keyed by readable name, even when its text is still the
    // default.
    for (const SiteInput& input : siteInputs()) {
        json entry = {{"value", in[input.control]}};
        // The unit is left out when unitName gives none for the input's quantity.
        if (const auto unit = unitName(quantityOf(input.unit), project.unitChoice()); !unit.empty())
            entry["unit"] = unit;
        inputs[std::string(input.name)] = entry;
    }
    j["inputs"] = inputs;
    json options = json::object();
    // Options with no word are left out: coc_only_result while unset and solution while
    // Domenico's.
    for (const SiteOption& option : siteOptions())
        if (const auto word = optionWord(project, option.name))
            options[std::string(option.name)] = *word;
    j["options"] = options;
    if (project.uncertainty)
        j["uncertainty"] = writeUncertainty(*project.uncertainty);
    if (!project.site.empty())
        j["site"] = writeSite(project.site);
    if (!in.sourceZones.empty())
        j[std::string(kSourceZonesName)] = writeSourceZonesSection(in.sourceZones);
    // Kept sections are written after the own ones, each under the name it was read with.
    for (const auto& [name, section] : project.otherSections.items())
        j[name] = section;
    // Non-ASCII texts (a batch file in a folder named "Grundwasser-Prüfung") stay readable UTF-8.
    return j.dump(2, ' ', false, json::error_handler_t::strict) + '\n';
}

Project projectFromJson(std::string_view text, const std::string& source)
{
    // Refused while parsing: copying and writing back a section recurse once per level; a key
    // given twice in one object would otherwise silently keep its last value.
    struct OpenValue {
        std::string name;  // the key the object or array stands under, for messages
        bool object = false;
        std::set<std::string> keys;
        std::string lastKey;
    };
    std::vector<OpenValue> open;
    // The callback keeps one entry per open object or array; it returns true for every event, so
    // it only checks and never drops a value.
    const json::parser_callback_t check = [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start: {
            if (depth >= kMaxProjectNesting)
                invalid(source, "not a Kestrava project file (nested deeper than " +
                                    std::to_string(kMaxProjectNesting) + " levels)");
            // A container's name for messages is the key it stands under, or, inside an array, the
            // array's own name; the root has none.
            std::string name = open.empty() ? std::string() : open.back().object ? open.back().lastKey : open.back().name;
            open.push_back({std::move(name), event == json::parse_event_t::object_start, {}, {}});
            break;
        }
        case json::parse_event_t::key:
            if (!open.empty()) {
                OpenValue& object = open.back();
                // Keys are compared per object, so the same key in two different objects is
                // allowed.
                object.lastKey = parsed.get<std::string>();
                if (!object.keys.insert(object.lastKey).second)
                    invalid(source, "the key \"" + object.lastKey + "\" appears twice" +
                                        (object.name.empty() ? std::string() : " in \"" + object.name + "\"") +
                                        "; keep one of them");
            }
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            if (!open.empty())
                open.pop_back();
            break;
        case json::parse_event_t::value: break;
        }
        return true;
    };
    json j;
    try {
        j = json::parse(text.begin(), text.end(), check);
    } catch (const json::parse_error& e) {
        invalid(source, "not a Kestrava project file (not valid JSON: error at byte " + std::to_string(e.byte) + ")");
    } catch (const json::out_of_range&) {  // a bare number beyond the double range, 1e400
        invalid(source, "not a Kestrava project file (it holds a number too large to read)");
    }
    // A text that is not an object, or whose format differs, is refused before any field is read.
    if (!j.is_object() || !j.contains("format") || j["format"] != kProjectFormat)
        invalid(source, "not a Kestrava project file (it has no \"format\": \"" + std::string(kProjectFormat) + "\")");
    // On this non-const json a missing version is added as null and refused below as not a whole
    // number.
    const json& version = j["version"];
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        invalid(source, "the project format version must be a whole number from 1, not " + version.dump());
    // A version above kProjectFormatVersion is refused, so a newer file is never half-read.
    if (version.get<std::int64_t>() > kProjectFormatVersion)
        invalid(source, "saved by a newer version of Kestrava (project format " + version.dump() +
                            "); this version reads format " + std::to_string(kProjectFormatVersion) + " and older");

    Project project;
    // Without "units" the project keeps its default system.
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
        // Keyed by readable name, so a box given under both its readable and its control name is
        // caught.
        std::map<std::string_view, std::string> given;  // readable name -> the key that gave it
        for (const auto& [key, entry] : inputs->items()) {
            // Readable names, and the window's control names that version 1 wrote.
            const SiteInput* input = findSiteInput(key);
            if (!input)
                invalid(source, "unknown input \"" + key + "\"");
            if (auto [at, added] = given.emplace(input->name, key); !added)
                invalid(source, "input \"" + key + "\" is given twice (also as \"" + at->second + "\")");
            // A file name input must be a text, bare or under "value"; a number is refused, unlike
            // in other inputs.
            if (input->unit == UnitKind::FileName) {
                const json& value = entry.is_object() && entry.contains("value") ? entry["value"] : entry;
                if (!value.is_string())
                    invalid(source, "input \"" + key + "\" must be a text, not " + value.dump());
            }
            // Stored under the control name, whichever name the file used.
            project.inputs.set(input->control, readInput(entry, key, project.unitChoice(), source));
        }
    }
    if (auto options = j.find("options"); options != j.end())
        readOptions(*options, project, source);
    if (auto batch = j.find("batchFile"); batch != j.end()) {  // version 1
        if (!batch->is_string())
            invalid(source, "\"batchFile\" must be a text, not " + batch->dump());
        project.inputs.set("txtrunfile", batch->get<std::string>());
    }
    if (auto uncertainty = j.find("uncertainty"); uncertainty != j.end())
        project.uncertainty = readUncertainty(*uncertainty, source);
    if (auto site = j.find("site"); site != j.end())
        project.site = readSite(*site, source);
    if (auto zones = j.find(kSourceZonesName); zones != j.end())
        project.inputs.sourceZones = readSourceZonesSection(*zones, source);
    // Every top-level key this file does not read itself, source_mass included, is kept for
    // writing back.
    for (const auto& [name, section] : j.items())
        if (!isOwnSection(name))
            project.otherSections[name] = section;
    readSourceMassSection(project, source);
    return project;
}

void saveProject(const Project& project, const fs::path& file)
{
    // The text is built first, so a project that cannot be written as text (strict dumping throws
    // on invalid UTF-8) fails before any file is touched.
    const std::string text = projectToJson(project);
    // Written whole beside the file and renamed over it, as every output; a read-only file is
    // refused by ReplacementFile, naming it.
    ReplacementFile replacement(fileBehindLinks(file));
    const fs::path& target = replacement.target();
    {
        std::ofstream out(replacement.writablePath(), std::ios::binary | std::ios::trunc);
        if (!out)
            throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot write " + target.string() +
                                                            " (its folder does not take a new file)");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // Checked again after close, which flushes, so a write that failed partway is reported
        // instead of committed.
        if (!out)
            throw RunError(ErrorNumber::PathFileAccess, standardDescription(75) + ": cannot write " + target.string());
    }
    // commit is reached only after the whole text has been written and closed without error.
    replacement.commit();
}

Project loadProject(const fs::path& file)
{
    // The file is read up to kMaxProjectFileBytes, and its path names it in every message.
    return projectFromJson(readInputFile(file, kMaxProjectFileBytes, "the project file"), file.string());
}

void checkNumberTexts(const Project& project, const std::string& source)
{
    // Every box but the batch file must read as a number with a period mark; a box the table
    // allows blank may also be empty or all spaces, and a box the table does not know is never
    // allowed blank.
    for (const auto& [box, text] : project.inputs.text) {
        const SiteInput* input = findSiteInput(box);
        const bool optionalBlank = input && mayBeBlank(*input) && text.find_first_not_of(' ') == std::string::npos;
        if (box != "txtrunfile" && !optionalBlank && !parseNumber(text, '.'))
            invalid(source, "input \"" + std::string(readableName(box)) + "\" takes a number, not \"" + text +
                                "\" (the file writes numbers with a period as the decimal mark and no unit)");
    }
}

// With mark ',', "2,8" becomes "2.8" here, and withWindowMark turns it back.
MainWindowInputs withPeriodMark(const MainWindowInputs& inputs, char mark) { return changeMarks(inputs, mark, '.'); }

MainWindowInputs withWindowMark(const MainWindowInputs& inputs, char mark) { return changeMarks(inputs, '.', mark); }

// Three words first, second, third become "first", "second" or "third"; two give "first" or
// "second"; none give an empty text.
std::string optionChoices(const SiteOption& option)
{
    std::string words;
    for (std::size_t k = 0; k < option.values.size(); ++k) {
        if (k > 0)
            words += k + 1 == option.values.size() ? " or " : ", ";
        words.append(1, '"').append(option.values[k].word).append(1, '"');
    }
    return words;
}

// Gives the word projectToJson writes for an option, or nothing to leave it out; an unknown name
// also gives nothing.
std::optional<std::string_view> optionWord(const Project& project, std::string_view option)
{
    const MainWindowInputs& in = project.inputs;
    if (option == "model")
        return in.chkDomenico ? "coc-only" : "two-zone";
    if (option == "coc_only_result") {
        if (!project.cocOnlyRunMode)
            return std::nullopt;
        return *project.cocOnlyRunMode == kRunCocOnlyConcentration ? "point" : "area";
    }
    if (option == "simulation")
        return in.opttrans ? "transient" : "steady";
    if (option == "ethanol_decay")
        return in.ethFirstOrder ? "first" : "zero";
    if (option == "coc_decay")
        return in.cocFirstOrder ? "first" : "zero";
    if (option == "decaying_source")
        return in.ChkDecaySr ? "yes" : "no";
    if (option == "dataset")
        return in.optrunsingle ? "single" : "multiple";
    // Written only when not Domenico's: a file of Domenico's runs reads as before in every build.
    if (option == "solution" && project.solution != Solution::Domenico)
        return toString(project.solution);
    return std::nullopt;
}

void setOption(Project& project, std::string_view name, std::string_view word)
{
    // The name and word are checked against the table first, so each branch below sees a valid
    // word.
    const SiteOption* option = findSiteOption(name);
    if (!option)
        throw std::invalid_argument("unknown option '" + std::string(name) + "'");
    if (!findOptionValue(*option, word))
        throw std::invalid_argument(std::string(name) + " takes " + optionWords(*option) + ", not '" +
                                    std::string(word) + "'");
    MainWindowInputs& in = project.inputs;
    if (name == "model") {
        in.chkDomenico = word == "coc-only";
    } else if (name == "coc_only_result") {
        project.cocOnlyRunMode = word == "point" ? kRunCocOnlyConcentration : kRunCocOnlyArea;
    } else if (name == "simulation") {
        // Both flags are set so that steady and transient stay opposite.
        in.opttrans = word == "transient";
        in.optsteady = !in.opttrans;
    } else if (name == "ethanol_decay") {
        in.ethFirstOrder = word == "first";
    } else if (name == "coc_decay") {
        in.cocFirstOrder = word == "first";
    } else if (name == "decaying_source") {
        in.ChkDecaySr = word == "yes";
    } else if (name == "dataset") {
        in.optrunsingle = word == "single";
    } else if (name == "solution") {
        project.solution = parseSolution(word).value_or(Solution::Domenico);
    }
}

// Applies one name and value: a text box, the source zones, a table option or one of the window's
// control names; anything else is refused.
void applyOverride(Project& project, std::string_view name, std::string_view value)
{
    MainWindowInputs& in = project.inputs;
    // Flags take only "1" or "0".
    auto flag = [&] {
        if (value == "1")
            return true;
        if (value == "0")
            return false;
        throw std::invalid_argument(std::string(name) + " takes 0 or 1, not '" + std::string(value) + "'");
    };
    if (MainWindowInputs::isTextBox(name)) {
        in.set(name, std::string(value));
        // A source mass is given to make the source decay at the rate it derives.
        if (readableName(name) == "source_mass" && value.find_first_not_of(' ') != std::string_view::npos)
            in.ChkDecaySr = true;
    } else if (name == kSourceZonesName) {
        // Zones are parsed and checked with a period mark and replace the current ones only when
        // no problem is found.
        SourceZoneTexts zones = parseSourceZones(value);
        if (const auto problem = sourceZonesProblem(zones, '.'))
            throw std::invalid_argument(*problem);
        in.sourceZones = std::move(zones);
    } else if (findSiteOption(name) && name != "solution") {
        setOption(project, name, value);
    } else if (name == "optrunsingle") {
        in.optrunsingle = flag();
    } else if (name == "optrunfile") {
        // optrunfile is the inverse of optrunsingle: "1" selects multiple datasets.
        in.optrunsingle = !flag();
    } else if (name == "optsteady") {
        in.optsteady = flag();
        // Turning one simulation flag on clears the other; turning it off leaves the other as it
        // was.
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
        throw std::invalid_argument("unknown input or option '" + std::string(name) + "'");
    }
}

}  // namespace kestrava
