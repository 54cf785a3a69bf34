// Units at the edges: the model computes in feet, years and mg/L; the window, project files,
// reports and the command line may show and take SI values instead. Conversion happens here and
// nowhere else.
//
// US: ft, ft/yr, mg/L, sq ft.  SI: m, m/d (conductivity and velocity), mg/L, m².
// 1 ft = 0.3048 m exactly; a year is 365.25 days (the Julian year of hydrogeology tables).
// Times (yr), first-order rates (1/yr), the gradient, the porosity and the retardation factors
// carry the same numbers in both systems. Concentrations are mg/L in both unless µg/L is chosen
// (1 mg/L = 1000 µg/L): then every concentration, and every zero-order rate (µg/L/yr), is shown
// and typed in µg/L.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/SiteInputs.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrava {

enum class UnitSystem { US, SI };
enum class ConcentrationUnit { MgPerL, UgPerL };

// The units a window, a project or the command line shows: the system and the concentration
// unit. A UnitSystem alone means concentrations in mg/L.
struct UnitChoice {
    UnitSystem system = UnitSystem::US;
    ConcentrationUnit concentration = ConcentrationUnit::MgPerL;

    UnitChoice(UnitSystem s = UnitSystem::US, ConcentrationUnit c = ConcentrationUnit::MgPerL)  // NOLINT: implicit
        : system(s), concentration(c) {}
    bool operator==(const UnitChoice&) const = default;
};

// "mg/L", or "µg/L" (also "ug/L"; any case); nothing for another text.
std::optional<ConcentrationUnit> parseConcentrationUnit(std::string_view text);
std::string_view concentrationUnitName(ConcentrationUnit unit);

enum class Quantity {
    None,           // gradient, porosity, retardation factors
    Length,         // ft | m
    Speed,          // ft/yr | m/d: conductivity and velocity
    Area,           // sq ft | m²
    Concentration,  // mg/L in both
    FirstOrderRate, // 1/yr in both
    ZeroOrderRate,  // mg/L/yr in both
    Time,           // yr in both
    Mass,           // kg in both
};

// "US" or "SI" (any case); nothing for another text.
std::optional<UnitSystem> parseUnitSystem(std::string_view text);
std::string_view unitSystemName(UnitSystem system);

// The unit a quantity is shown in: "ft", "m/d", "mg/L", ... ("" for a pure number).
std::string_view unitName(Quantity quantity, UnitChoice units);

// The quantity of a kind of unit of the table of inputs, and of an input by its readable or
// control name (None for the batch file name and for a name that is no input).
Quantity quantityOf(UnitKind kind);
Quantity boxQuantity(std::string_view box);

// A value between the model's units and the system's.
double toModel(double value, Quantity quantity, UnitChoice units);
double fromModel(double value, Quantity quantity, UnitChoice units);

// A typed text converted between systems. Texts that are not numbers, and quantities with the
// same unit in both systems, are returned as they are (a run then reports the bad text itself).
// Converted numbers are written with 12 significant digits: far beyond the 7 digits of the
// single precision the model reads its inputs in (the domain length, read in double, moves by
// at most a millionth of a foot per million), and few enough that a typed value converted there
// and back gives its own text again (91.25 ft/yr -> 0.0761478439425 m/d -> 91.25 ft/yr), which
// a 15- or 17-digit text would not.
std::string convertText(std::string_view text, Quantity quantity, UnitChoice from, UnitChoice to, char mark);
// The same with the shortest text of at most `digits` significant digits, for showing a
// converted value in a window.
std::string convertTextForDisplay(std::string_view text, Quantity quantity, UnitChoice from, UnitChoice to,
                                  char mark, int digits = 6);

// The shortest text in `units` that a run reads back (through inputsInModelUnits, then in single
// precision) as exactly `modelValue`: a value the program writes into a box, such as the
// calculated velocity, with every digit it has and no more.
std::string boxText(float modelValue, Quantity quantity, UnitChoice units, char mark);

// Source zones' texts converted between systems as the boxes' (widths are lengths).
SourceZoneTexts convertSourceZones(const SourceZoneTexts& zones, UnitChoice from, UnitChoice to, char mark);

// The window's texts, typed in `system`, as the model reads them (feet and years).
MainWindowInputs inputsInModelUnits(const MainWindowInputs& inputs, UnitChoice units, char mark);

// A label such as "Hydraulic Conductivity (ft/yr)" with its unit in parentheses replaced by the
// system's unit for the quantity; labels without that unit are returned unchanged.
std::string relabel(std::string_view label, Quantity quantity, UnitChoice units);

}  // namespace kestrava
