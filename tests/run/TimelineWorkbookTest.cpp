// PlumeOverTime.xlsx as a spreadsheet program opens it: its three charts are parts of the package
// that the sheet's drawing references, each a scatter chart of one column against the times,
// carrying the values of its cells (a program that draws without recalculating, as LibreOffice
// opening the file, draws those). Read with libzip and pugixml, apart from the writer.
#include "run/PlumeOverTime.h"

#include "export/Workbook.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrava {
namespace {

// The parts of an xlsx package by name.
std::map<std::string, std::string> packageParts(const std::filesystem::path& file)
{
    int error = 0;
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(file.c_str(), ZIP_RDONLY, &error), zip_close);
    if (!archive)
        throw std::runtime_error("cannot open " + file.string());
    std::map<std::string, std::string> parts;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat);
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(archive.get(), i, 0), zip_fclose);
        std::string data(stat.size, '\0');
        zip_fread(entry.get(), data.data(), stat.size);
        parts[stat.name] = std::move(data);
    }
    return parts;
}

pugi::xml_document parse(const std::string& text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str())) << text.substr(0, 200);
    return doc;
}

// The targets of a relationships part, by type suffix ("drawing", "chart").
std::vector<std::string> targets(const std::string& rels, const std::string& type)
{
    std::vector<std::string> found;
    const pugi::xml_document doc = parse(rels);
    for (const pugi::xml_node r : doc.child("Relationships").children("Relationship"))
        if (std::string(r.attribute("Type").value()).ends_with("/" + type))
            found.emplace_back(r.attribute("Target").value());
    return found;
}

struct ChartSeries {
    std::string xRange, yRange;
    std::vector<double> xCache, yCache;
};

std::vector<double> cachedNumbers(const pugi::xml_node& values)
{
    std::vector<double> numbers;
    const pugi::xml_node cache = values.child("c:numRef").child("c:numCache");
    numbers.resize(cache.child("c:ptCount").attribute("val").as_uint());
    for (const pugi::xml_node pt : cache.children("c:pt"))
        numbers.at(pt.attribute("idx").as_uint()) = pt.child("c:v").text().as_double();
    return numbers;
}

ChartSeries scatterSeries(const std::string& chartXml)
{
    const pugi::xml_document doc = parse(chartXml);
    const pugi::xml_node ser = doc.child("c:chartSpace").child("c:chart").child("c:plotArea").child("c:scatterChart").child("c:ser");
    EXPECT_TRUE(ser) << "no scatter series";
    return {ser.child("c:xVal").child("c:numRef").child_value("c:f"),
            ser.child("c:yVal").child("c:numRef").child_value("c:f"), cachedNumbers(ser.child("c:xVal")),
            cachedNumbers(ser.child("c:yVal"))};
}

TEST(TimelineWorkbook, ChartsArePartsOfTheSheetsDrawingAndCarryTheCellsValues)
{
    Project site;
    applyOverride(site, "chkDomenico", "1");
    const TimelineResults results = RunPlumeTimeline(site, {{1, 2, 5, 10}, {}});
    testing::TempFolder folder;
    const auto file = folder.path() / "PlumeOverTime.xlsx";
    WriteTimelineWorkbook(file, results);

    const auto parts = packageParts(file);
    const std::string& types = parts.at("[Content_Types].xml");
    for (const char* chart : {"/xl/charts/chart1.xml", "/xl/charts/chart2.xml", "/xl/charts/chart3.xml"})
        EXPECT_NE(types.find(std::string("PartName=\"") + chart +
                             "\" ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\""),
                  std::string::npos)
            << chart;

    // sheet -> drawing -> charts, each relationship resolved to a part that exists.
    EXPECT_NE(parts.at("xl/worksheets/sheet1.xml").find("<drawing r:id="), std::string::npos);
    const auto drawings = targets(parts.at("xl/worksheets/_rels/sheet1.xml.rels"), "drawing");
    ASSERT_EQ(drawings, std::vector<std::string>{"../drawings/drawing1.xml"});
    ASSERT_TRUE(parts.contains("xl/drawings/drawing1.xml"));
    const auto charts = targets(parts.at("xl/drawings/_rels/drawing1.xml.rels"), "chart");
    ASSERT_EQ(charts.size(), 3u);

    // Length, area and mass discharge (columns D, E, G) against the times (column A), rows 2..5.
    const std::vector<double> times{1, 2, 5, 10};
    const std::pair<const char*, double TimelineStep::*> columns[] = {
        {"D", &TimelineStep::plumeLength}, {"E", &TimelineStep::plumeArea}, {"G", &TimelineStep::massDischarge}};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(charts[k]);
        const std::string part = "xl/" + charts[k].substr(3);  // "../charts/chart1.xml"
        ASSERT_TRUE(parts.contains(part));
        const ChartSeries s = scatterSeries(parts.at(part));
        EXPECT_EQ(s.xRange, "sheet1!$A$2:$A$5");
        EXPECT_EQ(s.yRange, std::string("sheet1!$") + columns[k].first + "$2:$" + columns[k].first + "$5");
        EXPECT_EQ(s.xCache, times);
        ASSERT_EQ(s.yCache.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(s.yCache[i], results.steps[i].*columns[k].second) << "row " << i + 2;
    }
}

}  // namespace
}  // namespace kestrava
