// The table of inputs: names as the site's documentation lists them, one entry per control,
// defaults inside their ranges, and which boxes a run reads with which options.
#include "core/MainWindowInputs.h"
#include "core/SiteInputs.h"
#include "core/TextToNumber.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>

namespace kestrava::testing {
namespace {

// The readable names of the controls, as the program's documentation pairs them (written out
// here by hand, not read from the table).
const std::map<std::string, std::string> kNamesOfControls = {
    {"txtK", "hydraulic_conductivity"},
    {"txtgrad", "hydraulic_gradient"},
    {"txtn", "porosity"},
    {"txtvel", "velocity"},
    {"txtalfax", "alpha_x"},
    {"txtalfay", "alpha_y"},
    {"txtalfaz", "alpha_z"},
    {"txtZs", "source_thickness"},
    {"txtYs", "source_width"},
    {"txtLd", "domain_length"},
    {"txtcolsp", "grid_dx"},
    {"txtrowsp", "grid_dy"},
    {"txtx", "x"},
    {"txty", "y"},
    {"txtz", "z"},
    {"txtEthConc", "ethanol_source_concentration"},
    {"txtEthTh", "ethanol_threshold_concentration"},
    {"txtEthlamda", "ethanol_decay_rate"},
    {"txtEthGamma", "ethanol_zero_order_rate"},
    {"txtEthRF", "ethanol_retardation"},
    {"txtCOCConc", "coc_source_concentration"},
    {"txtCOCMCL", "coc_target_concentration"},
    {"txtDecaySrCOC", "source_decay_rate"},
    {"txtSourceMass", "source_mass"},
    {"txtCOCLamda", "coc_decay_rate"},
    {"txtCOCGamma", "coc_zero_order_rate"},
    {"txtCOCRF", "coc_retardation"},
    {"txttime", "time"},
    {"txtrunfile", "batch_file"},
};

// Builds a control-to-name map from the table and compares it whole with the hand-written list, so
// an entry added, dropped or renamed on either side fails. Then, for each control, lookup by
// control and lookup by readable name must land on the same entry.
TEST(SiteInputs, EveryControlHasItsReadableName)
{
    std::map<std::string, std::string> table;
    for (const SiteInput& input : siteInputs())
        table.emplace(std::string(input.control), std::string(input.name));
    EXPECT_EQ(table, kNamesOfControls);
    for (const auto& [control, name] : kNamesOfControls) {
        // ASSERT stops at the first control that cannot be found, so the pointer comparison below
        // never passes by comparing two null pointers.
        ASSERT_NE(findSiteInput(control), nullptr) << control;
        // Compares pointers, not contents: both lookups must return the one entry in the table.
        EXPECT_EQ(findSiteInput(control), findSiteInput(name)) << control;
        EXPECT_EQ(readableName(control), name);
    }
    EXPECT_EQ(findSiteInput("Velocity"), nullptr);  // a caption is no name
    // For a control that is not in the table, readableName returns its argument unchanged rather
    // than an empty string.
    EXPECT_EQ(readableName("txtnothing"), "txtnothing");
}

// The window's boxes and the table must hold the same controls with the same default text. The
// equal counts, together with every box finding its entry, leave no table entry without a box, as
// long as no two boxes share a control.
TEST(SiteInputs, TheWindowsBoxesAreTheTablesInputs)
{
    const auto& boxes = MainWindowInputs::textBoxes();
    ASSERT_EQ(boxes.size(), siteInputs().size());
    for (const auto& [control, defaultText] : boxes) {
        const SiteInput* input = findSiteInputByControl(control);
        ASSERT_NE(input, nullptr) << control;
        EXPECT_EQ(defaultText, input->defaultText);
    }
    // Pins one default to its literal text; defaults() is indexed by control, not by readable
    // name.
    EXPECT_EQ(MainWindowInputs::defaults()["txtvel"], "91.25");
}

// Every entry needs a caption and help text, and no two entries may share a caption. Numeric
// defaults must then parse and fall inside the entry's own range.
TEST(SiteInputs, DefaultsLieInTheirRangesAndEveryEntryIsComplete)
{
    std::set<std::string_view> captions;
    for (const SiteInput& input : siteInputs()) {
        SCOPED_TRACE(std::string(input.name));
        EXPECT_FALSE(input.caption.empty());
        EXPECT_FALSE(input.help.empty());
        // insert reports false in .second when the caption is already in the set, which marks a
        // second entry using it.
        EXPECT_TRUE(captions.insert(input.caption).second) << "caption shared";
        // File-name inputs hold no number, so parsing and the range check are skipped for them.
        if (input.unit == UnitKind::FileName)
            continue;
        // source_mass is the only numeric entry allowed a blank default. It is checked for being
        // empty instead of being parsed.
        if (input.name == "source_mass") {  // blank: not given, the rate box gives the rate
            EXPECT_EQ(input.defaultText, "");
            continue;
        }
        // The '.' passed here is the decimal mark, so every default must be written with a point,
        // e.g. "91.25".
        const auto value = parseNumber(input.defaultText, '.');
        // Stops before the dereference below if the text did not parse.
        ASSERT_TRUE(value) << input.defaultText;
        EXPECT_TRUE(input.range.contains(*value)) << *value << " outside " << input.range.text();
    }
}

// Which inputs must not go negative is worked out from the unit kind or the name prefix, so a new
// rate, concentration, alpha_, source_ or grid_ input is covered without editing this test.
TEST(SiteInputs, RangesRefuseNegativeRatesConcentrationsSizesAndDispersivities)
{
    for (const SiteInput& input : siteInputs()) {
        SCOPED_TRACE(std::string(input.name));
        const bool mustNotBeNegative =
            input.unit == UnitKind::FirstOrderRate || input.unit == UnitKind::ZeroOrderRate ||
            input.unit == UnitKind::Concentration || input.name.starts_with("alpha_") || input.name.starts_with("source_") ||
            input.name.starts_with("grid_") || input.name == "domain_length" || input.name == "time";
        if (mustNotBeNegative) {
            EXPECT_FALSE(input.range.contains(-1));
            // The tiny negative value checks that the lower bound sits exactly at zero, not merely
            // somewhere above -1.
            EXPECT_FALSE(input.range.contains(-1e-30));
            // Zero stays where the published model answers it (a division by zero it reports
            // itself); the longitudinal dispersivity divides the velocity and the source mass the
            // mass flux: both must be above 0.
            EXPECT_EQ(input.range.contains(0), input.name != "alpha_x" && input.name != "source_mass");
        }
        // Every range, unbounded ones included, must refuse NaN.
        EXPECT_FALSE(input.range.contains(std::numeric_limits<double>::quiet_NaN()));
    }
    // x belongs to none of the groups above, so its range must reach below zero.
    EXPECT_TRUE(findSiteInput("x")->range.contains(-50));  // upstream of the source
}

struct RangeText {
    InputRange range;
    const char* text;
};

TEST(SiteInputs, RangesSayWhatTheyAccept)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Fields are {lower, lower included, upper, upper included}: {0, true, inf, true} reads "0 or
    // more" and {0, false, inf, true} reads "above 0". An infinite bound is left out of the text,
    // and a default-constructed range reads "any number".
    const RangeText cases[] = {
        {{0, true, inf, true}, "0 or more"},
        {{0, false, inf, true}, "above 0"},
        {{0, false, 1, true}, "greater than 0 and at most 1"},
        {{1, true, inf, true}, "1 or more"},
        {{}, "any number"},
        {{-inf, true, 0.5, false}, "less than 0.5"},
    };
    for (const RangeText& c : cases)
        EXPECT_EQ(c.range.text(), c.text);
    // Porosity is open at 0 and closed at 1, so a value just above 1, such as 1.0000001, is
    // refused.
    const InputRange porosity = findSiteInput("porosity")->range;
    EXPECT_FALSE(porosity.contains(0));
    EXPECT_TRUE(porosity.contains(1));
    EXPECT_FALSE(porosity.contains(1.0000001));
}

struct ReadCase {
    const char* name;
    ReadOptions options;
    // Compared only against the inputs in the dependent set below; every other input is ignored.
    std::set<std::string_view> read;  // of the inputs that depend on the options
};

TEST(SiteInputs, TheOptionsDecideWhichBoxesAreRead)
{
    // The inputs whose reading changes with the options. All other inputs stay out of the
    // comparison, so their reading is covered only by the spot checks at the end.
    const std::set<std::string_view> dependent = {"ethanol_decay_rate", "ethanol_zero_order_rate", "coc_decay_rate",
                                                  "coc_zero_order_rate", "source_decay_rate", "source_mass", "time", "x", "y",
                                                  "z", "batch_file"};
    // With default options only the two first-order rates are read, and turning either decay to
    // zero order swaps in its zero-order rate. In batch mode only the file box is read from this
    // set.
    const ReadCase cases[] = {
        {"defaults", {}, {"ethanol_decay_rate", "coc_decay_rate"}},
        {"zero orders", {.ethanolFirstOrder = false, .cocFirstOrder = false},
         {"ethanol_zero_order_rate", "coc_zero_order_rate"}},
        // A decaying source in a steady state still runs 100 years: the time box is not read.
        {"decaying source, steady", {.decayingSource = true}, {"ethanol_decay_rate", "coc_decay_rate", "source_decay_rate"}},
        // A source mass given replaces the rate box; without a decaying source neither is read.
        {"decaying source from a mass", {.decayingSource = true, .sourceMass = true},
         {"ethanol_decay_rate", "coc_decay_rate", "source_mass"}},
        {"a mass, constant source", {.sourceMass = true}, {"ethanol_decay_rate", "coc_decay_rate"}},
        {"transient", {.transient = true}, {"ethanol_decay_rate", "coc_decay_rate", "time"}},
        {"coc-only area", {.cocOnly = true}, {"ethanol_decay_rate", "coc_decay_rate"}},
        {"coc-only point", {.cocOnly = true, .pointConcentration = true},
         {"ethanol_decay_rate", "coc_decay_rate", "x", "y", "z"}},
        {"batch", {.multipleDatasets = true}, {"batch_file"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string_view> read;
        // readByRun decides for each entry from the options alone.
        for (const SiteInput& input : siteInputs())
            if (dependent.contains(input.name) && readByRun(input, c.options))
                read.insert(input.name);
        EXPECT_EQ(read, c.read);
    }
    const ReadOptions cocOnly{.cocOnly = true};
    // readByRun and usedByRun differ: in coc-only mode the ethanol source concentration is still
    // read, but its value does not enter the run.
    EXPECT_TRUE(readByRun(*findSiteInput("txtEthConc"), cocOnly));  // converted, as the window's run does
    EXPECT_FALSE(usedByRun(*findSiteInput("txtEthConc"), cocOnly));
    EXPECT_TRUE(usedByRun(*findSiteInput("txtCOCConc"), cocOnly));
    EXPECT_FALSE(readByRun(*findSiteInput("velocity"), {.multipleDatasets = true}));
    // domain_length has no batch column below, so in batch mode its box is still read, while
    // velocity's box is not.
    EXPECT_TRUE(readByRun(*findSiteInput("domain_length"), {.multipleDatasets = true}));
}

// batchColumnName is 1-based, and field 1 is the dataset label. One column stands for both rates
// of each substance, so its name lists both.
TEST(SiteInputs, BatchColumnsFollowTheShippedFile)
{
    // data/input.csv's headings: label, K, n, i, ax, ay, az, Zs, Ys, ethanol C0, threshold, ethanol
    // rate, R ethanol, COC C0, target, COC rate, R COC, dx, dy, source decay, time.
    const char* expected[] = {"dataset label",
                              "hydraulic_conductivity",
                              "porosity",
                              "hydraulic_gradient",
                              "alpha_x",
                              "alpha_y",
                              "alpha_z",
                              "source_thickness",
                              "source_width",
                              "ethanol_source_concentration",
                              "ethanol_threshold_concentration",
                              "ethanol_decay_rate or ethanol_zero_order_rate",
                              "ethanol_retardation",
                              "coc_source_concentration",
                              "coc_target_concentration",
                              "coc_decay_rate or coc_zero_order_rate",
                              "coc_retardation",
                              "grid_dx",
                              "grid_dy",
                              "source_decay_rate",
                              "time"};
    // The bound 21 and the length of expected must change together, because expected is indexed at
    // field - 1.
    for (int field = 1; field <= 21; ++field)
        EXPECT_EQ(batchColumnName(field), expected[field - 1]) << field;
}

TEST(SiteInputs, OptionsHaveTheirWords)
{
    const std::map<std::string, std::string> expected = {
        {"model", "two-zone | coc-only"},          {"coc_only_result", "area | point"},
        {"simulation", "steady | transient"},      {"ethanol_decay", "first | zero"},
        {"coc_decay", "first | zero"},             {"decaying_source", "yes | no"},
        {"solution", "domenico | exact | both"},   {"dataset", "single | multiple"},
    };
    std::map<std::string, std::string> table;
    for (const SiteOption& option : siteOptions()) {
        // optionWords joins an option's values with " | ", in the order compared below.
        table.emplace(std::string(option.name), optionWords(option));
        // Each option's default word must be one of its own values.
        EXPECT_NE(findOptionValue(option, option.defaultWord), nullptr) << option.name;
        EXPECT_FALSE(option.help.empty());
    }
    EXPECT_EQ(table, expected);
    // Words match exactly: "coc only" with a space does not find "coc-only".
    EXPECT_EQ(findOptionValue(*findSiteOption("model"), "coc only"), nullptr);
}

}  // namespace
}  // namespace kestrava::testing
