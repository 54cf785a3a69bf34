/*
 * Converts values and typed texts between the model's units (feet, years, mg/L) and a chosen
 * UnitChoice, using one factor per quantity that turns a model value into the shown unit. toModel
 * and fromModel divide or multiply by that factor. convertText goes from a text through the model
 * value to the target units and prints it with the caller's decimal mark. boxText looks for the
 * shortest text that reads back as a given single-precision model value.
 */
#include "run/Units.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kestrava {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kDaysPerYear = 365.25;

constexpr double kMicrogramsPerMilligram = 1000;

// Model value × factor = the value in `units`.
double factor(Quantity quantity, UnitChoice units)
{
    // Time, first-order rates, mass and pure numbers fall to 1.0, so they never change. For SI
    // speed, 1 ft/yr × 0.3048 / 365.25 ≈ 0.000834 m/d.
    const bool si = units.system == UnitSystem::SI;
    const bool micrograms = units.concentration == ConcentrationUnit::UgPerL;
    switch (quantity) {
    case Quantity::Length: return si ? kMetresPerFoot : 1.0;
    case Quantity::Speed: return si ? kMetresPerFoot / kDaysPerYear : 1.0;
    case Quantity::Area: return si ? kMetresPerFoot * kMetresPerFoot : 1.0;
    case Quantity::Concentration:
    case Quantity::ZeroOrderRate: return micrograms ? kMicrogramsPerMilligram : 1.0;
    default: return 1.0;
    }
}

std::string withMark(std::string text, char mark)
{
    // Replaces every '.', so the caller's decimal mark appears in place of the point that %g
    // writes; an exponent form such as "1e-05" has none and is left as it is.
    std::replace(text.begin(), text.end(), '.', mark);
    return text;
}

std::string printed(double value, int digits, char mark)
{
    char buf[40];
    // %.*g keeps `digits` significant digits, drops trailing zeros and switches to exponent form
    // for very large or small values; 40 bytes hold any such text.
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return withMark(buf, mark);
}

}  // namespace

std::optional<UnitSystem> parseUnitSystem(std::string_view text)
{
    std::string upper(text);
    // Each byte goes through unsigned char, since std::toupper is undefined for negative char
    // values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper == "US")
        return UnitSystem::US;
    if (upper == "SI")
        return UnitSystem::SI;
    return std::nullopt;
}

std::string_view unitSystemName(UnitSystem system)
{
    return system == UnitSystem::SI ? "SI" : "US";
}

std::optional<ConcentrationUnit> parseConcentrationUnit(std::string_view text)
{
    std::string lower(text);
    // Lowercasing works byte by byte, so only the ASCII letters change case; "MG/L", "Mg/L" and
    // "mg/l" all match.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "mg/l")
        return ConcentrationUnit::MgPerL;
    if (lower == "ug/l" || lower == "µg/l" || lower == "\xce\xbcg/l")  // the micro sign or the Greek mu
        return ConcentrationUnit::UgPerL;
    return std::nullopt;
}

std::string_view concentrationUnitName(ConcentrationUnit unit)
{
    return unit == ConcentrationUnit::UgPerL ? "µg/L" : "mg/L";
}

std::string_view unitName(Quantity quantity, UnitChoice units)
{
    const bool si = units.system == UnitSystem::SI;
    const bool micrograms = units.concentration == ConcentrationUnit::UgPerL;
    switch (quantity) {
    case Quantity::None: return "";
    case Quantity::Length: return si ? "m" : "ft";
    case Quantity::Speed: return si ? "m/d" : "ft/yr";
    case Quantity::Area: return si ? "m²" : "sq ft";
    case Quantity::Concentration: return micrograms ? "µg/L" : "mg/L";
    case Quantity::FirstOrderRate: return "1/yr";
    case Quantity::ZeroOrderRate: return micrograms ? "µg/L/yr" : "mg/L/yr";
    case Quantity::Time: return "yr";
    case Quantity::Mass: return "kg";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

Quantity quantityOf(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Length: return Quantity::Length;
    case UnitKind::Velocity:
    case UnitKind::Conductivity: return Quantity::Speed;
    case UnitKind::Concentration: return Quantity::Concentration;
    case UnitKind::FirstOrderRate: return Quantity::FirstOrderRate;
    case UnitKind::ZeroOrderRate: return Quantity::ZeroOrderRate;
    case UnitKind::Time: return Quantity::Time;
    case UnitKind::Mass: return Quantity::Mass;
    // Inputs with no unit and the batch file name get None, whose factor is 1 in both systems, so
    // their texts are never converted.
    case UnitKind::None:
    case UnitKind::FileName: break;
    }
    return Quantity::None;
}

Quantity boxQuantity(std::string_view box)
{
    // A name that is no input gives None, so its text passes through conversions unchanged.
    const SiteInput* input = findSiteInput(box);
    return input ? quantityOf(input->unit) : Quantity::None;
}

double toModel(double value, Quantity quantity, UnitChoice units)
{
    const double f = factor(quantity, units);
    return f == 1.0 ? value : value / f;
}

double fromModel(double value, Quantity quantity, UnitChoice units)
{
    const double f = factor(quantity, units);
    return f == 1.0 ? value : value * f;
}

namespace {

std::optional<double> converted(std::string_view text, Quantity quantity, UnitChoice from, UnitChoice to, char mark)
{
    // Equal factors mean the same unit on both sides (a time, or µg/L to µg/L), so the text is
    // kept exactly as typed: "1.50" stays "1.50" rather than being reprinted.
    if (factor(quantity, from) == factor(quantity, to))
        return std::nullopt;
    const std::optional<double> value = parseNumber(text, mark);
    // A text that does not parse gives nothing, and the callers return it unchanged for the run to
    // report.
    if (!value)
        return std::nullopt;
    // For "91.25" as a speed from US to SI: toModel keeps 91.25 (factor 1), and fromModel gives
    // 91.25 × 0.3048 / 365.25 = 0.0761478439425 at 12 digits.
    return fromModel(toModel(*value, quantity, from), quantity, to);
}

}  // namespace

std::string convertText(std::string_view text, Quantity quantity, UnitChoice from, UnitChoice to, char mark)
{
    const auto value = converted(text, quantity, from, to, mark);
    return value ? printed(*value, 12, mark) : std::string(text);
}

std::string convertTextForDisplay(std::string_view text, Quantity quantity, UnitChoice from, UnitChoice to, char mark,
                                  int digits)
{
    const auto value = converted(text, quantity, from, to, mark);
    return value ? printed(*value, digits, mark) : std::string(text);
}

std::string boxText(float modelValue, Quantity quantity, UnitChoice units, char mark)
{
    // Each candidate text in `units` is converted back to US and mg/L, as inputsInModelUnits does,
    // and is accepted only when it parses and its single-precision reading equals modelValue
    // exactly.
    return formatShortest(fromModel(modelValue, quantity, units), [&](const std::string& text) {
        const std::string read = convertText(text, quantity, units, UnitChoice{}, mark);
        return parseNumber(read, mark).has_value() && toSingle(read, mark) == modelValue;
    }, mark);
}

MainWindowInputs inputsInModelUnits(const MainWindowInputs& inputs, UnitChoice units, char mark)
{
    MainWindowInputs model = inputs;
    // The default choice is the model's own units, so the copy needs no conversion.
    if (units == UnitChoice{})
        return model;
    // Each box is converted by its own quantity; UnitSystem::US stands for US with mg/L, the
    // model's units.
    for (auto& [box, text] : model.text)
        text = convertText(text, boxQuantity(box), units, UnitSystem::US, mark);
    model.sourceZones = convertSourceZones(inputs.sourceZones, units, UnitSystem::US, mark);
    return model;
}

SourceZoneTexts convertSourceZones(const SourceZoneTexts& zones, UnitChoice from, UnitChoice to, char mark)
{
    SourceZoneTexts converted = zones;
    for (SourceZoneText& z : converted) {
        z.width = convertText(z.width, Quantity::Length, from, to, mark);
        z.concentration = convertText(z.concentration, Quantity::Concentration, from, to, mark);
    }
    return converted;
}

std::string relabel(std::string_view label, Quantity quantity, UnitChoice units)
{
    std::string text(label);
    if (quantity == Quantity::None)
        return text;
    std::string us;
    // The US name comes from a choice with mg/L. With µg/L chosen, "(mg/L)" becomes "(µg/L)"; with
    // SI, "Hydraulic Conductivity (ft/yr)" becomes "Hydraulic Conductivity (m/d)".
    us.append(1, '(').append(unitName(quantity, UnitSystem::US)).append(1, ')');
    // Only the last occurrence is replaced, so earlier parentheses in the label are kept.
    const auto at = text.rfind(us);
    if (at == std::string::npos)
        return text;
    std::string shown;
    shown.append(1, '(').append(unitName(quantity, units)).append(1, ')');
    return text.replace(at, us.size(), shown);
}

}  // namespace kestrava
