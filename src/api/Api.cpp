// The library API (kestrava/kestrava.h) over the model: a site read into a run state as the
// desktop reads its boxes, the model's one plume run, its messages and stops handed back as data.
// Nothing here writes a file.
#include "kestrava/kestrava.h"

#include "core/Frontend.h"
#include "core/RunError.h"
#include "core/SiteInputs.h"
#include "model/plume/SourceMass.h"
#include "core/NumberFormat.h"
#include "core/RunState.h"
#include "core/TextToNumber.h"
#include "model/solutions/CheckedMath.h"
#include "model/plume/CenterlineProfile.h"
#include "model/exact/ExactPlume.h"
#include "model/plume/PlumeRun.h"
#include "model/plume/PointRun.h"
#include "model/solutions/PointSolution.h"
#include "model/plume/Searches.h"
#include "model/plume/SourceDecay.h"
#include "model/uncertainty/Uncertainty.h"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace kestrava {
namespace {

// The front end of a library call: messages are kept as data, progress goes to the caller's
// callback, and the caller's cancel is asked whenever progress is reported.
class LibraryFrontend : public Frontend {
public:
    // Keeps a reference to the caller's RunControl, so the control must outlive this front end;
    // each call below builds both on its own stack.
    explicit LibraryFrontend(const RunControl& control) : control_(control) {}

    // Of the events a run sends, only four are acted on: messages become RunMessages, progress is
    // passed on, and a suggested source decay rate is kept. Any other event is ignored.
    void handle(const FrontendEvent& e) override
    {
        if (const auto* shown = std::get_if<event::ShowMessage>(&e)) {
            const Message& m = shown->message;
            // The message box's prompt becomes the RunMessage text, and the event's named
            // parameters go with it.
            messages.push_back({shown->kind, m.title, m.prompt, shown->parameters});
        } else if (const auto* maximum = std::get_if<event::ProgressMaximum>(&e)) {
            // A new maximum restarts progress at 0 of that total, so the caller sees the total
            // before any value.
            total_ = maximum->maximum;
            report(0);
        } else if (const auto* value = std::get_if<event::ProgressValue>(&e)) {
            report(value->value);
        } else if (const auto* rate = std::get_if<event::SuggestSourceDecayRate>(&e)) {
            // A later suggestion replaces an earlier one; pointRun reads the last one given.
            suggestion = rate->text;
        }
    }

    // True when the caller asks to stop before the run starts.
    bool cancelledBefore() const { return control_.cancel && control_.cancel(); }

    // Filled during the run and moved into the report after guarded returns, so even a failed or
    // cancelled run hands back what it said.
    std::vector<RunMessage> messages;
    std::optional<std::string> suggestion;

private:
    // Progress first, then cancel, so a caller that decides from what it just saw is heard at
    // once. A cancel only files a stop request here and throws nothing; the run acts on the
    // request.
    void report(double done)
    {
        if (control_.progress)
            control_.progress({done, total_});
        if (control_.cancel && control_.cancel())
            stopRequest().request();
    }

    const RunControl& control_;
    double total_ = 0;
};

// An input in single precision, as the window reads its box; RunError 6 naming it when beyond.
float single(std::string_view name, double value)
{
    // Rewraps the narrowing failure so the message names the input: a velocity of 1e39 gives error
    // 6 with "velocity = " and that value in fixed notation.
    try {
        return narrowToSingle(value);
    } catch (const RunError&) {
        throw RunError(ErrorNumber::Overflow, standardDescription(6) + ": " + std::string(name) + " = " +
                                                  std::to_string(value) + " is beyond the single-precision range");
    }
}

// The zones as the run reads them: each value rounded to single precision first, then checked and
// read as a typed zone is (its text is the shortest that reads back as that float), so the
// messages name the values a program gave.
SourceZones zonesOf(const Site& s, const Options& o)
{
    // No zones means the plain rectangle from source_width and coc_source_concentration.
    if (s.source_zones.empty())
        return {};
    SourceZoneTexts texts;
    for (std::size_t i = 0; i < s.source_zones.size(); ++i) {
        const std::string zone = "source_zones[" + std::to_string(i) + "]";
        // Each value goes to float and then to its shortest text with a period mark, so
        // readSourceZones below reads back exactly the float a program's value rounds to.
        texts.push_back({formatShortest(single(zone + ".width", s.source_zones[i].width), '.'),
                         formatShortest(single(zone + ".concentration", s.source_zones[i].concentration), '.')});
    }
    // The model check comes before the zones are read: the count, the COC-only model and
    // first-order COC decay decide whether zones may be used at all. A problem ends the run with
    // error 5.
    if (const auto problem = sourceZonesModelProblem(texts.size(), o.model == PlumeModel::CocOnly,
                                                     o.coc_decay == DecayOrder::First))
        throw RunError(ErrorNumber::InvalidArgument, standardDescription(5) + ": " + *problem);
    return readSourceZones(texts, '.');
}

// The run state a single run of the window reads (ReadInputs, the source decay rate, the time).
RunState stateOf(const Site& s, const Options& o)
{
    // Each input is narrowed by name, so an overflow reports the readable name of the value that
    // failed.
    RunState rs;
    rs.Vel = single("velocity", s.velocity);
    rs.REth = single("ethanol_retardation", s.ethanol_retardation);
    rs.RCoc = single("coc_retardation", s.coc_retardation);
    rs.AlfaX = single("alpha_x", s.alpha_x);
    rs.AlfaY = single("alpha_y", s.alpha_y);
    rs.AlfaZ = single("alpha_z", s.alpha_z);
    rs.Zs = single("source_thickness", s.source_thickness);
    rs.Ys = single("source_width", s.source_width);
    rs.C0Coc = single("coc_source_concentration", s.coc_source_concentration);
    // Zones override the rectangle: the outer zone's width replaces Ys and the inner zone's
    // concentration replaces C0Coc, for the checks and the rate below.
    SourceZones zones = zonesOf(s, o);
    if (!zones.empty()) {
        rs.Ys = zones.back().width;
        rs.C0Coc = zones.front().concentration;
    }
    rs.C0Eth = single("ethanol_source_concentration", s.ethanol_source_concentration);
    rs.EthTh = single("ethanol_threshold_concentration", s.ethanol_threshold_concentration);
    rs.CocMCL = single("coc_target_concentration", s.coc_target_concentration);
    // The domain length alone stays in double precision, as the header states.
    rs.DomainLen = s.domain_length;
    rs.ColSp = single("grid_dx", s.grid_dx);
    rs.RowSp = single("grid_dy", s.grid_dy);
    // Only the rate of the chosen order is read; the other rate field keeps the RunState default,
    // so an unused rate never triggers an overflow.
    if (o.ethanol_decay == DecayOrder::First) {
        rs.LamdaEth = single("ethanol_decay_rate", s.ethanol_decay_rate);
        rs.EthOrder = 1;
    } else {
        rs.GammaEth = single("ethanol_zero_order_rate", s.ethanol_zero_order_rate);
        rs.EthOrder = 0;
    }
    if (o.coc_decay == DecayOrder::First) {
        rs.LamdaCoc = single("coc_decay_rate", s.coc_decay_rate);
        rs.CocOrder = 1.0f;
    } else {
        rs.GammaCoc = single("coc_zero_order_rate", s.coc_zero_order_rate);
        rs.CocOrder = 0.0f;
    }
    // A nonzero source mass wins over source_decay_rate, negative values included.
    // SourceDecayFromMass gets the double-precision site values and the zones, and only its rate
    // is narrowed. This call must stay before the move of zones below.
    if (o.decaying_source && s.source_mass != 0)  // read as the window reads a source mass (run/SourceMassRate.h)
        rs.Ks = single("source_decay_rate",
                       SourceDecayFromMass(s.velocity, s.porosity, zones, s.source_width, s.source_thickness,
                                           s.coc_source_concentration, s.source_mass)
                           .rate);
    else
        rs.Ks = o.decaying_source ? single("source_decay_rate", s.source_decay_rate) : 0.0f;
    // A single zone is left out: it is the rectangle that Ys and C0Coc already describe.
    if (zones.size() > 1)
        rs.Zones = std::move(zones);
    // A steady run is the 100-year run; the site's time is read only for a transient one.
    rs.SimTime = o.simulation == Simulation::Transient ? single("time", s.time) : 100.0f;
    rs.ObsX = single("x", s.x);
    rs.ObsY = single("y", s.y);
    rs.ObsZ = single("z", s.z);
    const bool point = o.coc_only_result == CocOnlyResult::Point;
    // With the two-zone model the COC-only result choice is ignored.
    rs.RunMode = o.model == PlumeModel::TwoZone ? kRunTwoZone : (point ? kRunCocOnlyConcentration : kRunCocOnlyArea);
    return rs;
}

bool isPoint(const Options& o) { return o.model == PlumeModel::CocOnly && o.coc_only_result == CocOnlyResult::Point; }

// The stop carries the error's number and the failure text that the desktop would show.
Stop failed(const RunError& e) { return {.kind = StopKind::Failed, .error_number = e.number(), .text = failureMessage(e)}; }

// Runs `body` under the rules of every call: a stop request ends it as Cancelled without
// results, a RunError as Failed.
template <class Report, class Body>
void guarded(Report& report, LibraryFrontend& ui, Body&& body)
{
    try {
        // A cancel that is already true stops the run before any input is read, through the same
        // Cancelled path.
        if (ui.cancelledBefore())
            throw RunCancelled();
        body();
    } catch (const RunCancelled&) {
        // Cancelled wipes any partial results by resetting the whole report. A RunError keeps what
        // the body had already written and only sets the stop.
        report = Report{};
        report.stop = {.kind = StopKind::Cancelled, .text = "Stopped on request"};
    } catch (const RunError& e) {
        report.stop = failed(e);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like run-time error 7, not thrown past the library
        // boundary.
        report.stop = failed(RunError(7, "Out of memory"));
    }
}

// The COC at the observation point, after the single-zone source decay check.
void pointRun(RunState& rs, LibraryFrontend& ui, SiteReport& report)
{
    // RunPoint also runs the source decay check, so a refused rate arrives here as a stop together
    // with the suggestion event.
    PlumeOutcome point = RunPoint(rs, ui);
    report.results = std::move(point.results);
    report.results.suggested_source_decay_rate = ui.suggestion;
    report.stop = std::move(point.stop);
    if (!report.stop.completed()) {
        // The stop gets the suggested rate and the text of the last message given, which is the
        // message that explains the stop; it gets an empty text if there was none.
        report.stop.suggested_rate = ui.suggestion.value_or("");
        report.stop.text = ui.messages.empty() ? std::string() : ui.messages.back().text;
    }
}

// The exact solution's results of the same run state.
ExactReport exactRun(const RunState& rs, const Options& o, Frontend& ui)
{
    ExactReport exact;
    const bool twoZone = o.model == PlumeModel::TwoZone;
    try {
        // A reason not to compute, such as zero-order decay, leaves computed false with that
        // reason as the note.
        if (auto why = ExactNotApplicable(rs, twoZone)) {
            exact.note = *why;
            return exact;
        }
        Results& r = exact.results;
        if (isPoint(o)) {
            r.concentration_at_point = ExactCocOnlyPoint(rs);
        } else {
            const ExactResults e = twoZone ? ExactTwoZone(rs, &ui) : ExactCocOnlyArea(rs, &ui);
            // Le and its concentrations are reported only when positive, and only for two zones: a
            // COC-only plume has no ethanol zone.
            if (twoZone && e.Le > 0) {
                r.ethanol_zone_length = e.Le;
                r.concentration_at_le = e.Cl;
                r.virtual_source_concentration = e.Cv;
            }
            if (e.PlumeLen > 0)
                r.plume_length = e.PlumeLen;
            // The area is left empty when the plume has no length, or when the COC's plume ends
            // inside the ethanol zone.
            if (e.PlumeLen > 0 && !(twoZone && NoCocInSecondZone(e.Le, e.PlumeLen))) {
                r.plot_width = e.PlotWidth;
                r.plume_area = e.PlumeArea;
            }
        }
        r.source_decay_rate = rs.Ks;
        exact.computed = true;
    } catch (const RunError& e) {
        // Only RunError is caught here. A RunCancelled passes on to guarded, which cancels the
        // whole call.
        exact.note = failureMessage(e);
    }
    return exact;
}

Distribution distributionOf(const InputDistribution& d)
{
    Distribution out;
    out.kind = d.kind;
    out.value = d.value;
    out.mean = d.mean;
    out.sd = d.sd;
    out.mode = d.mode;
    // Bounds not given keep Distribution's own defaults rather than being set to some number.
    if (d.min)
        out.min = *d.min;
    if (d.max)
        out.max = *d.max;
    return out;
}

ResultPercentiles percentilesOfResults(const Percentiles& p) { return {p.P5, p.P10, p.P50, p.P90, p.P95, p.mean}; }

// These three are the inputs of K·i/n: a draw of any of them recomputes each realisation's
// velocity.
bool setsVelocity(std::string_view name)
{
    return name == "hydraulic_conductivity" || name == "hydraulic_gradient" || name == "porosity";
}

struct InputField {
    std::string_view name;
    // A pointer to a double member, so one table serves both reading and writing any numeric field
    // of any Site.
    double Site::*field;
};

// The fields of Site by readable name (the table of inputs, core/SiteInputs.h, holds the rest of
// what is known of each).
constexpr std::array<InputField, 28> kInputs{{
    {"hydraulic_conductivity", &Site::hydraulic_conductivity},
    {"hydraulic_gradient", &Site::hydraulic_gradient},
    {"porosity", &Site::porosity},
    {"velocity", &Site::velocity},
    {"alpha_x", &Site::alpha_x},
    {"alpha_y", &Site::alpha_y},
    {"alpha_z", &Site::alpha_z},
    {"source_thickness", &Site::source_thickness},
    {"source_width", &Site::source_width},
    {"domain_length", &Site::domain_length},
    {"grid_dx", &Site::grid_dx},
    {"grid_dy", &Site::grid_dy},
    {"ethanol_source_concentration", &Site::ethanol_source_concentration},
    {"ethanol_decay_rate", &Site::ethanol_decay_rate},
    {"ethanol_zero_order_rate", &Site::ethanol_zero_order_rate},
    {"ethanol_threshold_concentration", &Site::ethanol_threshold_concentration},
    {"ethanol_retardation", &Site::ethanol_retardation},
    {"coc_source_concentration", &Site::coc_source_concentration},
    {"source_decay_rate", &Site::source_decay_rate},
    {"source_mass", &Site::source_mass},
    {"coc_decay_rate", &Site::coc_decay_rate},
    {"coc_zero_order_rate", &Site::coc_zero_order_rate},
    {"coc_target_concentration", &Site::coc_target_concentration},
    {"coc_retardation", &Site::coc_retardation},
    {"time", &Site::time},
    {"x", &Site::x},
    {"y", &Site::y},
    {"z", &Site::z},
}};

}  // namespace

// Each input is narrowed to float before the checked multiply and divide, as the window's
// Calculate does. The defaults give 3650 × 0.005 / 0.2 = 91.25 ft/yr, the default velocity.
// run_uncertainty catches RunError from this call.
double seepage_velocity(const Site& site)
{
    return checked::div(checked::mul(narrowToSingle(site.hydraulic_conductivity), narrowToSingle(site.hydraulic_gradient)),
                        narrowToSingle(site.porosity));
}

SiteReport run_site(const Site& site, const Options& options, const RunControl& control)
{
    SiteReport report;
    LibraryFrontend ui(control);
    guarded(report, ui, [&] {
        // stateOf runs inside guarded, so a value beyond single precision or a bad zone set ends
        // as Failed rather than throwing to the caller.
        RunState rs = stateOf(site, options);
        if (isPoint(options)) {
            pointRun(rs, ui, report);
        } else {
            // RefusedRate::Stop ends the run on a rate above its bound instead of lowering it, as
            // a single window run does.
            PlumeOutcome run = RunPlume(rs, ui, PlumePolicy{options.model, RefusedRate::Stop, 0});
            report.stop = std::move(run.stop);
            report.results = std::move(run.results);
        }
        // The exact solution runs only after a completed Domenico run, and on the same run state.
        if (options.solution != Solution::Domenico && report.completed())
            report.exact = exactRun(rs, options, ui);
    });
    report.messages = std::move(ui.messages);
    return report;
}

ProfileReport run_profile(const Site& site, const Options& options, const RunControl& control)
{
    ProfileReport report;
    LibraryFrontend ui(control);
    guarded(report, ui, [&] {
        RunState rs = stateOf(site, options);
        std::optional<CenterlineProfile> profile;
        if (options.model == PlumeModel::CocOnly) {
            // The COC-only profile checks the source decay itself. A refused rate stops with its
            // rate and bound; this stop has no text or suggested rate.
            CheckSourceDecay(rs, ui);
            if (rs.Ks > rs.KsMax) {
                report.stop = {.kind = StopKind::SourceDecayTooHigh, .rate = rs.Ks, .bound = rs.KsMax};
                return;
            }
            // The profile length comes from a source that does not decay; the samples use Ks.
            const Decay coc = CocDecay(rs);
            // The last argument, 0, searches the length without source decay; the samples below
            // use the real Ks.
            const LengthSearch length = FindLength(rs, ui, rs.RCoc, rs.SimTime, coc, rs.C0Coc, rs.CocMCL, 0);
            if (!length.found()) {
                report.stop = {.kind = StopKind::EndOfDomain, .substance = Substance::Coc, .domain_length = rs.DomainLen};
                return;
            }
            // First order: 1.1 × the found length, so the curve is drawn a little past the target;
            // with a length of 500 ft the samples reach 550 ft.
            const double end = IsFirstOrder(coc) ? 1.1 * length.length : length.length;
            profile = SampleCenterline(rs, ui, rs.SimTime, rs.C0Coc, rs.C0Coc, Rate(coc), end, end);
        } else {
            // Two zones need the full plume run first, since Le, Cv and the plume length come from
            // its state.
            PlumeOutcome run = RunPlume(rs, ui, PlumePolicy{PlumeModel::TwoZone, RefusedRate::Stop, 0});
            if (!run.stop.completed()) {
                report.stop = std::move(run.stop);
                return;
            }
            // The second zone's source is Cv; the first zone's rate argument is 0, so it does not
            // biodegrade up to Le.
            profile = SampleCenterline(rs, ui, rs.SimTime, rs.C0Coc, rs.Cv, 0, rs.PlumeLen, rs.Le);
        }
        // Any stop returns before this point, which leaves both vectors empty.
        report.distance.assign(profile->x.begin(), profile->x.end());
        report.concentration.assign(profile->c.begin(), profile->c.end());
    });
    report.messages = std::move(ui.messages);
    return report;
}

double UncertaintyReport::probability_of_reaching(double distance) const
{
    // Only completed and beyond-domain realisations count; stopped, failed and cancelled ones are
    // neither in the numerator nor the denominator.
    int withLength = 0, reaching = 0;
    for (const RealisationReport& r : realisations) {
        if (r.status != RealisationStatus::Completed && r.status != RealisationStatus::BeyondDomain)
            continue;
        // One realisation beyond the domain with a domain shorter than the distance makes the
        // whole answer unknown, whatever the others say.
        if (r.status == RealisationStatus::BeyondDomain && distance > r.stop.domain_length)
            return std::numeric_limits<double>::quiet_NaN();  // beyond what that realisation knows
        ++withLength;
        // A beyond-domain length is +infinity, so it always reaches. Example: lengths 500 and 800
        // plus one beyond a 10000 ft domain, at distance 600, give 2 of 3; at 20000 ft they give
        // NaN.
        if (r.results.plume_length.value_or(0) >= distance)
            ++reaching;
    }
    return withLength == 0 ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(reaching) / withLength;
}

namespace {

// With source zones, a drawn source width (the outer zone's) or source concentration (the inner
// zone's) scales every zone alike, so the zones keep their shape.
void scaleZones(Site& site, double Site::*field, double drawn)
{
    // Only the source width and the COC source concentration describe the zones; every other draw
    // leaves them as they are.
    if (site.source_zones.empty() || (field != &Site::source_width && field != &Site::coc_source_concentration))
        return;
    const bool width = field == &Site::source_width;
    const double base = width ? site.source_zones.back().width : site.source_zones.front().concentration;
    // Catches a zero, negative or NaN base, any of which would make the scale factor meaningless.
    if (!(base > 0))
        return;  // the run names the zone that is wrong
    // Every zone scales by drawn/base: widths 50 and 100 with a drawn width of 150 become 75 and
    // 150.
    for (Site::Zone& z : site.source_zones)
        (width ? z.width : z.concentration) *= drawn / base;
}

}  // namespace

UncertaintyReport run_uncertainty(const Site& site, const Options& options, const SamplingPlan& plan,
                                  const RunControl& control)
{
    UncertaintyReport report;
    // The engine's inputs start empty and are filled in plan order, in step with `fields`, so
    // value k of a realisation goes to fields[k].
    UncertaintyPlan engine{{}, plan.runs, plan.seed, plan.latin_hypercube};
    std::vector<double Site::*> fields;
    bool velocityFromDarcy = false;
    for (const InputDistribution& d : plan.inputs) {
        const auto it = std::find_if(kInputs.begin(), kInputs.end(), [&](const InputField& f) { return f.name == d.input; });
        // An unknown name fails the whole plan before any realisation runs.
        if (it == kInputs.end()) {
            report.stop = {.kind = StopKind::Failed, .error_number = 5, .text = "Invalid procedure call or argument: no input named '" + d.input + "'"};
            return report;
        }
        fields.push_back(it->field);
        velocityFromDarcy = velocityFromDarcy || setsVelocity(d.input);
        engine.inputs.push_back({d.input, distributionOf(d)});
    }
    // A realisation runs like run_site, without progress or messages of its own.
    auto evaluate = [&](const std::vector<double>& values) -> RealisationResult {
        // Each realisation works on its own copy of the site, so concurrent realisations share
        // only read-only captures.
        Site drawn = site;
        for (std::size_t k = 0; k < values.size(); ++k) {
            drawn.*fields[k] = values[k];
            scaleZones(drawn, fields[k], values[k]);
        }
        Options alone = options;
        // Point results are not sampled, so each realisation computes the area. Both becomes
        // Domenico alone, and the exact solution runs only when it alone is asked for.
        alone.coc_only_result = CocOnlyResult::Area;
        const bool exactAlone = options.solution == Solution::Exact;
        alone.solution = exactAlone ? Solution::Exact : Solution::Domenico;
        try {
            // Velocity is recomputed after all draws, so it overrides a drawn velocity in the same
            // plan.
            if (velocityFromDarcy)
                drawn.velocity = seepage_velocity(drawn);
        } catch (const RunError& e) {
            return {RealisationStatus::Failed, failureMessage(e), 0, 0, 0};
        }
        const SiteReport r = run_site(drawn, alone, {});
        if (r.stop.kind == StopKind::Failed)
            return {RealisationStatus::Failed, r.stop.text, 0, 0, 0, 0};
        const Results& res = exactAlone && r.exact && r.exact->computed ? r.exact->results : r.results;
        constexpr double kBeyond = std::numeric_limits<double>::infinity();
        // Censored, not lost: the plume length is +infinity, and so is Le when ethanol itself
        // reached the end; otherwise Le is the length already found.
        if (r.stop.kind == StopKind::EndOfDomain)  // longer than the domain: censored, not stopped
            return {RealisationStatus::BeyondDomain, r.stop.text,
                    r.stop.substance == Substance::Ethanol ? kBeyond : res.ethanol_zone_length.value_or(0), kBeyond,
                    0, r.stop.domain_length};
        // A stopped realisation keeps whatever lengths it reached, with no area.
        if (!r.completed())
            return {RealisationStatus::Stopped, r.stop.text.empty() ? std::string("Stopped") : r.stop.text,
                    res.ethanol_zone_length.value_or(0), res.plume_length.value_or(0), 0, 0};
        return {RealisationStatus::Completed, "", res.ethanol_zone_length.value_or(0), res.plume_length.value_or(0),
                res.plume_area.value_or(0), 0};
    };
    // Realisations may report from several threads; the lock makes the caller's progress callback
    // see one call at a time.
    std::mutex progressMutex;
    UncertaintyHooks hooks;
    if (control.progress)
        hooks.progress = [&](int done, int total) {
            std::lock_guard lock(progressMutex);
            control.progress({static_cast<double>(done), static_cast<double>(total)});
        };
    if (control.cancel)
        hooks.stopRequested = control.cancel;
    hooks.realisation = [&](const Realisation& r) {
        RealisationReport out;
        out.index = r.index;
        out.values = r.values;
        out.status = r.result.status;
        if (r.result.status != RealisationStatus::Completed)
            out.stop.text = r.result.reason;
        // Failed, Cancelled and BeyondDomain get their own stop kinds; every other status keeps
        // None, and any status other than Completed carries its reason in the text.
        out.stop.kind = r.result.status == RealisationStatus::Failed        ? StopKind::Failed
                        : r.result.status == RealisationStatus::Cancelled   ? StopKind::Cancelled
                        : r.result.status == RealisationStatus::BeyondDomain ? StopKind::EndOfDomain
                                                                             : StopKind::None;
        if (r.result.status == RealisationStatus::BeyondDomain)
            out.stop.domain_length = r.result.DomainLen;
        // The ethanol zone length is reported for two zones only; the area only for completed
        // realisations, since beyond the domain it is not known.
        if (r.result.status == RealisationStatus::Completed || r.result.status == RealisationStatus::Stopped ||
            r.result.status == RealisationStatus::BeyondDomain) {
            if (options.model == PlumeModel::TwoZone)
                out.results.ethanol_zone_length = r.result.Le;
            out.results.plume_length = r.result.PlumeLen;
        }
        if (r.result.status == RealisationStatus::Completed)
            out.results.plume_area = r.result.PlumeArea;
        report.realisations.push_back(std::move(out));
    };
    try {
        // The counts and percentiles come from the engine; the per-realisation reports were
        // already pushed by the hook.
        const UncertaintyResults results = RunUncertainty(engine, evaluate, hooks);
        report.completed = results.completed;
        report.beyond_domain = results.beyondDomain;
        report.stopped = results.stopped;
        report.failed = results.failed;
        report.cancelled = results.cancelled;
        report.ethanol_zone_length = percentilesOfResults(results.Le);
        report.plume_length = percentilesOfResults(results.PlumeLen);
        report.plume_area = percentilesOfResults(results.PlumeArea);
    } catch (const std::invalid_argument& e) {
        // The engine rejects a plan it cannot run, such as a bad distribution, with
        // invalid_argument; that becomes error 5 with its text.
        report.stop = {.kind = StopKind::Failed, .error_number = 5, .text = std::string("Uncertainty run: ") + e.what()};
    }
    return report;
}

std::string_view to_string(PlumeModel value) { return value == PlumeModel::TwoZone ? "two-zone" : "coc-only"; }
std::string_view to_string(CocOnlyResult value) { return value == CocOnlyResult::Area ? "area" : "point"; }
std::string_view to_string(Simulation value) { return value == Simulation::Steady ? "steady" : "transient"; }
std::string_view to_string(DecayOrder value) { return value == DecayOrder::First ? "first" : "zero"; }

std::string_view to_string(Solution value)
{
    switch (value) {
    case Solution::Domenico: return "domenico";
    case Solution::Exact: return "exact";
    // The last case breaks to the return after the switch, so a value outside the enum also gets a
    // name.
    case Solution::Both: break;
    }
    return "both";
}

std::string_view to_string(StopKind value)
{
    switch (value) {
    case StopKind::None: return "completed";
    case StopKind::EndOfDomain: return "end-of-domain";
    case StopKind::SourceDecayTooHigh: return "source-decay-too-high";
    case StopKind::SecondZoneDecayTooHigh: return "second-zone-decay-too-high";
    case StopKind::NoSecondZoneBound: return "no-second-zone-bound";
    case StopKind::NoCocInSecondZone: return "no-coc-in-second-zone";
    case StopKind::Cancelled: return "cancelled";
    case StopKind::Failed: break;
    }
    return "failed";
}

std::string_view to_string(MessageKind value)
{
    switch (value) {
    case MessageKind::Information: return "information";
    case MessageKind::EndOfDomain: return "end-of-domain";
    case MessageKind::SourceDecayTooHigh: return "source-decay-too-high";
    case MessageKind::SecondZoneDecayTooHigh: return "second-zone-decay-too-high";
    case MessageKind::NoSecondZoneBound: return "no-second-zone-bound";
    case MessageKind::NoCocInSecondZone: return "no-coc-in-second-zone";
    case MessageKind::ConcentrationAtPoint: return "concentration-at-point";
    case MessageKind::ConcentrationTooLow: return "concentration-too-low";
    case MessageKind::ExactSolution: return "exact-solution";
    case MessageKind::Error: break;
    }
    return "error";
}

std::string_view to_string(DistributionKind value) { return toString(value); }
std::string_view to_string(RealisationStatus value) { return toString(value); }

const std::vector<std::string_view>& site_input_names()
{
    // The table of inputs' order; the batch file is no input of a site.
    static const std::vector<std::string_view> names = [] {
        // Built once, on first call, from the table of inputs; entries whose unit is a file name
        // are left out.
        std::vector<std::string_view> all;
        for (const SiteInput& input : siteInputs())
            if (input.unit != UnitKind::FileName)
                all.push_back(input.name);
        return all;
    }();
    return names;
}

double* site_input(Site& site, std::string_view name)
{
    // A linear search over the 28 entries of kInputs; an unknown name gives nullptr.
    for (const InputField& f : kInputs)
        if (f.name == name)
            return &(site.*f.field);
    return nullptr;
}

const double* site_input(const Site& site, std::string_view name)
{
    // Casting away const is only used to share the search; the result goes back out as a pointer
    // to const.
    return site_input(const_cast<Site&>(site), name);
}

}  // namespace kestrava
