// The run state: every model input of the current run and every intermediate result one step
// hands to the next. One record per process, owned by the application, never cleared: a field
// keeps its last value until something assigns it again.
//
// Units: feet, years, mg/L, 1/yr (first-order rates), mg/L/yr (zero-order rates), square feet.
// `float` marks the values the program holds in single precision, `double` those in double.
#pragma once

#include "core/SourceZones.h"

#include <array>
#include <cstdint>
#include <string>

namespace kestrava {

// Run-mode codes.
inline constexpr std::int32_t kRunTwoZone = 1;          // ethanol two-zone runs (default)
inline constexpr std::int32_t kRunCocOnlyArea = 6;       // COC only, plume area
inline constexpr std::int32_t kRunCocOnlyConcentration = 7;  // COC only, concentration at a point

// A batch field as read: a number, a text or nothing. Labels keep their kind through output.txt.
struct FieldValue {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    double number = 0;
    std::string text;

    static FieldValue empty() { return {}; }
    static FieldValue ofNumber(double v) { return {Kind::Number, v, {}}; }
    static FieldValue ofText(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    bool operator==(const FieldValue&) const = default;
};

struct RunState {
    float Vel = 0;        // ground-water (pore) velocity, ft/yr
    double CObs = 0;      // COC concentration at the observation point, mg/L
    float REth = 0;       // retardation factor of ethanol
    float RCoc = 0;       // retardation factor of the COC
    float AlfaX = 0;      // longitudinal dispersivity, ft
    float AlfaY = 0;      // transverse dispersivity, ft
    float AlfaZ = 0;      // vertical dispersivity, ft
    float SimTime = 0;    // simulation time, yr (100 for steady state)
    float ObsX = 0, ObsY = 0, ObsZ = 0;  // observation point, ft
    float Ys = 0;         // source width, ft
    float Zs = 0;         // source thickness, ft
    SourceZones Zones;    // the source's zones, inner to outer (COC only); fewer than two: one rectangle Ys, C0Coc
    double Le = 0;        // length of the no-biodegradation zone, whole feet
    double PlumeLen = 0;  // result of the last length search, whole feet; 0 when none
    float LamdaCoc = 0;   // first-order COC rate, 1/yr (0 under zero order)
    float LamdaEth = 0;   // first-order ethanol rate, 1/yr (0 under zero order)
    float GammaCoc = 0;   // zero-order COC rate, mg/L/yr (0 under first order)
    float GammaEth = 0;   // zero-order ethanol rate, mg/L/yr (0 under first order)
    float C0Eth = 0;      // ethanol source concentration, mg/L
    float C0Coc = 0;      // COC source concentration, mg/L
    float EthTh = 0;      // threshold ethanol concentration, mg/L
    float CocMCL = 0;     // target concentration of the COC, mg/L
    double KsMax = 0;     // highest admissible source decay rate of the last limit check, 1/yr
    float KsLimit = 0;    // admissible source decay rate for the second zone, 1/yr
    double Cl = 0;        // COC on the centerline at Le, mg/L
    double Cv = 0;        // virtual COC source concentration of the second zone, mg/L
    double PlotWidth = 0; // transverse extent of the plume grid, ft
    float Ks = 0;         // source decay rate, 1/yr; 0 when the source does not decay
    std::int16_t EthOrder = 0;  // 1 first order, 0 zero order
    float CocOrder = 0;   // 1.0 first order, 0.0 zero order
    float PlumeArea = 0;  // sq ft
    double DomainLen = 0; // farthest distance a length search examines, ft
    float ColSp = 0;      // grid spacing along the flow, ft
    float RowSp = 0;      // grid spacing across the flow, ft
    std::int32_t RunMode = 0;
    std::string ErrMsg;   // text of the last run-time error message

    // Multiple-dataset runs.
    std::int16_t BatchCount = 0;
    std::string BatchHeader;
    FieldValue BatchLabel;
    std::string BatchStatus;

    // Concentration-versus-distance samples, ft.
    std::array<double, 101> ProfileX{};

    bool ethFirstOrder() const { return EthOrder == 1; }
    bool cocFirstOrder() const { return CocOrder == 1.0f; }

    // Field by field, every field: two runs that should agree compare whole states.
    bool operator==(const RunState&) const = default;
};

// The numeric fields of the run state by name, in the order of the struct, for what lists them
// (the command line's record, the tests' bit-exact snapshots): X(name) for each.
#define KESTRAVA_RUN_STATE_NUMBERS(X)                                                                         \
    X(Vel) X(CObs) X(REth) X(RCoc) X(AlfaX) X(AlfaY) X(AlfaZ) X(SimTime) X(ObsX) X(ObsY) X(ObsZ) X(Ys) X(Zs) \
    X(Le) X(PlumeLen) X(LamdaCoc) X(LamdaEth) X(GammaCoc) X(GammaEth) X(C0Eth) X(C0Coc) X(EthTh) X(CocMCL)   \
    X(KsMax) X(KsLimit) X(Cl) X(Cv) X(PlotWidth) X(Ks) X(EthOrder) X(CocOrder) X(PlumeArea) X(DomainLen)      \
    X(ColSp) X(RowSp) X(RunMode)

}  // namespace kestrava
