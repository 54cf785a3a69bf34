/*
 * Reads observation wells from a CSV file or from the project's "wells" section into Well records
 * in the model's units, and writes them back into the section in the project's units. Both readers
 * reduce each well to one optional text per column and hand it to wellOf, which checks blanks and
 * numbers and converts lengths and concentrations. Every problem throws a RunError of
 * InvalidFileFormat naming the file, line or entry, and column. A well carries a detected
 * concentration, a detection limit for a non-detect, or both. rewriteWellsInProjectUnits reads the
 * section in the units it was written in and rewrites it in the project's current units.
 */
#include "run/Wells.h"

#include "batch/SequentialFields.h"
#include "core/InputFile.h"
#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextEncoding.h"
#include "core/TextToNumber.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

namespace kestrava {

namespace {

using nlohmann::json;

// The enumerators index kColumns and the per-column arrays. DetectionLimit is last, so the header
// check over c < DetectionLimit demands every column but that one.
enum Column { Name, X, Y, Z, Time, Concentration, DetectionLimit, ColumnCount };
constexpr std::array<std::string_view, ColumnCount> kColumns = {"well", "x", "y", "z", "time", "concentration",
                                                                "detection_limit"};

[[noreturn]] void refuse(const std::string& where, const std::string& why)
{
    throw RunError(ErrorNumber::InvalidFileFormat, where + ": " + why);
}

std::string lower(std::string_view text)
{
    std::string s(text);
    // Header names are compared lowercased, so "Well" and "X" match; project keys are compared as
    // written.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// One well's texts by column, as a row of the file or an entry of the project gives them.
struct WellTexts {
    std::array<std::optional<std::string>, ColumnCount> field;  // nothing: blank or absent
};

// The value of a number column: finite, and (`positive`) above 0. `where` names the row.
double numberIn(const std::string& text, Column column, const std::string& where, bool positive)
{
    // Files and project sections always use '.' as the decimal mark, whatever the window's mark.
    // Infinities and NaN are refused along with texts that are no number.
    const std::optional<double> v = parseNumber(text, '.');
    const std::string at = where + ", column " + std::string(kColumns[column]);
    if (!v || !std::isfinite(*v))
        refuse(at, "'" + escapeInvalidUtf8(text) + "' is no number");
    if (positive && !(*v > 0))
        refuse(at, "'" + text + "' must be above 0" +
                       (column == Time ? " (years since the source appeared)" : std::string()));
    return *v;
}

Well wellOf(const WellTexts& row, UnitChoice units, const std::string& where, int line)
{
    Well w;
    w.line = line;
    // Name, x, y and z must be non-blank; a blank one throws, naming the column.
    auto required = [&](Column c) -> const std::string& {
        if (!row.field[c])
            refuse(where + ", column " + std::string(kColumns[c]), "blank: every well needs its " +
                                                                        std::string(kColumns[c]));
        return *row.field[c];
    };
    w.name = required(Name);
    // The label for later messages is built from a Well holding only the name, because the
    // coordinates are not read yet.
    const std::string label = where + " (" + wellLabel(Well{w.name, 0, 0, 0, {}, {}, {}, 0}) + ")";
    w.x = toModel(numberIn(required(X), X, label, false), Quantity::Length, units);
    w.y = toModel(numberIn(required(Y), Y, label, false), Quantity::Length, units);
    w.z = toModel(numberIn(required(Z), Z, label, false), Quantity::Length, units);
    if (row.field[Time])
        w.time = numberIn(*row.field[Time], Time, label, true);
    if (row.field[DetectionLimit])
        w.detectionLimit =
            toModel(numberIn(*row.field[DetectionLimit], DetectionLimit, label, true), Quantity::Concentration, units);
    if (row.field[Concentration]) {
        std::string text = *row.field[Concentration];
        // "<DL" marks a non-detect. Its limit replaces any detection_limit value read just above.
        // "<0.5" in µg/L becomes 0.5 / 1000 = 0.0005 mg/L.
        if (text.starts_with('<')) {
            const double limit = numberIn(text.substr(1), Concentration, label, true);
            w.detectionLimit = toModel(limit, Quantity::Concentration, units);
        } else {
            const double c = numberIn(text, Concentration, label, false);
            // A detected value of 0 or below is refused with a hint about the two ways of writing
            // a non-detect.
            if (!(c > 0))
                refuse(label + ", column concentration",
                       "'" + text + "': a detected concentration is above 0 (a non-detect is written <DL, or left "
                                    "blank with a detection_limit)");
            w.concentration = toModel(c, Quantity::Concentration, units);
        }
    }
    // A blank concentration is accepted only when a detection_limit gives the non-detect its
    // limit.
    if (!w.concentration && !w.detectionLimit)
        refuse(label + ", column concentration",
               "blank without a detection_limit: a non-detect needs its limit (write <DL or fill detection_limit)");
    return w;
}

std::optional<std::string> nonBlank(std::string text)
{
    // Only spaces and tabs count as blank; any other character keeps the text for numberIn to
    // judge.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return std::nullopt;
    return text;
}

}  // namespace

std::vector<Well> parseWellsCsv(std::string_view text, UnitChoice units, const std::string& source)
{
    const std::string utf8 = textToUtf8(text);
    SequentialFieldReader reader(utf8);
    // Each column's field index in the header, or -1 when the header lacks it.
    std::array<int, ColumnCount> position;
    position.fill(-1);
    int columns = 0;
    try {
        for (;;) {
            const SequentialField f = reader.next();
            const std::string name = lower(f.text);
            const auto it = std::find(kColumns.begin(), kColumns.end(), name);
            if (it == kColumns.end())
                refuse(source + ", line 1", "unknown column '" + escapeInvalidUtf8(f.text) +
                                                "' (the columns are well, x, y, z, time, concentration and, "
                                                "optionally, detection_limit)");
            int& at = position[static_cast<std::size_t>(it - kColumns.begin())];
            if (at >= 0)
                refuse(source + ", line 1", "the column '" + name + "' is named twice");
            at = columns++;
            if (f.endsLine)
                break;
        }
    } catch (const RunError& e) {
        // Reaching the end of input while reading the header means the file is empty; any other
        // RunError of the reader passes through.
        if (e.number() != static_cast<int>(ErrorNumber::InputPastEndOfFile))
            throw;
        refuse(source, "the file is empty: it needs a header line (well,x,y,z,time,concentration)");
    }
    for (int c = 0; c < DetectionLimit; ++c)
        if (position[static_cast<std::size_t>(c)] < 0)
            refuse(source + ", line 1", "the header has no column '" + std::string(kColumns[static_cast<std::size_t>(c)]) +
                                            "'");

    std::vector<Well> wells;
    for (;;) {
        std::vector<SequentialField> fields;
        try {
            do
                fields.push_back(reader.next());
            while (!fields.back().endsLine);
        } catch (const RunError& e) {
            // The end of input with no field collected simply ends the rows. The end of input in
            // the middle of a row, or another error, is thrown on.
            if (e.number() != static_cast<int>(ErrorNumber::InputPastEndOfFile) || !fields.empty())
                throw;
            break;  // past the last line
        }
        const int line = fields.front().line;
        // A row holding one empty field is an empty line and is skipped.
        if (fields.size() == 1 && fields.front().kind == SequentialField::Kind::Empty)
            continue;  // an empty line
        const std::string where = source + ", line " + std::to_string(line);
        // Every row must have exactly as many fields as the header, so each field lines up with
        // its column.
        if (static_cast<int>(fields.size()) != columns)
            refuse(where, std::to_string(fields.size()) + " fields, but the header names " + std::to_string(columns));
        WellTexts row;
        for (std::size_t c = 0; c < ColumnCount; ++c)
            if (position[c] >= 0)
                row.field[c] = nonBlank(fields[static_cast<std::size_t>(position[c])].text);
        wells.push_back(wellOf(row, units, where, line));
    }
    if (wells.empty())
        refuse(source, "the file names no well (a header line alone)");
    return wells;
}

std::vector<Well> readWellsFile(const std::filesystem::path& file, UnitChoice units)
{
    // The file's size is capped by kMaxWellsFileBytes; `source` names the file in every message.
    return parseWellsCsv(readInputFile(file, kMaxWellsFileBytes, "the wells file"), units,
                         "The wells file " + escapeInvalidUtf8(file.string()));
}

std::vector<Well> projectWells(const Project& project, const std::string& source)
{
    std::vector<Well> wells;
    const json* section = project.findSection(kWellsSection);
    // A project without the section has no wells; this is not an error.
    if (!section)
        return wells;
    const std::string name = "The project " + escapeInvalidUtf8(source) + ", section \"wells\"";
    if (!section->is_array())
        refuse(name, "must be a list of wells, not " + section->dump());
    int index = 0;
    for (const json& entry : *section) {
        ++index;
        const std::string where = name + ", well " + std::to_string(index);
        if (!entry.is_object())
            refuse(where, "must be an object, not " + entry.dump());
        WellTexts texts;
        for (const auto& [key, value] : entry.items()) {
            const auto it = std::find(kColumns.begin(), kColumns.end(), key);
            if (it == kColumns.end())
                refuse(where, "unknown key \"" + key + "\"");
            const auto c = static_cast<std::size_t>(it - kColumns.begin());
            // A null value counts as absent.
            if (value.is_null())
                continue;
            if (c == Name) {
                if (!value.is_string())
                    refuse(where, "\"well\" must be a text, not " + value.dump());
                texts.field[c] = value.get<std::string>();
            } else {
                if (!value.is_number())
                    refuse(where, "\"" + key + "\" must be a number, not " + value.dump());
                // Numbers become shortest '.' texts so they pass through the same checks and
                // conversions as CSV fields. A concentration here must be a number, so a
                // non-detect uses detection_limit, never "<DL".
                texts.field[c] = formatShortest(value.get<double>(), '.');
            }
        }
        // Entries have no line, so 0 is passed.
        wells.push_back(wellOf(texts, project.unitChoice(), where, 0));
    }
    return wells;
}

void setProjectWells(Project& project, std::span<const Well> wells)
{
    const UnitChoice units = project.unitChoice();
    json list = json::array();
    for (const Well& w : wells) {
        // Values are written in the project's units. Absent optional fields are left out, and time
        // is written as it is in years.
        json entry = {{"well", w.name},
                      {"x", fromModel(w.x, Quantity::Length, units)},
                      {"y", fromModel(w.y, Quantity::Length, units)},
                      {"z", fromModel(w.z, Quantity::Length, units)}};
        if (w.time)
            entry["time"] = *w.time;
        if (w.concentration)
            entry["concentration"] = fromModel(*w.concentration, Quantity::Concentration, units);
        if (w.detectionLimit)
            entry["detection_limit"] = fromModel(*w.detectionLimit, Quantity::Concentration, units);
        list.push_back(std::move(entry));
    }
    // The whole section is replaced by the new list.
    project.section(kWellsSection) = std::move(list);
}

void rewriteWellsInProjectUnits(Project& project, UnitChoice sectionUnits)
{
    if (sectionUnits == project.unitChoice() || !project.findSection(kWellsSection))
        return;
    // The copy claims the units the section was written in, so projectWells reads the values as
    // written before setProjectWells writes them in the project's units.
    Project asWritten = project;
    asWritten.units = sectionUnits.system;
    asWritten.concentration = sectionUnits.concentration;
    try {
        // setProjectWells runs only once every well has been read, so a RunError leaves the
        // section exactly as it was written.
        setProjectWells(project, projectWells(asWritten, "the project"));
    } catch (const RunError&) {
        // left for the calibration to report
    }
}

}  // namespace kestrava
