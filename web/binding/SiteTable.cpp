/*
 * Holds the fixed tables of a site's numeric inputs and its option switches, and the lookups the
 * binding uses to reach them. Each input ties a readable name to a window control, caption, frame
 * and help. Each option lists its choices, and each choice pairs a word with a NAME=VALUE
 * override. The tables are constexpr arrays of string literals, so the spans and pointers handed
 * out stay valid for the whole run and need no setup or call order.
 */
#include "SiteTable.h"

#include <array>

namespace kestrava::web {
namespace {

// The entries are listed frame by frame, and inputTable returns them in this order. Every name and
// every control is distinct, and no name equals any control, so a lookup by either finds one
// entry.
constexpr std::array kInputs = {
    InputEntry{"hydraulic_conductivity", "txtK", "Hydraulic conductivity", "Advection",
               "K of the aquifer; with the gradient and porosity it gives the seepage velocity"},
    InputEntry{"hydraulic_gradient", "txtgrad", "Hydraulic gradient", "Advection", "Slope of the water table"},
    InputEntry{"porosity", "txtn", "Effective porosity", "Advection", "Fraction of the aquifer that carries flow"},
    InputEntry{"velocity", "txtvel", "Velocity", "Advection",
               "Seepage velocity the run uses (K × i ÷ n unless typed otherwise)"},
    InputEntry{"alpha_x", "txtalfax", "Longitudinal dispersivity", "Dispersion", "Dispersivity along the flow"},
    InputEntry{"alpha_y", "txtalfay", "Transverse dispersivity", "Dispersion", "Dispersivity across the flow"},
    InputEntry{"alpha_z", "txtalfaz", "Vertical dispersivity", "Dispersion", "Dispersivity in depth"},
    InputEntry{"source_thickness", "txtZs", "Source thickness in the vertical direction", "General",
               "Vertical extent of the source"},
    InputEntry{"source_width", "txtYs", "Source width in the lateral direction", "General",
               "Lateral extent of the source"},
    InputEntry{"domain_length", "txtLd", "Approximate domain length", "General",
               "Distance of the plume front edge from the source (input a very large number)"},
    InputEntry{"grid_dx", "txtcolsp", "Grid spacing: longitudinal", "General", "Cell length of the area count"},
    InputEntry{"grid_dy", "txtrowsp", "Grid spacing: transverse", "General", "Cell width of the area count"},
    InputEntry{"ethanol_source_concentration", "txtEthConc", "Ethanol concentration at source", "Ethanol",
               "Ethanol at the source"},
    InputEntry{"ethanol_decay_rate", "txtEthlamda", "Ethanol biodegradation rate, 1st order", "Ethanol",
               "First-order rate of ethanol"},
    InputEntry{"ethanol_zero_order_rate", "txtEthGamma", "Ethanol biodegradation rate, zero order", "Ethanol",
               "Zero-order rate of ethanol"},
    InputEntry{"ethanol_threshold_concentration", "txtEthTh", "Threshold ethanol concentration", "Ethanol",
               "Above it the COC does not biodegrade; it ends the first zone (Le)"},
    InputEntry{"ethanol_retardation", "txtEthRF", "Retardation factor of ethanol", "Ethanol",
               "Retardation of ethanol (1 or more)"},
    InputEntry{"coc_source_concentration", "txtCOCConc", "COC concentration at source", "COC",
               "Benzene or other chemical of concern at the source"},
    InputEntry{"source_decay_rate", "txtDecaySrCOC", "Source decay rate", "COC",
               "First-order decay of the source, when the source decays"},
    InputEntry{"coc_decay_rate", "txtCOCLamda", "COC biodegradation rate, 1st order", "COC",
               "First-order rate of the COC beyond the ethanol zone"},
    InputEntry{"coc_zero_order_rate", "txtCOCGamma", "COC biodegradation rate, zero order", "COC",
               "Zero-order rate of the COC beyond the ethanol zone"},
    InputEntry{"coc_target_concentration", "txtCOCMCL", "MCL or target ground water concentration", "COC",
               "The plume ends where the COC falls below it"},
    InputEntry{"coc_retardation", "txtCOCRF", "Retardation factor of COC", "COC", "Retardation of the COC (1 or more)"},
    InputEntry{"time", "txttime", "Simulation time", "Run", "Time since the release (transient runs)"},
    InputEntry{"x", "txtx", "Observation point x", "Point", "Distance along the flow (COC-only concentration)"},
    InputEntry{"y", "txty", "Observation point y", "Point", "Offset across the flow (COC-only concentration)"},
    InputEntry{"z", "txtz", "Observation point z", "Point", "Depth below the water table (COC-only concentration)"},
};

// Choice words are unique only within one option: "first" appears in both decay options but maps
// to optdecay=1 in one and OptDecayCOC=1 in the other. Each option must therefore be searched
// through its own entry.
constexpr std::array kModel = {OptionChoice{"two-zone", "chkDomenico=0", "Ethanol and COC (two zones)"},
                               OptionChoice{"coc-only", "chkDomenico=1", "COC only (no ethanol)"}};
// Unlike the other switches, this override carries a word ("frmCOC=area") rather than 0 or 1.
constexpr std::array kResult = {OptionChoice{"area", "frmCOC=area", "Area"},
                                OptionChoice{"point", "frmCOC=concentration", "Concentration at a point"}};
constexpr std::array kSimulation = {OptionChoice{"steady", "opttrans=0", "Steady state"},
                                    OptionChoice{"transient", "opttrans=1", "Transient state"}};
// The choice order here does not follow the values: "first" gives optdecay=1 and "zero" gives
// optdecay=0.
constexpr std::array kEthanolDecay = {OptionChoice{"first", "optdecay=1", "1st order"},
                                      OptionChoice{"zero", "optdecay=0", "Zero order"}};
constexpr std::array kCocDecay = {OptionChoice{"first", "OptDecayCOC=1", "1st order"},
                                  OptionChoice{"zero", "OptDecayCOC=0", "Zero order"}};
constexpr std::array kDecayingSource = {OptionChoice{"no", "ChkDecaySr=0", "Constant source"},
                                        OptionChoice{"yes", "ChkDecaySr=1", "Decaying source"}};

// Each defaultWord matches the word of one of its own choices. For example, "first" is listed in
// kEthanolDecay, and "no" in kDecayingSource.
constexpr std::array kOptions = {
    OptionEntry{"model", "Model", kModel, "two-zone", "Two zones (ethanol then COC) or the COC alone"},
    OptionEntry{"coc_only_result", "COC-only result", kResult, "area",
                "The plume's area, or the concentration at the observation point"},
    OptionEntry{"simulation", "Simulation", kSimulation, "steady", "Steady state runs 100 years"},
    OptionEntry{"ethanol_decay", "Ethanol decay order", kEthanolDecay, "first", "Order of ethanol biodegradation"},
    OptionEntry{"coc_decay", "COC decay order", kCocDecay, "first", "Order of COC biodegradation"},
    OptionEntry{"decaying_source", "Source", kDecayingSource, "no", "A source whose concentration decays"},
};

}  // namespace

// Both spans view the static arrays directly, so callers may keep them and never copy the table.
std::span<const InputEntry> inputTable() { return kInputs; }
std::span<const OptionEntry> optionTable() { return kOptions; }

// Takes either the readable name or the control, so "alpha_x" and "txtalfax" return the same
// entry. The match is exact and case-sensitive, so "TXTALFAX" gives nullptr.
const InputEntry* findInput(std::string_view nameOrControl)
{
    // This is a linear scan and the first match wins, but with distinct keys at most one entry can
    // match.
    for (const InputEntry& e : kInputs)
        if (e.name == nameOrControl || e.control == nameOrControl)
            return &e;
    // nullptr is returned when the text is neither a name nor a control, and callers must check
    // for it.
    return nullptr;
}

// Matches only the option's name. A choice word or an override name such as "optdecay" returns
// nullptr, so the caller must then search the returned entry's choices itself.
const OptionEntry* findOption(std::string_view name)
{
    for (const OptionEntry& e : kOptions)
        if (e.name == name)
            return &e;
    return nullptr;
}

}  // namespace kestrava::web
