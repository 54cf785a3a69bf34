// The output windows' label texts formatted from a run's record in each face's units. The
// expected texts are worked out by hand from the numbers: the default runs (Le 198 ft, plume
// 697 ft, 174400 sq ft, Cl 95.978 mg/L, Cv 4498.43 mg/L; COC only 504 ft, 101600 sq ft), 1 ft =
// 0.3048 m, 1 sq ft = 0.09290304 m², 1 ha = 10000 m², 1 acre = 43560 sq ft, 1 mg/L = 1000 µg/L,
// and the spreadsheet-style rounding of the number formats (ties away from zero, 7 digits in the
// single-precision general format).
#include "run/ResultLabels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrava {
namespace {

using Texts = std::map<std::string, std::string>;  // "frmoutnum.lblle" -> text

Texts textsOf(const std::vector<LabelText>& labels)
{
    Texts texts;
    for (const LabelText& l : labels)
        EXPECT_TRUE(texts.emplace(l.window + "." + l.control, l.text).second) << "twice: " << l.control;
    return texts;
}

RunRecord defaultTwoZone()
{
    RunRecord r;
    r.model = PlumeModel::TwoZone;
    r.plume = true;
    r.results.ethanol_zone_length = 198;
    r.results.plume_length = 697;
    r.results.plume_area = 174400;
    r.results.concentration_at_le = 95.97841460358718;
    r.results.virtual_source_concentration = 4498.429027333371;
    r.figure = FigureSpacing{8.13, 6.67f};
    return r;
}

RunRecord defaultCocOnly()
{
    RunRecord r;
    r.model = PlumeModel::CocOnly;
    r.plume = true;
    r.results.plume_length = 504;
    r.results.plume_area = 101600;
    r.results.concentration_at_le = 100;
    r.results.virtual_source_concentration = 100;
    r.figure = FigureSpacing{6, 7};
    return r;
}

struct RecordCase {
    const char* name;
    RunRecord record;
    UnitChoice units;
    char mark;
    Texts expected;
};

class RecordLabels : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordLabels, AreTheWindowsTextsInTheFacesUnits)
{
    const RecordCase& c = GetParam();
    EXPECT_EQ(textsOf(ResultLabels(c.record, c.units, c.mark)), c.expected);
}

const UnitChoice kUs{UnitSystem::US};
const UnitChoice kSi{UnitSystem::SI};
const UnitChoice kUsMicrograms{UnitSystem::US, ConcentrationUnit::UgPerL};
const UnitChoice kSiMicrograms{UnitSystem::SI, ConcentrationUnit::UgPerL};

RunRecord stopped()
{
    RunRecord r = defaultTwoZone();
    r.plume = false;  // ended before its area: nothing to show, whatever the record got to
    r.figure.reset();
    r.stop.kind = StopKind::EndOfDomain;
    return r;
}

RunRecord batch()
{
    RunRecord r = defaultTwoZone();
    r.figure.reset();  // a batch writes no figure: the last dataset's plume alone
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordLabels,
    ::testing::Values(
        RecordCase{"TwoZoneUs", defaultTwoZone(), kUs, '.',
                   {{"frmoutnum.lblarea", "174400 (or, 1.74E+05) sft = 4.00 acre"},
                    {"frmoutarea.lblarea", "174400 (or, 1.74E+05) sft = 4.00 acre"},
                    {"frmoutnum.lblle", "198.00 ft"},
                    {"frmoutnum.lbllc", "697.00 ft"},
                    {"frmoutnum.lblcl", "9.60E+01 mg/L"},
                    {"frmoutnum.lblcv", "4.50E+03 mg/L"},
                    {"frmoutarea.lblgrx", "8.13 ft"},
                    {"frmoutarea.lblgry", "6.67 ft"}}},
        // 174400 × 0.09290304 = 16202.29 m²; 198 × 0.3048 = 60.3504 m; 697 ft = 212.4456 m;
        // 8.13 ft = 2.478 m; 6.67 ft = 2.033 m. Concentrations stay in mg/L.
        RecordCase{"TwoZoneSi", defaultTwoZone(), kSi, '.',
                   {{"frmoutnum.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha"},
                    {"frmoutarea.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha"},
                    {"frmoutnum.lblle", "60.35 m"},
                    {"frmoutnum.lbllc", "212.45 m"},
                    {"frmoutnum.lblcl", "9.60E+01 mg/L"},
                    {"frmoutnum.lblcv", "4.50E+03 mg/L"},
                    {"frmoutarea.lblgrx", "2.48 m"},
                    {"frmoutarea.lblgry", "2.03 m"}}},
        // 95978.4 µg/L and 4498429 µg/L.
        RecordCase{"TwoZoneMicrograms", defaultTwoZone(), kUsMicrograms, '.',
                   {{"frmoutnum.lblarea", "174400 (or, 1.74E+05) sft = 4.00 acre"},
                    {"frmoutarea.lblarea", "174400 (or, 1.74E+05) sft = 4.00 acre"},
                    {"frmoutnum.lblle", "198.00 ft"},
                    {"frmoutnum.lbllc", "697.00 ft"},
                    {"frmoutnum.lblcl", "9.60E+04 µg/L"},
                    {"frmoutnum.lblcv", "4.50E+06 µg/L"},
                    {"frmoutarea.lblgrx", "8.13 ft"},
                    {"frmoutarea.lblgry", "6.67 ft"}}},
        RecordCase{"TwoZoneSiMicrogramsDecimalComma", defaultTwoZone(), kSiMicrograms, ',',
                   {{"frmoutnum.lblarea", "16202 (or, 1,62E+04) m² = 1,62 ha"},
                    {"frmoutarea.lblarea", "16202 (or, 1,62E+04) m² = 1,62 ha"},
                    {"frmoutnum.lblle", "60,35 m"},
                    {"frmoutnum.lbllc", "212,45 m"},
                    {"frmoutnum.lblcl", "9,60E+04 µg/L"},
                    {"frmoutnum.lblcv", "4,50E+06 µg/L"},
                    {"frmoutarea.lblgrx", "2,48 m"},
                    {"frmoutarea.lblgry", "2,03 m"}}},
        // No ethanol zone: Le is 0, the real source stands for Cl and Cv; lengths in whole feet.
        RecordCase{"CocOnlyUs", defaultCocOnly(), kUs, '.',
                   {{"frmoutnum.lblarea", "101600 (or, 1.02E+05) sft = 2.33 acre"},
                    {"frmoutarea.lblarea", "101600 (or, 1.02E+05) sft = 2.33 acre"},
                    {"frmoutnum.lblle", "0 ft"},
                    {"frmoutnum.lbllc", "504 ft"},
                    {"frmoutnum.lblcl", "1.00E+02 mg/L"},
                    {"frmoutnum.lblcv", "1.00E+02 mg/L"},
                    {"frmoutarea.lblgrx", "6 ft"},
                    {"frmoutarea.lblgry", "7 ft"}}},
        // 101600 × 0.09290304 = 9438.95 m²; 504 ft = 153.6192 m, 6 ft = 1.8288 m, 7 ft = 2.1336 m:
        // whole feet give the metres with the digits they have.
        RecordCase{"CocOnlySiMicrograms", defaultCocOnly(), kSiMicrograms, '.',
                   {{"frmoutnum.lblarea", "9439 (or, 9.44E+03) m² = 0.94 ha"},
                    {"frmoutarea.lblarea", "9439 (or, 9.44E+03) m² = 0.94 ha"},
                    {"frmoutnum.lblle", "0 m"},
                    {"frmoutnum.lbllc", "153.6192 m"},
                    {"frmoutnum.lblcl", "1.00E+05 µg/L"},
                    {"frmoutnum.lblcv", "1.00E+05 µg/L"},
                    {"frmoutarea.lblgrx", "1.8288 m"},
                    {"frmoutarea.lblgry", "2.1336 m"}}},
        RecordCase{"StoppedRunShowsNothing", stopped(), kUs, '.', {}},
        RecordCase{"BatchShowsItsLastDatasetWithoutFigure", batch(), kSi, '.',
                   {{"frmoutnum.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha"},
                    {"frmoutarea.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha"},
                    {"frmoutnum.lblle", "60.35 m"},
                    {"frmoutnum.lbllc", "212.45 m"},
                    {"frmoutnum.lblcl", "9.60E+01 mg/L"},
                    {"frmoutnum.lblcv", "4.50E+03 mg/L"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact counterpart of the default two-zone run, numbers chosen by hand: Le 201 ft, Cl 97.5
// mg/L, Cv 4400 mg/L, 682 ft, 170000 sq ft. Differences: +1.52 % (201/198), -2.15 % (682/697),
// +1.59 % (97.5/95.978), -2.19 % (4400/4498.43), -2.52 % (170000/174400).
SolutionRecord withExact(Solution solution, ExactRun::Kind kind = ExactRun::Kind::TwoZone)
{
    SolutionRecord r{.run = kind == ExactRun::Kind::TwoZone ? defaultTwoZone() : defaultCocOnly(),
                     .solution = solution,
                     .exact = ExactRun{}};
    ExactRun& e = *r.exact;
    e.kind = kind;
    e.computed = true;
    if (kind == ExactRun::Kind::TwoZone) {
        e.results.Le = 201;
        e.results.Cl = 97.5;
        e.results.Cv = 4400;
        e.results.PlumeLen = 682;
        e.results.PlumeArea = 170000;
    } else {
        e.results.PlumeLen = 512;
        e.results.PlumeArea = 101600;
    }
    return r;
}

struct SolutionCase {
    const char* name;
    SolutionRecord record;
    UnitChoice units;
    Texts changed;  // the labels that differ from Domenico's alone (and the solution's names)
};

class SolutionLabels : public ::testing::TestWithParam<SolutionCase> {};

TEST_P(SolutionLabels, NameTheSolutionAndPutTheExactResults)
{
    const SolutionCase& c = GetParam();
    Texts expected = textsOf(ResultLabels(c.record.run, c.units, '.'));
    for (const auto& [key, text] : c.changed)
        expected[key] = text;
    EXPECT_EQ(textsOf(ResultLabels(c.record, c.units, '.')), expected);
}

const std::string kDomenicoNamed = "Solution: Domenico (as published)";
const std::string kFigureIsDomenicos =
    "Solution: the figure and grid spacings are Domenico's (as published); the area is given for Domenico | exact";

SolutionRecord domenicoAlone()
{
    return {.run = defaultTwoZone(), .solution = Solution::Domenico, .exact = std::nullopt};
}

SolutionRecord notComputed()
{
    SolutionRecord r = withExact(Solution::Both);
    r.exact->computed = false;
    r.exact->note = "The exact solution exists for first-order decay only.";
    return r;
}

SolutionRecord exactPoint()
{
    SolutionRecord r = withExact(Solution::Exact, ExactRun::Kind::Point);
    r.run = RunRecord{};
    r.run.model = PlumeModel::CocOnly;
    r.run.cocOnlyResult = CocOnlyResult::Point;
    return r;
}

SolutionRecord notApplied()
{
    SolutionRecord r = withExact(Solution::Both);
    r.solution.reset();  // the run did not complete: the choice names nothing
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SolutionLabels,
    ::testing::Values(
        SolutionCase{"Domenico", domenicoAlone(), kUs,
                     {{"frmoutnum.lblsolution", kDomenicoNamed}, {"frmoutarea.lblsolution", kDomenicoNamed}}},
        SolutionCase{"BothUs", withExact(Solution::Both), kUs,
                     {{"frmoutnum.lblarea", "174400 (or, 1.74E+05) sft = 4.00 acre | exact 170000 (or, 1.70E+05) sft "
                                            "= 3.90 acre (-2.52 %)"},
                      {"frmoutarea.lblarea", "174400 (or, 1.74E+05) sft = 4.00 acre | exact 170000 (or, 1.70E+05) sft "
                                             "= 3.90 acre (-2.52 %)"},
                      {"frmoutnum.lblle", "198.00 ft | exact 201.00 ft (+1.52 %)"},
                      {"frmoutnum.lbllc", "697.00 ft | exact 682.00 ft (-2.15 %)"},
                      {"frmoutnum.lblcl", "9.60E+01 mg/L | exact 9.75E+01 mg/L (+1.59 %)"},
                      {"frmoutnum.lblcv", "4.50E+03 mg/L | exact 4.40E+03 mg/L (-2.19 %)"},
                      {"frmoutnum.lblsolution", "Solution: Domenico (as published) and exact, side by side"},
                      {"frmoutarea.lblsolution", kFigureIsDomenicos}}},
        // 201 ft = 61.2648 m, 682 ft = 207.8736 m, 170000 sq ft = 15793.5 m²; the differences
        // are those of the numbers, whatever the units.
        SolutionCase{"BothSiMicrograms", withExact(Solution::Both), kSiMicrograms,
                     {{"frmoutnum.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha | exact 15794 (or, 1.58E+04) m² = "
                                            "1.58 ha (-2.52 %)"},
                      {"frmoutarea.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha | exact 15794 (or, 1.58E+04) m² = "
                                             "1.58 ha (-2.52 %)"},
                      {"frmoutnum.lblle", "60.35 m | exact 61.26 m (+1.52 %)"},
                      {"frmoutnum.lbllc", "212.45 m | exact 207.87 m (-2.15 %)"},
                      {"frmoutnum.lblcl", "9.60E+04 µg/L | exact 9.75E+04 µg/L (+1.59 %)"},
                      {"frmoutnum.lblcv", "4.50E+06 µg/L | exact 4.40E+06 µg/L (-2.19 %)"},
                      {"frmoutnum.lblsolution", "Solution: Domenico (as published) and exact, side by side"},
                      {"frmoutarea.lblsolution", kFigureIsDomenicos}}},
        // The exact values alone in the numeric window; the plume window, whose figure is
        // Domenico's, gives both areas.
        SolutionCase{"ExactSi", withExact(Solution::Exact), kSi,
                     {{"frmoutnum.lblarea", "15794 (or, 1.58E+04) m² = 1.58 ha"},
                      {"frmoutarea.lblarea", "16202 (or, 1.62E+04) m² = 1.62 ha | exact 15794 (or, 1.58E+04) m² = "
                                             "1.58 ha (-2.52 %)"},
                      {"frmoutnum.lblle", "61.26 m"},
                      {"frmoutnum.lbllc", "207.87 m"},
                      {"frmoutnum.lblcl", "9.75E+01 mg/L"},
                      {"frmoutnum.lblcv", "4.40E+03 mg/L"},
                      {"frmoutnum.lblsolution", "Solution: exact (numerically integrated)"},
                      {"frmoutarea.lblsolution", kFigureIsDomenicos}}},
        // COC only: the length in whole feet (512/504: +1.59 %), the same area (+0.00 %); Le,
        // Cl and Cv stay Domenico's.
        SolutionCase{"BothCocOnly", withExact(Solution::Both, ExactRun::Kind::Area), kUs,
                     {{"frmoutnum.lblarea", "101600 (or, 1.02E+05) sft = 2.33 acre | exact 101600 (or, 1.02E+05) sft "
                                            "= 2.33 acre (+0.00 %)"},
                      {"frmoutarea.lblarea", "101600 (or, 1.02E+05) sft = 2.33 acre | exact 101600 (or, 1.02E+05) sft "
                                             "= 2.33 acre (+0.00 %)"},
                      {"frmoutnum.lbllc", "504 ft | exact 512 ft (+1.59 %)"},
                      {"frmoutnum.lblsolution", "Solution: Domenico (as published) and exact, side by side"},
                      {"frmoutarea.lblsolution", kFigureIsDomenicos}}},
        SolutionCase{"ExactNotComputed", notComputed(), kUs,
                     {{"frmoutnum.lblsolution", "Solution: Domenico (as published); the exact solution was not "
                                                "computed: The exact solution exists for first-order decay only."},
                      {"frmoutarea.lblsolution", "Solution: Domenico (as published); the exact solution was not "
                                                 "computed: The exact solution exists for first-order decay only."}}},
        // A point's exact concentration goes into a message; no label changes.
        SolutionCase{"ExactPoint", exactPoint(), kUs, {}},
        SolutionCase{"RunNotCompleted", notApplied(), kUs, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultLabels, AreaTexts)
{
    EXPECT_EQ(AreaLabelText(0, kUs, '.'), "0 (or, 0.00E+00) sft = 0.00 acre");
    EXPECT_EQ(AreaLabelText(174500.0f, kUs, '.'), "174500 (or, 1.75E+05) sft = 4.01 acre");  // a tie rounds away from 0
    // Seven digits in the single-precision general format; in SI the square metres from the
    // area itself: 96012344 × 0.09290304 = 8919838.6 m².
    EXPECT_EQ(AreaLabelText(96012344.0f, kUs, '.'), "9.601234E+07 (or, 9.60E+07) sft = 2204.14 acre");
    EXPECT_EQ(AreaLabelText(96012344.0f, kSi, '.'), "8919839 (or, 8.92E+06) m² = 891.98 ha");
}

// The batch table's lengths: each dataset's Le and plume length as the numeric window shows them.
TEST(ResultLabels, DatasetLengthsInEachSystem)
{
    const Results r = defaultTwoZone().results;
    const auto us = PlumeLabels(r, PlumeModel::TwoZone, kUs, '.');
    const auto si = PlumeLabels(r, PlumeModel::TwoZone, kSi, '.');
    EXPECT_EQ(LabelOf(us, "frmoutnum", "lblle"), "198.00 ft");
    EXPECT_EQ(LabelOf(si, "frmoutnum", "lbllc"), "212.45 m");
    EXPECT_EQ(LabelOf(si, "frmoutnum", "lblnothing"), "");
}

}  // namespace
}  // namespace kestrava
