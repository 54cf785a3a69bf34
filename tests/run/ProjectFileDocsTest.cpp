// docs/project-file.md lists the inputs and options of the table of inputs (core/SiteInputs.h):
// a change of either that the other does not follow fails here. On failure the expected rows are
// printed, ready to paste into the document.
#include "core/SiteInputs.h"
#include "run/Units.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kestrava::testing {
namespace {

// Wraps text in backticks, the Markdown code span the document's tables use; nothing inside is
// escaped, so a text that itself holds a backtick would not match a row written by hand.
std::string code(std::string_view text)
{
    std::string quoted(1, '`');
    return quoted.append(text).append(1, '`');
}

// Looks up the name of the input's quantity in the given system; an empty name becomes an en dash,
// so a unitless input shows a dash in both unit columns.
std::string unitCell(const SiteInput& input, UnitSystem system)
{
    const std::string_view unit = unitName(quantityOf(input.unit), system);
    return unit.empty() ? "–" : std::string(unit);
}

// "| a | b | c |"
std::string row(const std::vector<std::string>& cells)
{
    // Each cell gets a space before it and " |" after it, so {"a", "b"} gives "| a | b |", the
    // form the document's rows must have character for character.
    std::ostringstream out;
    out << '|';
    for (const std::string& cell : cells)
        out << ' ' << cell << " |";
    return out.str();
}

std::vector<std::string> expectedInputRows()
{
    std::vector<std::string> rows;
    for (const SiteInput& input : siteInputs()) {
        // A file-name input has no numeric range, so its accepted column reads "a file name"
        // instead of the range's text.
        const std::string accepted = input.unit == UnitKind::FileName ? "a file name" : input.range.text();
        // An empty default is written as "(empty)" so the cell is never an empty code span.
        const std::string defaultText = input.defaultText.empty() ? "(empty)" : code(input.defaultText);
        rows.push_back(row({code(input.name), code(input.control), std::string(input.caption),
                            std::string(unitKindName(input.unit)), unitCell(input, UnitSystem::US),
                            unitCell(input, UnitSystem::SI), accepted, defaultText, std::string(input.help)}));
    }
    return rows;
}

std::vector<std::string> expectedOptionRows()
{
    std::vector<std::string> rows;
    for (const SiteOption& option : siteOptions()) {
        std::ostringstream values, controls;
        // Values and their controls are listed in the same order, each joined with ", " after the
        // first; two values give "`a`, `b`".
        for (std::size_t k = 0; k < option.values.size(); ++k) {
            values << (k ? ", " : "") << code(option.values[k].word);
            controls << (k ? ", " : "") << code(option.values[k].control);
        }
        rows.push_back(row({code(option.name), values.str(), code(option.defaultWord), controls.str(),
                            std::string(option.help)}));
    }
    return rows;
}

// The table rows ("| `...") of the section that starts with `heading`, up to the next heading.
std::vector<std::string> documentedRows(const std::string& heading)
{
    // A missing document reads as no rows, so the test fails with the expected rows printed
    // instead of stopping.
    std::ifstream in(KESTRAVA_SOURCE_DIR "/docs/project-file.md");
    std::vector<std::string> rows;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // Any heading, of any level, ends the section being read; only a heading equal to
        // `heading` starts one, so a subheading inside a section stops the collection.
        if (line.starts_with("#")) {
            inside = line == heading;
            continue;
        }
        // Only rows whose first cell is a code span count, which skips each table's header and
        // separator rows.
        if (inside && line.starts_with("| `"))
            rows.push_back(line);
    }
    return rows;
}

// One row per line, in the order given, so the failure message can be pasted straight into the
// document.
std::string joined(const std::vector<std::string>& rows)
{
    std::ostringstream out;
    for (const std::string& row : rows)
        out << row << '\n';
    return out.str();
}

TEST(ProjectFileDocument, ListsEveryInputOfTheTable)
{
    const std::vector<std::string> expected = expectedInputRows();
    // Whole vectors are compared, so a missing, extra or reordered row fails as much as a changed
    // cell.
    EXPECT_EQ(documentedRows("### Inputs"), expected) << "expected rows:\n" << joined(expected);
}

TEST(ProjectFileDocument, ListsEveryOptionOfTheTable)
{
    const std::vector<std::string> expected = expectedOptionRows();
    EXPECT_EQ(documentedRows("### Options"), expected) << "expected rows:\n" << joined(expected);
}

}  // namespace
}  // namespace kestrava::testing
