// Units at the edges. Reference values from the definitions 1 ft = 0.3048 m (exact) and
// 1 yr = 365.25 d, computed independently in Python (3650 * 0.3048 / 365.25 = 3.0459137577002053).
#include "run/Units.h"

#include "core/TextToNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace kestrava::testing {
namespace {

// One row of the table-driven conversion test. The name becomes the test's suffix, so each name
// must be unique and usable as an identifier. `us` is the value in the model's units and `si` is
// what the SI system must show for it.
struct Conversion {
    const char* name;
    Quantity quantity;
    double us;
    double si;
};

class UnitsConversion : public ::testing::TestWithParam<Conversion> {};

// The conversion to SI and back is checked within a few ULPs, since products with 0.3048 are
// rarely exact. The US check uses exact equality because fromModel must hand the model's own value
// back unchanged.
TEST_P(UnitsConversion, BothWays)
{
    const Conversion& c = GetParam();
    EXPECT_DOUBLE_EQ(fromModel(c.us, c.quantity, UnitSystem::SI), c.si);
    EXPECT_DOUBLE_EQ(toModel(c.si, c.quantity, UnitSystem::SI), c.us);
    EXPECT_EQ(fromModel(c.us, c.quantity, UnitSystem::US), c.us);
}

// Each row's SI value is derived from the exact factors. For example, 15 ft × 0.3048 = 4.572 m,
// and 174400 ft² × 0.3048² = 16202.290176 m². A Speed goes from ft/yr to m/d, so 91.25 × 0.3048 /
// 365.25 = 0.07614784394250514. Concentration, first-order rate and time keep their value in SI.
INSTANTIATE_TEST_SUITE_P(Quantities, UnitsConversion,
                         ::testing::Values(Conversion{"length", Quantity::Length, 15, 4.572},
                                           Conversion{"domain", Quantity::Length, 1e6, 304800},
                                           Conversion{"conductivity", Quantity::Speed, 3650, 3.0459137577002053},
                                           Conversion{"velocity", Quantity::Speed, 91.25, 0.07614784394250514},
                                           Conversion{"area", Quantity::Area, 174400, 16202.290176},
                                           Conversion{"concentration", Quantity::Concentration, 0.005, 0.005},
                                           Conversion{"rate", Quantity::FirstOrderRate, 2.26, 2.26},
                                           Conversion{"time", Quantity::Time, 10, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The US text of every box except txtrunfile must come back character for character after a trip
// through SI. convertText therefore has to write no more digits than it needs to reproduce the
// value.
TEST(Units, TypedTextsSurviveARoundTripBetweenSystems)
{
    for (const auto& [box, text] : MainWindowInputs::textBoxes()) {
        if (box == "txtrunfile")
            continue;
        const Quantity q = boxQuantity(box);
        // The final argument is the decimal mark used both to read and to write the text.
        const std::string si = convertText(text, q, UnitSystem::US, UnitSystem::SI, '.');
        EXPECT_EQ(convertText(si, q, UnitSystem::SI, UnitSystem::US, '.'), text) << box << " via " << si;
    }
}

// µg/L: concentrations and zero-order rates × 1000 (1 mg = 1000 µg), whatever the system; the
// other quantities as the system has them.
TEST(Units, MicrogramsPerLitre)
{
    // A UnitChoice pairs a unit system with a concentration unit. Here µg/L is combined with each
    // system to show that the two choices act independently.
    const UnitChoice ug{UnitSystem::US, ConcentrationUnit::UgPerL};
    const UnitChoice siUg{UnitSystem::SI, ConcentrationUnit::UgPerL};
    // Exact equality holds here, so the factor of 1000 must reproduce 5.0 and 0.005 exactly for
    // these inputs.
    EXPECT_EQ(fromModel(0.005, Quantity::Concentration, ug), 5.0);
    EXPECT_EQ(toModel(5.0, Quantity::Concentration, siUg), 0.005);
    EXPECT_EQ(fromModel(0.5, Quantity::ZeroOrderRate, ug), 500.0);
    EXPECT_EQ(fromModel(2.26, Quantity::FirstOrderRate, ug), 2.26);
    EXPECT_EQ(fromModel(15, Quantity::Length, ug), 15.0);
    EXPECT_DOUBLE_EQ(fromModel(15, Quantity::Length, siUg), 4.572);
    EXPECT_EQ(unitName(Quantity::Concentration, ug), "µg/L");
    EXPECT_EQ(unitName(Quantity::ZeroOrderRate, siUg), "µg/L/yr");
    EXPECT_EQ(unitName(Quantity::Concentration, UnitSystem::SI), "mg/L");
    // Parsing accepts the ASCII "ug" and the "µg" spelling and ignores case ("MG/L"). An unknown
    // unit gives nullopt rather than a default.
    EXPECT_EQ(parseConcentrationUnit("ug/L"), ConcentrationUnit::UgPerL);
    EXPECT_EQ(parseConcentrationUnit("µg/L"), ConcentrationUnit::UgPerL);
    EXPECT_EQ(parseConcentrationUnit("MG/L"), ConcentrationUnit::MgPerL);
    EXPECT_EQ(parseConcentrationUnit("ppb"), std::nullopt);
    // Converted text carries no trailing zeros or exponent, so 4000 mg/L is written as "4000000".
    EXPECT_EQ(convertText("0.005", Quantity::Concentration, UnitSystem::US, ug, '.'), "5");
    EXPECT_EQ(convertText("4000", Quantity::Concentration, UnitSystem::SI, siUg, '.'), "4000000");
    // relabel swaps only the unit inside the caption's parentheses and leaves the rest of the
    // caption as written.
    EXPECT_EQ(relabel("MCL or, Target Ground Water Conc. (mg/L)", Quantity::Concentration, ug),
              "MCL or, Target Ground Water Conc. (µg/L)");
    EXPECT_EQ(relabel("Zero Order (mg/L/yr)", Quantity::ZeroOrderRate, siUg), "Zero Order (µg/L/yr)");
}

// Every default comes back to the same number through each other choice of units ("3.0" as "3":
// the window keeps the typed text itself), and typical targets as typed.
TEST(Units, TypedTextsSurviveARoundTripThroughEveryChoice)
{
    // The comparison is by value through stod, not by text, so a default such as "3.0" may
    // legitimately come back as "3".
    for (const UnitChoice other : {UnitChoice{UnitSystem::US, ConcentrationUnit::UgPerL},
                                   UnitChoice{UnitSystem::SI, ConcentrationUnit::UgPerL}}) {
        for (const auto& [box, text] : MainWindowInputs::textBoxes()) {
            if (text.empty())  // the batch file's and the source mass's boxes start blank
                continue;
            const Quantity q = boxQuantity(box);
            const std::string shown = convertText(text, q, UnitSystem::US, other, '.');
            EXPECT_EQ(std::stod(convertText(shown, q, other, UnitSystem::US, '.')), std::stod(text))
                << box << " via " << shown;
        }
    }
    // Typical targets in µg/L, there and back.
    for (const char* text : {"5", "0.1", "700", "1.3", "0.05", "2.5e-3"}) {
        // A typed exponent form does not survive as text: "2.5e-3" comes back in plain form as
        // "0.0025", which is why the expected value is switched for that one entry.
        const std::string mg = convertText(text, Quantity::Concentration, UnitChoice{UnitSystem::US, ConcentrationUnit::UgPerL},
                                           UnitSystem::US, '.');
        EXPECT_EQ(convertText(mg, Quantity::Concentration, UnitSystem::US,
                              UnitChoice{UnitSystem::US, ConcentrationUnit::UgPerL}, '.'),
                  std::string(text) == "2.5e-3" ? "0.0025" : text)
            << text << " via " << mg;
    }
    // inputsInModelUnits converts every box by its own quantity. txtCOCMCL and txtCOCGamma are
    // scaled by 1/1000 (5 to 0.005, 500 to 0.5), while the length in txtalfax passes through
    // unchanged under US.
    MainWindowInputs ug = MainWindowInputs::defaults();
    ug.set("txtCOCMCL", "5");
    ug.set("txtCOCGamma", "500");
    const MainWindowInputs model = inputsInModelUnits(ug, UnitChoice{UnitSystem::US, ConcentrationUnit::UgPerL}, '.');
    EXPECT_EQ(model["txtCOCMCL"], "0.005");
    EXPECT_EQ(model["txtCOCGamma"], "0.5");
    EXPECT_EQ(model["txtalfax"], "15");
}

// A value the window writes into a box (the calculated velocity, single precision) is written
// with the digits it has: a run reads back exactly that value, in either system and with either
// decimal mark, with no more digits than a single-precision value has.
TEST(Units, BoxTextsReadBackAsTheValueWritten)
{
    // This covers 5 values × 2 systems × 2 decimal marks, which is 20 cases. Each value's text
    // must read back through toSingle as the identical float.
    for (const float value : {175.2f, 73.0f, 0.1f, 12345.678f, 3.3333333f})
        for (const UnitChoice units : {UnitChoice{UnitSystem::US}, UnitChoice{UnitSystem::SI}})
            for (const char mark : {'.', ','}) {
                const std::string text = boxText(value, Quantity::Speed, units, mark);
                MainWindowInputs in = MainWindowInputs::defaults();
                in.set("txtvel", text);
                EXPECT_EQ(toSingle(inputsInModelUnits(in, units, mark)["txtvel"], mark), value) << text;
                // Nine significant digits tell any two single-precision values apart.
                const std::string mantissa = text.substr(0, text.find_first_of("eE"));
                // Digits are counted from the first nonzero digit of the mantissa, so leading
                // zeros and the exponent do not count. For example, "0.100000001" starts at the
                // '1' and has 9 digits.
                const auto first = mantissa.begin() + static_cast<long>(mantissa.find_first_of("123456789"));
                const auto digits = std::count_if(first, mantissa.end(), [](unsigned char c) { return std::isdigit(c); });
                EXPECT_LE(digits, 9) << text;
            }
    // The shortest text that reads back is preferred. 175.2f is written "175.2" rather than its
    // longer exact decimal, and 73.0f is written "73".
    EXPECT_EQ(boxText(175.2f, Quantity::Speed, UnitSystem::US, '.'), "175.2");
    EXPECT_EQ(boxText(73.0f, Quantity::Speed, UnitSystem::US, '.'), "73");
}

TEST(Units, TextsThatAreNotNumbersAreLeftForTheRunToReport)
{
    // Text that is not a number, including empty text, is returned as it came so that the run can
    // report it later.
    EXPECT_EQ(convertText("abc", Quantity::Length, UnitSystem::US, UnitSystem::SI, '.'), "abc");
    EXPECT_EQ(convertText("", Quantity::Length, UnitSystem::US, UnitSystem::SI, '.'), "");
    // With ',' as the mark, "4,572" is read as 4.572 m, and the result is 15 ft, which has no
    // decimal mark to write.
    EXPECT_EQ(convertText("4,572", Quantity::Length, UnitSystem::SI, UnitSystem::US, ','), "15");
}

TEST(Units, SiInputsReachTheModelInFeetAndYears)
{
    MainWindowInputs si = MainWindowInputs::defaults();
    // 0.0761478439425 m/d × 365.25 / 0.3048 is within rounding of 91.25. The expected "91.25"
    // therefore depends on the written digits being rounded, not printed in full.
    si.set("txtvel", "0.0761478439425");
    si.set("txtalfax", "4.572");
    si.set("txtLd", "304800");
    const MainWindowInputs model = inputsInModelUnits(si, UnitSystem::SI, '.');
    EXPECT_EQ(model["txtvel"], "91.25");
    EXPECT_EQ(model["txtalfax"], "15");
    // 304800 m / 0.3048 gives exactly 1000000 ft.
    EXPECT_EQ(model["txtLd"], "1000000");
    EXPECT_EQ(model["txtCOCMCL"], "0.005");  // concentrations are the same in both systems
    EXPECT_EQ(model["txtgrad"], "0.005");
}

TEST(Units, CaptionsNameTheSystemsUnit)
{
    // For a Speed the caption's unit changes from ft/yr to m/d. Quantity::None and the US system
    // both leave the caption as it is.
    EXPECT_EQ(relabel("Hydraulic Conductivity (ft/yr)", Quantity::Speed, UnitSystem::SI),
              "Hydraulic Conductivity (m/d)");
    EXPECT_EQ(relabel("Grid Spacing: Longitudinal (ft)", Quantity::Length, UnitSystem::SI),
              "Grid Spacing: Longitudinal (m)");
    EXPECT_EQ(relabel("Effective Porosity", Quantity::None, UnitSystem::SI), "Effective Porosity");
    EXPECT_EQ(relabel("Velocity (ft/yr)", Quantity::Speed, UnitSystem::US), "Velocity (ft/yr)");
}

}  // namespace
}  // namespace kestrava::testing
