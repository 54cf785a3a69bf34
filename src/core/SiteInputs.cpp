/*
 * Holds two fixed tables: the site inputs in the window's order, and the run options with the
 * words that select their values. It answers questions about them: lookups by name or by window
 * control, unit words, whether a value lies in an input's range and how that range reads in a
 * message, and which inputs a run reads and uses. Every table is a constexpr array at namespace
 * scope, so the pointers the lookups return stay valid for the whole program, and a failed lookup
 * returns nullptr. Input names are unique, controls are unique, and no name equals any control.
 */
#include "core/SiteInputs.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace kestrava {
namespace {

// An infinite bound marks a side without a limit: text() leaves such a side out, and unbounded()
// tests both sides for it.
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr InputRange kAny{};
// Zero itself passes here, and text() reads this range as "0 or more".
constexpr InputRange kNotNegative{0, true, kInf, true};
// The longitudinal dispersivity divides the flow velocity (v / 4·αx): 0 has no plume.
constexpr InputRange kPositive{0, false, kInf, true};
constexpr InputRange kPorosity{0, false, 1, true};
// A retardation factor below 1 is refused, while 1 itself passes; the range reads "1 or more".
constexpr InputRange kRetardation{1, true, kInf, true};

using U = UnitKind;
using R = ReadWhen;

// The window's order. Captions as the window shows them.
constexpr std::array kInputs = {
    SiteInput{"hydraulic_conductivity", "txtK", "Hydraulic Conductivity", U::Conductivity, kNotNegative, "3650",
              "Hydraulic conductivity of the aquifer; with the gradient and porosity it gives the velocity.",
              R::WindowOnly, false, 2},
    SiteInput{"hydraulic_gradient", "txtgrad", "Hydraulic gradient", U::None, kNotNegative, "0.005",
              "Hydraulic gradient along the flow (ft/ft), a slope of 0 or more.", R::WindowOnly, false, 4},
    SiteInput{"porosity", "txtn", "Effective Porosity", U::None, kPorosity, "0.2",
              "Effective porosity, the share of the aquifer's volume the water flows through.", R::WindowOnly,
              false, 3},
    SiteInput{"velocity", "txtvel", "Velocity", U::Velocity, kNotNegative, "91.25",
              "Seepage (pore) velocity of the ground water: conductivity x gradient / porosity.", R::Always, false,
              0},
    SiteInput{"alpha_x", "txtalfax", "Longitudinal Dispersivity", U::Length, kPositive, "15",
              "Longitudinal dispersivity: spreading along the flow.", R::Always, false, 5},
    SiteInput{"alpha_y", "txtalfay", "Transverse Dispersivity", U::Length, kNotNegative, "1.5",
              "Transverse (horizontal) dispersivity: spreading across the flow.", R::Always, false, 6},
    SiteInput{"alpha_z", "txtalfaz", "Vertical Dispersivity", U::Length, kNotNegative, "0.0001",
              "Vertical dispersivity: spreading downwards.", R::Always, false, 7},
    SiteInput{"source_thickness", "txtZs", "Source Thickness in the Vertical Direction", U::Length, kNotNegative,
              "10", "Thickness of the source zone in the vertical direction.", R::Always, false, 8},
    SiteInput{"source_width", "txtYs", "Source Width in the Lateral Direction", U::Length, kNotNegative, "100",
              "Width of the source zone across the flow.", R::Always, false, 9},
    SiteInput{"domain_length", "txtLd", "Approximate Domain Length", U::Length, kNotNegative, "1000000",
              "How far along the flow the length searches look (at most 100,000,000 ft).", R::Always, false, 0},
    SiteInput{"grid_dx", "txtcolsp", "Grid Spacing: Longitudinal", U::Length, kNotNegative, "10",
              "Spacing of the plume grid along the flow (the area count's columns).", R::Always, false, 18},
    SiteInput{"grid_dy", "txtrowsp", "Grid Spacing: Transverse", U::Length, kNotNegative, "5",
              "Spacing of the plume grid across the flow (the area count's rows).", R::Always, false, 19},
    SiteInput{"ethanol_source_concentration", "txtEthConc", "Ethanol Concentration at Source", U::Concentration,
              kNotNegative, "4000", "Ethanol concentration in ground water at the source.", R::Always, true, 10},
    SiteInput{"ethanol_decay_rate", "txtEthlamda", "Ethanol Biodegradation Rate, 1st Order", U::FirstOrderRate,
              kNotNegative, "5.11", "First-order biodegradation rate of ethanol.", R::EthanolFirstOrder, true, 12},
    SiteInput{"ethanol_zero_order_rate", "txtEthGamma", "Ethanol Biodegradation Rate, Zero Order", U::ZeroOrderRate,
              kNotNegative, "600", "Zero-order biodegradation rate of ethanol.", R::EthanolZeroOrder, true, 12},
    SiteInput{"ethanol_threshold_concentration", "txtEthTh", "Threshold Ethanol Concentration", U::Concentration,
              kNotNegative, "3.0",
              "Ethanol concentration above which the COC does not biodegrade; it ends the ethanol zone (Le).",
              R::Always, true, 11},
    SiteInput{"ethanol_retardation", "txtEthRF", "Retardation Factor of Ethanol", U::None, kRetardation, "1.0",
              "Retardation factor of ethanol (1: moves with the water).", R::Always, true, 13},
    SiteInput{"coc_source_concentration", "txtCOCConc", "COC Concentration at Source", U::Concentration,
              kNotNegative, "100", "Concentration of the chemical of concern (benzene) at the source.", R::Always,
              false, 14},
    SiteInput{"source_decay_rate", "txtDecaySrCOC", "Source Decay Rate", U::FirstOrderRate, kNotNegative, "0.15",
              "First-order rate at which the COC source concentration declines.", R::DecayingSource, false, 20},
    SiteInput{"source_mass", "txtSourceMass", "Source Mass", U::Mass, kPositive, "",
              "Dissolvable COC mass left in the source; when given, the source decay rate is Q*C0/M0 with Q = v*n*W*Z "
              "(blank: the rate as typed).",
              R::SourceMass, false, 0},
    SiteInput{"coc_decay_rate", "txtCOCLamda", "COC Biodegradation Rate, 1st Order", U::FirstOrderRate,
              kNotNegative, "2.26", "First-order biodegradation rate of the COC beyond the ethanol zone.",
              R::CocFirstOrder, false, 16},
    SiteInput{"coc_zero_order_rate", "txtCOCGamma", "COC Biodegradation Rate, Zero Order", U::ZeroOrderRate,
              kNotNegative, "2", "Zero-order biodegradation rate of the COC beyond the ethanol zone.",
              R::CocZeroOrder, false, 16},
    SiteInput{"coc_target_concentration", "txtCOCMCL", "MCL or, Target Ground Water Conc.", U::Concentration,
              kNotNegative, "0.005", "Target concentration (MCL) that bounds the plume.", R::Always, false, 15},
    SiteInput{"coc_retardation", "txtCOCRF", "Retardation Factor of COC", U::None, kRetardation, "1.0",
              "Retardation factor of the COC (1: moves with the water).", R::Always, false, 17},
    SiteInput{"time", "txttime", "Simulation Time", U::Time, kNotNegative, "10",
              "Time since the release, read in a transient simulation (a steady state runs 100 years).",
              R::Transient, false, 21},
    SiteInput{"x", "txtx", "Observation Point X", U::Length, kAny, "100",
              "Distance of the observation point from the source along the flow.", R::PointConcentration, false, 0},
    SiteInput{"y", "txty", "Observation Point Y", U::Length, kAny, "0",
              "Distance of the observation point from the centreline across the flow.", R::PointConcentration,
              false, 0},
    SiteInput{"z", "txtz", "Observation Point Z", U::Length, kAny, "0",
              "Depth of the observation point below the water table.", R::PointConcentration, false, 0},
    SiteInput{"batch_file", "txtrunfile", "Input File Name", U::FileName, kAny, "",
              "The batch input file of a multiple-dataset run (input.csv shows the format).", R::BatchOnly, false,
              0},
};

// Each value holds the word a user types (matched by findOptionValue and listed by optionWords),
// then a control=value text, then the caption.
constexpr std::array kModelValues = {OptionValue{"two-zone", "chkDomenico=0", "Ethanol and COC (two zones)"},
                                     OptionValue{"coc-only", "chkDomenico=1", "COC Only [No Ethanol]"}};
constexpr std::array kResultValues = {OptionValue{"area", "frmCOC=area", "AREA"},
                                      OptionValue{"point", "frmCOC=concentration", "CONCENTRATION"}};
constexpr std::array kSimulationValues = {OptionValue{"steady", "opttrans=0", "Steady State"},
                                          OptionValue{"transient", "opttrans=1", "Transient State"}};
constexpr std::array kEthanolDecayValues = {OptionValue{"first", "optdecay=1", "1st Order"},
                                            OptionValue{"zero", "optdecay=0", "Zero Order"}};
constexpr std::array kCocDecayValues = {OptionValue{"first", "OptDecayCOC=1", "1st Order"},
                                        OptionValue{"zero", "OptDecayCOC=0", "Zero Order"}};
constexpr std::array kDecayingSourceValues = {OptionValue{"yes", "ChkDecaySr=1", "Decaying Source"},
                                              OptionValue{"no", "ChkDecaySr=0", "Constant source"}};
// Solution is the only option with three values; every other option has two.
constexpr std::array kSolutionValues = {OptionValue{"domenico", "cboSolution=domenico", "Domenico"},
                                        OptionValue{"exact", "cboSolution=exact", "Exact"},
                                        OptionValue{"both", "cboSolution=both", "Both"}};
constexpr std::array kDatasetValues = {OptionValue{"single", "optrunsingle=1", "Single Dataset [Input from screen]"},
                                       OptionValue{"multiple", "optrunfile=1", "Multiple Datasets"}};

// Each option's default, the word after its values, is one of those values' words, so looking it
// up with findOptionValue never yields nullptr for these tables.
constexpr std::array kOptions = {
    SiteOption{"model", "Model", kModelValues, "two-zone",
               "Two zones (ethanol, then the COC biodegrading beyond Le) or the COC alone without ethanol."},
    SiteOption{"coc_only_result", "COC-only result", kResultValues, "area",
               "What a COC-only run computes: the plume's area, or the concentration at the point (x, y, z)."},
    SiteOption{"simulation", "Simulation", kSimulationValues, "steady",
               "Steady state (100 years) or transient (the time input)."},
    SiteOption{"ethanol_decay", "Ethanol decay order", kEthanolDecayValues, "first",
               "Order of ethanol's biodegradation: first (rate in 1/yr) or zero (mg/L/yr)."},
    SiteOption{"coc_decay", "COC decay order", kCocDecayValues, "first",
               "Order of the COC's biodegradation: first (rate in 1/yr) or zero (mg/L/yr)."},
    SiteOption{"decaying_source", "Decaying source", kDecayingSourceValues, "no",
               "Whether the COC source declines at the source decay rate."},
    SiteOption{"solution", "Solution", kSolutionValues, "domenico",
               "Domenico's solution, the exact (numerically integrated) one, or both side by side."},
    SiteOption{"dataset", "Datasets", kDatasetValues, "single",
               "One dataset from the inputs, or many from the batch input file."},
};

// Formats a range bound for messages with up to 15 significant digits and no trailing zeros. For
// example, 100000000 gives "100000000", 0.005 gives "0.005" and 1 gives "1".
std::string number(double value)
{
    // The longest %.15g result is a sign, 15 digits, a point and a five-character exponent such as
    // "e-308", which fits in 32 bytes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

}  // namespace

// Velocity and conductivity share ft/yr. None, FileName and any value outside the enumerators give
// an empty view.
std::string_view modelUnit(UnitKind kind)
{
    switch (kind) {
    case UnitKind::Length: return "ft";
    case UnitKind::Velocity:
    case UnitKind::Conductivity: return "ft/yr";
    case UnitKind::Concentration: return "mg/L";
    case UnitKind::FirstOrderRate: return "1/yr";
    case UnitKind::ZeroOrderRate: return "mg/L/yr";
    case UnitKind::Time: return "yr";
    case UnitKind::Mass: return "kg";
    case UnitKind::None:
    case UnitKind::FileName: break;
    }
    return "";
}

// Returns the word for the kind itself rather than its unit; a value outside the enumerators falls
// through to "none".
std::string_view unitKindName(UnitKind kind)
{
    switch (kind) {
    case UnitKind::None: return "none";
    case UnitKind::Length: return "length";
    case UnitKind::Velocity: return "velocity";
    case UnitKind::Conductivity: return "conductivity";
    case UnitKind::Concentration: return "concentration";
    case UnitKind::FirstOrderRate: return "first-order rate";
    case UnitKind::ZeroOrderRate: return "zero-order rate";
    case UnitKind::Time: return "time";
    case UnitKind::Mass: return "mass";
    case UnitKind::FileName: return "file name";
    }
    return "none";
}

bool InputRange::contains(double value) const
{
    // value != value holds only for NaN, which lies in no range.
    if (value != value)
        return false;
    // Each side is strict or inclusive on its own. For example, under kPositive, 0 fails because 0
    // > 0 is false, while 1e300 passes.
    const bool aboveMin = minIncluded ? value >= min : value > min;
    const bool belowMax = maxIncluded ? value <= max : value < max;
    return aboveMin && belowMax;
}

// Only a range infinite on both sides counts; one open on a single side, like kNotNegative, is
// bounded.
bool InputRange::unbounded() const { return min == -kInf && max == kInf; }

std::string InputRange::text() const
{
    // Each side is written only when finite, inclusive and strict bounds in different words.
    const bool hasMin = min != -kInf;
    const bool hasMax = max != kInf;
    const std::string lower = hasMin ? (minIncluded ? number(min) + " or more" : "greater than " + number(min)) : "";
    const std::string upper = hasMax ? (maxIncluded ? "at most " + number(max) : "less than " + number(max)) : "";
    // With both bounds, the two parts are joined, as for porosity: "greater than 0 and at most 1".
    if (hasMin && hasMax)
        return lower + " and " + upper;
    if (hasMin)  // alone, a strict bound reads "above 0"
        return minIncluded ? lower : "above " + number(min);
    if (hasMax)
        return upper;
    // Neither side has a finite bound.
    return "any number";
}

// A view over the static table, in the window's order.
std::span<const SiteInput> siteInputs() { return kInputs; }

const SiteInput* findSiteInputByName(std::string_view name)
{
    // The match is exact and case-sensitive on the name, such as "velocity".
    auto it = std::find_if(kInputs.begin(), kInputs.end(), [&](const SiteInput& s) { return s.name == name; });
    return it == kInputs.end() ? nullptr : &*it;
}

const SiteInput* findSiteInputByControl(std::string_view control)
{
    // The match is exact on the window control, such as "txtvel".
    auto it = std::find_if(kInputs.begin(), kInputs.end(), [&](const SiteInput& s) { return s.control == control; });
    return it == kInputs.end() ? nullptr : &*it;
}

const SiteInput* findSiteInput(std::string_view nameOrControl)
{
    // Tries the name first, then the control. Since no name equals a control, the order never
    // picks a different input.
    const SiteInput* input = findSiteInputByName(nameOrControl);
    return input ? input : findSiteInputByControl(nameOrControl);
}

std::string_view readableName(std::string_view nameOrControl)
{
    // For example, "txtvel" gives "velocity". Unknown text comes back as given, and the view then
    // points into the caller's storage, which must outlive it.
    const SiteInput* input = findSiteInput(nameOrControl);
    return input ? input->name : nameOrControl;
}

std::span<const SiteOption> siteOptions() { return kOptions; }

const SiteOption* findSiteOption(std::string_view name)
{
    // Options are found only by their name, such as "coc_only_result".
    auto it = std::find_if(kOptions.begin(), kOptions.end(), [&](const SiteOption& o) { return o.name == name; });
    return it == kOptions.end() ? nullptr : &*it;
}

const OptionValue* findOptionValue(const SiteOption& option, std::string_view word)
{
    // The typed word must match exactly, so "Steady" gives nullptr.
    auto it = std::find_if(option.values.begin(), option.values.end(),
                           [&](const OptionValue& v) { return v.word == word; });
    return it == option.values.end() ? nullptr : &*it;
}

std::string optionWords(const SiteOption& option)
{
    std::string words;
    // The separator goes only between words, in table order; for example, the solution option
    // gives "domenico | exact | both".
    for (const OptionValue& v : option.values)
        words += (words.empty() ? "" : " | ") + std::string(v.word);
    return words;
}

// Decides from the input's read condition whether a run takes its value. A single-dataset run
// takes Always and WindowOnly inputs unconditionally and the rest according to the options.
bool readByRun(const SiteInput& input, const ReadOptions& o)
{
    if (o.multipleDatasets)  // a batch reads its datasets from the file; of the window, these two
        return input.name == "domain_length" || input.read == ReadWhen::BatchOnly;
    switch (input.read) {
    case ReadWhen::Always:
    case ReadWhen::WindowOnly: return true;
    case ReadWhen::EthanolFirstOrder: return o.ethanolFirstOrder;
    case ReadWhen::EthanolZeroOrder: return !o.ethanolFirstOrder;
    case ReadWhen::CocFirstOrder: return o.cocFirstOrder;
    case ReadWhen::CocZeroOrder: return !o.cocFirstOrder;
    // The rate and the mass exclude each other. With a decaying source, source_mass is read when a
    // mass is in use and source_decay_rate otherwise; without one, neither is read.
    case ReadWhen::DecayingSource: return o.decayingSource && !o.sourceMass;
    case ReadWhen::SourceMass: return o.decayingSource && o.sourceMass;
    case ReadWhen::Transient: return o.transient;
    // The observation point needs both a COC-only model and the point result.
    case ReadWhen::PointConcentration: return o.cocOnly && o.pointConcentration;
    // The batch file name is read only by the multiple-dataset branch above.
    case ReadWhen::BatchOnly: return false;
    }
    // Reached only by a value outside the enumerators.
    return false;
}

bool usedByRun(const SiteInput& input, const ReadOptions& o)
{
    // An input is used only when it is read. An ethanol input of a single-dataset COC-only run is
    // then still dropped; for example, ethanol_threshold_concentration is read there (Always) but
    // unused.
    if (!readByRun(input, o))
        return false;
    return !(input.ethanol && o.cocOnly && !o.multipleDatasets);
}

std::string rangeMessage(const SiteInput& input, std::string_view found, std::string_view where)
{
    std::string message = std::string(input.name) + " (" + std::string(input.caption) + ")";
    // An empty where leaves the location clause out.
    if (!where.empty())
        message += ", " + std::string(where) + ",";
    return message + " must be " + input.range.text() + ", not " + std::string(found);
}

std::string batchColumnName(int field)
{
    // Field 1 holds the dataset label, not an input.
    if (field == 1)
        return "dataset label";
    std::string names;
    // Every input carrying this field number is listed, joined with " or ", since several inputs
    // may share one field; a field no input carries gives an empty string.
    for (const SiteInput& input : kInputs)
        if (input.batchField == field)
            names += (names.empty() ? "" : " or ") + std::string(input.name);
    return names;
}

}  // namespace kestrava
