// Calibration of a COC-only site against its monitoring wells: chosen inputs (the COC's
// first-order rate, the dispersivities, the source concentration, the source decay rate) are
// fitted by least squares of log10 concentration, each with a 95 % interval, beside the
// centre-line rate of Buscheck & Alcantar (1995).
//
// The model at a well is the site's point solution at (x, y, z) and the well's time: Domenico's
// (of the site's decay order) or the exact solution (first order). A well at x <= 0 stands in the
// source: it is reported with the model's value there (the source plane's C0·e^(−Ks·t) within the
// source, as the exact solution defines it) but not fitted. A detected well adds the
// residual log10(observed) − log10(model); a non-detect adds log10(limit) − log10(model) only
// where the model is above its detection limit (it is consistent with any value below). A model
// value below kConcentrationFloor counts as the floor, so a well far beyond the front still pulls
// the fit towards it.
//
// Every fitted input is positive and fitted as its natural logarithm, between the table of
// inputs' range and a millionfold of its start either way. Units: ft, yr, mg/L, 1/yr.
#pragma once

#include "core/RunState.h"
#include "core/StopRequest.h"
#include "model/fit/LeastSquaresFit.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrava {

inline constexpr double kConcentrationFloor = 1e-12;  // mg/L

struct Well {
    std::string name;
    double x = 0, y = 0, z = 0;          // ft
    std::optional<double> time;          // yr since the source appeared; nothing: the run's time
    std::optional<double> concentration; // mg/L; nothing: not detected
    std::optional<double> detectionLimit;  // mg/L; required for a non-detect
    int line = 0;                        // its line in the wells file, 0 when it has none

    bool inSource() const { return x <= 0; }
    bool detected() const { return concentration.has_value(); }
    bool operator==(const Well&) const = default;
};

// "well MW-3 (line 5)" or "well MW-3".
std::string wellLabel(const Well& well);

// SourceZonesScale multiplies the source's concentration, every zone's alike (with no zones, the
// one source's): a factor on the project's values, starting at 1.
enum class FitParameter { CocDecayRate, AlphaX, AlphaY, CocSourceConcentration, SourceZonesScale, SourceDecayRate };

// Every parameter a calibration fits, in the table of inputs' order.
std::span<const FitParameter> fitParameters();
// Its input's readable name: "coc_decay_rate", "alpha_x", ...
std::string_view fitParameterName(FitParameter parameter);
std::optional<FitParameter> parseFitParameter(std::string_view name);

// The parameter's value in the run state, and the run state with another value. The zones' scale
// reads 1 (the site as it stands) and applies its factor to the state's source concentration, so
// it is set on a copy of the site, once.
double parameterValue(const RunState& rs, FitParameter parameter);
void setParameterValue(RunState& rs, FitParameter parameter, double value);

// The range a fit keeps the parameter within: the table of inputs' (for the zones' scale, the
// source concentration's range over the site's concentration).
struct ParameterRange {
    double min = 0;
    double max = 0;
};
ParameterRange parameterRange(const RunState& rs, FitParameter parameter);

// The model's concentration at the well (mg/L) for the site `rs`.
double WellConcentration(const RunState& rs, const Well& well, bool exact);

// The well's log10 residual (observed − model) for a modelled concentration; 0 for a non-detect
// where the model is at or below its limit.
double WellResidual(const Well& well, double modelled);

// The first-order rate along the centre line by Buscheck & Alcantar (1995):
//   λ = v′/(4·αx) · ([1 + 2·αx·m]² − 1),  m = −d(ln C)/dx
// from the least-squares slope of ln C against x over the detected wells along the centre line
// (x >= 0 and |y| <= Ys/2, the source well included, as the method is used in the field). It
// assumes a steady plume along a line of wells.
struct CentrelineRate {
    bool computed = false;
    std::string note;  // why not, when not computed
    double slope = 0;  // m, 1/ft
    double rate = 0;   // λ, 1/yr
    int wells = 0;
};
CentrelineRate BuscheckAlcantarRate(std::span<const Well> wells, double retardedVelocity, double alphaX,
                                    double halfWidth);

struct WellCalibrationRequest {
    RunState site;  // a COC-only site as a single run reads it (SimTime: the time of wells without one)
    std::vector<Well> wells;
    std::vector<FitParameter> parameters;
    bool exact = false;  // the exact solution instead of Domenico's
    const StopRequest* stop = nullptr;  // asked between evaluations of the model at the wells
};

struct FittedParameter {
    FitParameter parameter{};
    double start = 0;
    double value = 0;
    double lower = 0;  // the 95 % interval
    double upper = 0;
    bool lowerAtBound = false;  // the interval reached the fit's bound on that side
    bool upperAtBound = false;
};

struct FittedWell {
    Well well;
    double modelled = 0;  // mg/L with the estimates
    double residual = 0;  // log10(observed or limit) − log10(model); 0 for a consistent non-detect
    bool fitted = false;  // false for a source well
};

struct WellCalibration {
    std::vector<FittedParameter> estimates;
    std::vector<FittedWell> wells;
    double rmsLog10 = 0;  // over the fitted wells
    int fittedWells = 0;
    IntervalMethod intervalMethod = IntervalMethod::Covariance;
    std::optional<std::vector<double>> correlation;  // row-major, in the order of `estimates`
    double reciprocalCondition = 0;
    int degreesOfFreedom = 0;
    bool converged = false;
    int iterations = 0;
    std::string solverReport;
    CentrelineRate centreline;  // with the site's αx, not the fitted one
};

// RunError 5 naming what is wrong when the request cannot be fitted: no parameter, one named
// twice, the source concentration and the zones' scale together, a zero-order site asked for coc_decay_rate, the exact solution with zero order, a source
// decay rate on a constant source, a start that is not positive, a well beyond the domain or at a
// time of 0 or less, no detected well beyond the source, fewer detected wells than parameters or
// no more wells beyond the source than parameters. RunCancelled when the request's stop is set.
WellCalibration CalibrateToWells(const WellCalibrationRequest& request);

}  // namespace kestrava
