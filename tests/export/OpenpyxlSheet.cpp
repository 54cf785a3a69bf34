/*
 * Reads a workbook through an external Python script and compares cell maps in gtest.
 * readWithOpenpyxl builds a shell command with quoted arguments, and runCommand captures the
 * script's standard output, throwing when it cannot start or exits nonzero. The JSON output then
 * fills each field of an OpenpyxlSheet. expectSameCells adds test failures for differing cells,
 * and fileBytes and folderEntries give a file's raw content and a folder's sorted names.
 */
#include "OpenpyxlSheet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace kestrava::testing {

namespace {

// Each embedded single quote becomes '\'' (close, escaped quote, reopen), so it's becomes
// 'it'\''s' and the shell passes it as one argument.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string runCommand(const std::string& command)
{
    // pclose as the deleter closes the pipe if reading throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.append(buffer, got);
    // The pipe is released before pclose so the deleter does not close it a second time.
    const int status = pclose(pipe.release());
    if (status != 0)
        throw std::runtime_error("'" + command + "' failed with status " + std::to_string(status));
    return output;
}

}  // namespace

OpenpyxlSheet readWithOpenpyxl(const std::filesystem::path& workbook, const std::string& sheet)
{
    const std::string script = std::string(KESTRAVA_SOURCE_DIR) + "/tests/export/dump_sheet.py";
    const nlohmann::json dump = nlohmann::json::parse(
        runCommand(std::string(KESTRAVA_PYTHON) + " " + quoted(script) + " " + quoted(workbook.string()) + " " +
                   quoted(sheet)));
    OpenpyxlSheet result;
    for (const auto& name : dump.at("sheets"))
        result.sheetNames.push_back(name.get<std::string>());
    for (const auto& cell : dump.at("cells")) {
        // Each entry is [row, column, value]; a string becomes text, and any other value is read
        // as a number.
        const auto& value = cell.at(2);
        result.cells[{cell.at(0).get<int>(), cell.at(1).get<int>()}] =
            value.is_string() ? FieldValue::ofText(value.get<std::string>()) : FieldValue::ofNumber(value.get<double>());
    }
    for (const auto& cell : dump.at("filled"))
        result.filled.emplace_back(cell.at(0).get<int>(), cell.at(1).get<int>(), cell.at(2).get<std::string>());
    for (const auto& chart : dump.at("charts")) {
        OpenpyxlChart c;
        c.type = chart.at("type").get<std::string>();
        // A null base leaves logBaseY at 0, which marks a linear axis.
        if (!chart.at("logBaseY").is_null())
            c.logBaseY = chart.at("logBaseY").get<double>();
        for (const auto& s : chart.at("series"))
            c.series.emplace_back(s.at(0).is_null() ? "" : s.at(0).get<std::string>(),
                                  s.at(1).is_null() ? "" : s.at(1).get<std::string>());
        result.charts.push_back(std::move(c));
    }
    for (const auto& row : dump.at("rowHeights"))
        result.rowHeights[row.at(0).get<int>()] = row.at(1).get<double>();
    for (const auto& column : dump.at("columnWidths"))
        result.columnWidths[column.at(0).get<int>()] = column.at(1).get<double>();
    for (const auto& series : dump.at("chartCaches"))
        result.chartCaches.emplace_back(series.at(0).get<std::vector<double>>(), series.at(1).get<std::vector<double>>());
    return result;
}

void expectSameCells(const SheetCells& expected, const SheetCells& actual, const std::string& reader)
{
    int reported = 0;
    // Every difference is counted, but only the first ten print messages, which keeps a wholly
    // wrong 91 x 91 grid from flooding the log.
    auto report = [&](const std::pair<int, int>& at, const std::string& what) {
        if (++reported <= 10)
            ADD_FAILURE() << reader << ": cell (" << at.first << ", " << at.second << ") " << what;
    };
    for (const auto& [at, value] : expected) {
        const auto found = actual.find(at);
        if (found == actual.end()) {
            report(at, "missing");
            continue;
        }
        const FieldValue& got = found->second;
        if (got.kind != value.kind) {
            report(at, "has another kind of value");
        } else if (value.kind == FieldValue::Kind::Text && got.text != value.text) {
            report(at, "reads '" + got.text + "', expected '" + value.text + "'");
        } else if (value.kind == FieldValue::Kind::Number) {
            // The tolerance is relative to the larger magnitude: for 0.1 a difference up to 1e-16
            // passes. When both values are 0, the scale is 0 and only an exact match passes.
            const double scale = std::max(std::abs(value.number), std::abs(got.number));
            if (std::abs(got.number - value.number) > kReadBackTolerance * scale) {
                std::ostringstream what;
                what.precision(17);
                what << "reads " << got.number << ", expected " << value.number;
                report(at, what.str());
            }
        }
    }
    // This second pass catches cells present only in actual, which the first loop cannot see.
    for (const auto& [at, value] : actual)
        if (!expected.contains(at))
            report(at, "written although nothing belongs there");
    EXPECT_EQ(reported, 0) << reader << ": cells that differ";
}

std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kestrava::testing
