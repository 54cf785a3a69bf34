// Kestrava as a library: a site and its options in, results, the reason a run stopped and the
// messages it gave out, as data. Everything a program outside this source tree needs is in this
// one header; link the CMake package's target `Kestrava::kestrava`:
//
//     find_package(Kestrava REQUIRED)
//     target_link_libraries(my_program PRIVATE Kestrava::kestrava)
//
// Units are the model's throughout: feet, years, mg/L, 1/yr (first-order rates), mg/L/yr
// (zero-order rates), ft/yr (conductivity, velocity), square feet. Faces that show other units
// (SI, µg/L) convert at their edge.
//
// The model reads most inputs in single precision: every input except the domain length is
// rounded to the nearest float before use, exactly as the desktop program reads its boxes, so a
// site gives here the very numbers the desktop and the command line show for it.
//
// Nothing here writes a file, takes a lock or needs a display: the workbooks and reports are
// separate steps of the programs that write them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrava {

inline constexpr int kApiVersion = 1;

// ---------------------------------------------------------------------------------------------
// Inputs

// One site, by the readable names of the table of inputs; the defaults are the desktop window's.
struct Site {
    // Ground water. The model uses `velocity`; conductivity, gradient and porosity give it
    // through seepage_velocity() when a face wants it computed (the window's Calculate).
    double hydraulic_conductivity = 3650;  // ft/yr
    double hydraulic_gradient = 0.005;     // ft/ft
    double porosity = 0.2;                 // effective porosity
    double velocity = 91.25;               // seepage velocity, ft/yr

    // Dispersivities, source and domain, ft.
    double alpha_x = 15;
    double alpha_y = 1.5;
    double alpha_z = 0.0001;
    double source_thickness = 10;
    double source_width = 100;
    double domain_length = 1000000;  // the farthest a length search walks (read in double precision)
    double grid_dx = 10;             // area grid spacing along the flow
    double grid_dy = 5;              // area grid spacing across the flow

    // Ethanol.
    double ethanol_source_concentration = 4000;   // mg/L
    double ethanol_threshold_concentration = 3.0; // mg/L: the COC does not biodegrade above it
    double ethanol_decay_rate = 5.11;             // 1/yr (first order)
    double ethanol_zero_order_rate = 600;         // mg/L/yr (zero order)
    double ethanol_retardation = 1.0;

    // The chemical of concern (COC), e.g. benzene.
    double coc_source_concentration = 100;    // mg/L
    double coc_target_concentration = 0.005;  // mg/L
    double source_decay_rate = 0.15;          // 1/yr, used when Options::decaying_source
    // kg: the dissolvable COC mass left in the source. Above 0 with Options::decaying_source, the
    // source decays at k_s = Q·C0/M0 (Q = v·n·W·Z) instead of source_decay_rate; 0: not given.
    double source_mass = 0;
    double coc_decay_rate = 2.26;             // 1/yr (first order)
    double coc_zero_order_rate = 2;           // mg/L/yr (zero order)
    double coc_retardation = 1.0;

    // The source as zones symmetric about the centre line, inner to outer by full width (ft), each
    // with its concentration (mg/L): at most five, widths increasing and concentrations not
    // increasing outwards. Given, they are the source: source_width is read as the outer zone's
    // width and coc_source_concentration as the inner zone's (a drawn value of either in an
    // uncertainty run scales every zone alike). More than one zone needs the COC-only model with
    // first-order decay; one zone is the rectangle itself.
    struct Zone {
        double width = 0;
        double concentration = 0;
        bool operator==(const Zone&) const = default;
    };
    std::vector<Zone> source_zones = {};

    double time = 10;  // yr, used in a transient simulation (a steady one takes 100 yr)

    // The observation point of a COC-only point result, ft.
    double x = 100;
    double y = 0;
    double z = 0;

    bool operator==(const Site&) const = default;
};

enum class PlumeModel { TwoZone, CocOnly };         // "two-zone" | "coc-only"
enum class CocOnlyResult { Area, Point };          // "area" | "point"
enum class Simulation { Steady, Transient };       // "steady" | "transient"
enum class DecayOrder { First, Zero };             // "first" | "zero"
enum class Solution { Domenico, Exact, Both };     // "domenico" | "exact" | "both"

struct Options {
    PlumeModel model = PlumeModel::TwoZone;
    CocOnlyResult coc_only_result = CocOnlyResult::Area;
    Simulation simulation = Simulation::Steady;
    DecayOrder ethanol_decay = DecayOrder::First;
    DecayOrder coc_decay = DecayOrder::First;
    bool decaying_source = false;
    // Domenico's solution always runs; exact or both add the exact (integrated) solution.
    Solution solution = Solution::Domenico;

    bool operator==(const Options&) const = default;
};

// K·i/n in single precision, as the desktop window's Calculate computes it, ft/yr.
double seepage_velocity(const Site& site);

// ---------------------------------------------------------------------------------------------
// Results

// One solution's results. A value is empty when the run did not get to it (or the model has no
// such value: a COC-only plume has no ethanol zone).
struct Results {
    std::optional<double> ethanol_zone_length = {};           // Le, whole feet
    std::optional<double> concentration_at_le = {};           // Cl: COC on the centre line at Le, mg/L
    std::optional<double> virtual_source_concentration = {};  // Cv: the second zone's source, mg/L
    std::optional<double> plume_length = {};                  // whole feet, to the target concentration
    std::optional<double> plume_area = {};                    // sq ft, both halves of the plume
    std::optional<double> plot_width = {};                    // transverse extent of the area grid, ft
    std::optional<double> concentration_at_point = {};        // COC at (x, y, z), mg/L

    // The source decay check: the highest admissible rate, and for a refused rate the rate the
    // program suggests (as the window writes it into its box, three significant digits).
    std::optional<double> source_decay_bound = {};  // 1/yr
    std::optional<std::string> suggested_source_decay_rate = {};
    // The source decay rate the results were computed with, 1/yr (0 without a decaying source);
    // lowered_source_decay_rate is set when a policy lowered it to its bound (as batches do).
    double source_decay_rate = 0;
    bool lowered_source_decay_rate = false;

    bool operator==(const Results&) const = default;
};

// Why a run ended before its results were complete.
enum class StopKind {
    None,                   // completed
    EndOfDomain,            // a length search reached domain_length: `substance`, `domain_length`
    SourceDecayTooHigh,     // rate above the bound of the COC's solution: `rate`, `bound`, `suggested_rate`
    SecondZoneDecayTooHigh, // rate above the second zone's bound: `rate`, `bound`, `suggested_rate`
    NoSecondZoneBound,      // the COC never stays above 1.1 × target past x: no rate admissible: `distance`
    NoCocInSecondZone,      // the COC's plume ends within the ethanol zone: `distance` (Le), `plume_length`
    Cancelled,              // stopped on request
    Failed,                 // a run-time error: `error_number`
};

enum class Substance { Ethanol, Coc };

struct Stop {
    StopKind kind = StopKind::None;
    Substance substance = Substance::Coc;
    double domain_length = 0;
    double rate = 0;
    double bound = 0;
    std::string suggested_rate = {};
    double distance = 0;
    double plume_length = 0;
    int error_number = 0;
    std::string text = {};  // the message the desktop shows for it

    bool completed() const { return kind == StopKind::None; }
    bool operator==(const Stop&) const = default;
};

// A message a run gave out, as data: its kind, its parameters by name, and the text and title a
// message box shows.
enum class MessageKind {
    Information,
    EndOfDomain,
    SourceDecayTooHigh,
    SecondZoneDecayTooHigh,
    NoSecondZoneBound,
    NoCocInSecondZone,
    ConcentrationAtPoint,
    ConcentrationTooLow,
    ExactSolution,
    Error,
};

struct RunMessage {
    MessageKind kind = MessageKind::Information;
    std::string title = {};
    std::string text = {};
    std::vector<std::pair<std::string, double>> parameters = {};

    bool operator==(const RunMessage&) const = default;
};

// The exact solution's results, when they were asked for.
struct ExactReport {
    bool computed = false;
    std::string note = {};  // why they were not computed (zero-order decay, a failure, a stop)
    Results results = {};

    bool operator==(const ExactReport&) const = default;
};

struct SiteReport {
    Stop stop = {};
    Results results = {};                    // Domenico's solution
    std::optional<ExactReport> exact = {};  // with Solution::Exact or Solution::Both
    std::vector<RunMessage> messages = {};   // in the order they were given out

    bool completed() const { return stop.completed(); }
};

// ---------------------------------------------------------------------------------------------
// Progress and cancel

struct Progress {
    double done = 0;   // work done of `total` (feet scanned, columns counted, realisations run)
    double total = 0;  // 0 while unknown
};

struct RunControl {
    // Called from the calling thread between blocks of work (an uncertainty run: from any of its
    // threads, one call at a time).
    std::function<void(const Progress&)> progress = {};
    // Asked between blocks of work; true stops the run with StopKind::Cancelled and no results.
    std::function<bool()> cancel = {};
};

// ---------------------------------------------------------------------------------------------
// Calls. None throws for a bad site: a value the model cannot use ends the run with
// StopKind::Failed and its message.

// The plume run the desktop's Run performs for a single dataset: two zones, or COC only (its
// area, or the concentration at the point).
SiteReport run_site(const Site& site, const Options& options = {}, const RunControl& control = {});

// The COC along the centre line (the desktop's concentration-versus-distance profile): 101
// samples, from just off the source to 1.1 × the plume length (COC only, first order) or the
// plume length; two zones: Domenico's run first, its first zone from the real source without
// biodegradation, beyond Le from the virtual source.
// Domenico's solution (the options' solution is not read here).
struct ProfileReport {
    Stop stop = {};
    std::vector<double> distance = {};       // ft
    std::vector<double> concentration = {};  // mg/L; a value not above 0 is not drawn on a log axis
    std::vector<RunMessage> messages = {};

    bool completed() const { return stop.completed(); }
};
ProfileReport run_profile(const Site& site, const Options& options = {}, const RunControl& control = {});

// Uncertainty: realisations of the site with inputs drawn from distributions (Monte Carlo or
// Latin hypercube sampling), each run like run_site (COC-only point results are not sampled).
// A seed gives the same results on any number of threads.
enum class DistributionKind { Fixed, Uniform, LogUniform, Normal, LogNormal, Triangular };

struct InputDistribution {
    std::string input = {};  // a readable input name of Site: "hydraulic_conductivity", "alpha_x", ...
    DistributionKind kind = DistributionKind::Fixed;
    double value = 0;               // fixed
    double mean = 0, sd = 0;        // normal; log-normal: mean and sd of ln(value)
    double mode = 0;                // triangular
    std::optional<double> min = {};  // uniform, log-uniform, triangular; optional truncation of
    std::optional<double> max = {};  // normal and log-normal

    bool operator==(const InputDistribution&) const = default;
};

struct SamplingPlan {
    std::vector<InputDistribution> inputs = {};
    int runs = 1000;
    std::uint64_t seed = 1;
    bool latin_hypercube = false;
    // A distribution of hydraulic_conductivity, hydraulic_gradient or porosity sets each
    // realisation's velocity to K·i/n (seepage_velocity).
};

// BeyondDomain: the plume reached the end of the domain, so it is longer than the domain; its
// length (and, when the ethanol zone reached the end, its Le) is +infinity, "> domain", and its
// area is not known. It reaches every receptor within the domain.
enum class RealisationStatus { Completed, BeyondDomain, Stopped, Failed, Cancelled };

struct RealisationReport {
    int index = 0;               // 1-based
    std::vector<double> values = {};  // drawn, in the plan's input order
    RealisationStatus status = RealisationStatus::Completed;
    Stop stop = {};                   // why it stopped or failed
    Results results = {};             // of the solution the options ask for (exact when exact alone)
};

struct ResultPercentiles {
    double p5 = 0, p10 = 0, p50 = 0, p90 = 0, p95 = 0, mean = 0;
};

struct UncertaintyReport {
    Stop stop = {};  // Failed for a plan that cannot run (an unknown input, a bad distribution)
    std::vector<RealisationReport> realisations = {};
    int completed = 0, beyond_domain = 0, stopped = 0, failed = 0, cancelled = 0;
    // Over the completed realisations and those beyond the domain (whose length is +infinity: a
    // percentile that falls among them is +infinity, "longer than the domain").
    ResultPercentiles ethanol_zone_length = {}, plume_length = {}, plume_area = {};

    // The share of the realisations with a length (completed or beyond the domain) whose plume
    // reaches `distance` ft; NaN when none has a length or the distance lies beyond the domain of
    // one that went beyond it.
    double probability_of_reaching(double distance) const;
};
UncertaintyReport run_uncertainty(const Site& site, const Options& options, const SamplingPlan& plan,
                                  const RunControl& control = {});

// ---------------------------------------------------------------------------------------------
// Names as the faces write them.

std::string_view to_string(PlumeModel value);     // "two-zone", "coc-only"
std::string_view to_string(CocOnlyResult value);  // "area", "point"
std::string_view to_string(Simulation value);     // "steady", "transient"
std::string_view to_string(DecayOrder value);     // "first", "zero"
std::string_view to_string(Solution value);       // "domenico", "exact", "both"
std::string_view to_string(StopKind value);       // "completed", "end-of-domain", ...
std::string_view to_string(MessageKind value);    // "information", "end-of-domain", ...
std::string_view to_string(DistributionKind value);  // "fixed", "uniform", "log-uniform", ...
std::string_view to_string(RealisationStatus value); // "completed", "beyond domain", "stopped", "failed", "cancelled"

// The input fields of Site by readable name, in the table's order: for faces and bindings that
// address inputs by name (a notebook, a page, the uncertainty plan).
const std::vector<std::string_view>& site_input_names();
// The field of `site` with that readable name; nothing for an unknown name.
double* site_input(Site& site, std::string_view name);
const double* site_input(const Site& site, std::string_view name);

}  // namespace kestrava
