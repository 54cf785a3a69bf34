/*
 * Derives a first-order source decay rate from the source mass. It checks the inputs, forms the
 * flow through the source plane and the mass flux that flow carries, divides by the mass, and
 * writes the same arithmetic with the site's numbers as a derivation string. The zoned overload
 * reuses the rectangle one to check the inputs and set the flow, then replaces flux, rate and
 * derivation with a sum over the zones.
 */
#include "model/plume/SourceMass.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "model/plume/MassDischarge.h"

#include <cmath>

namespace kestrava {
namespace {

// Zero passes; NaN and infinities fail isfinite before the comparison.
void requireNonNegative(double value, const char* what)
{
    if (!std::isfinite(value) || value < 0)
        throw RunError(ErrorNumber::InvalidArgument,
                       std::string("Source mass: the ") + what + " must be a number of 0 or more, not " +
                           formatShortest(value, '.'));
}

}  // namespace

SourceMassDecay SourceDecayFromMass(double velocity, double porosity, double width, double thickness,
                                    double concentration, double massKg)
{
    // The mass is the divisor of the rate, so 0 is refused as well as negatives and non-finite
    // values.
    if (!std::isfinite(massKg) || !(massKg > 0))
        throw RunError(ErrorNumber::InvalidArgument,
                       "Source mass: the source mass must be a positive number of kg, not " + formatShortest(massKg, '.'));
    requireNonNegative(velocity, "ground-water velocity");
    requireNonNegative(porosity, "porosity");
    requireNonNegative(width, "source width");
    requireNonNegative(thickness, "source thickness");
    requireNonNegative(concentration, "source concentration");

    SourceMassDecay d;
    d.flow = velocity * porosity * width * thickness;
    // Example: v = 100 ft/yr, n = 0.3, W = 10 ft and Z = 5 ft give Q = 1500 ft³/yr; the mg/yr
    // product then goes through KilogramsPerYear.
    d.massFlux = KilogramsPerYear(d.flow * concentration * kLitresPerCubicFoot);
    d.rate = d.massFlux / massKg;
    auto g = [](double v) { return formatShortest(v, '.'); };
    d.derivation = "k_s = Q·C0/M0 with Q = v·n·W·Z = " + g(velocity) + " ft/yr × " + g(porosity) + " × " + g(width) +
                   " ft × " + g(thickness) + " ft = " + g(d.flow) + " ft³/yr; Q·C0 = " + g(d.flow) + " ft³/yr × " +
                   g(concentration) + " mg/L × 28.316846592 L/ft³ = " + g(d.massFlux) + " kg/yr; k_s = " +
                   g(d.massFlux) + " kg/yr ÷ " + g(massKg) + " kg = " + g(d.rate) + " /yr";
    return d;
}

SourceMassDecay SourceDecayFromMass(double velocity, double porosity, const SourceZones& zones, double width,
                                    double thickness, double concentration, double massKg)
{
    // A single zone's own width and concentration replace the width and concentration arguments.
    if (zones.size() < 2)
        return zones.empty() ? SourceDecayFromMass(velocity, porosity, width, thickness, concentration, massKg)
                             : SourceDecayFromMass(velocity, porosity, zones.front().width, thickness,
                                                   zones.front().concentration, massKg);
    // Checks the inputs and sets flow with the outermost width and innermost concentration;
    // massFlux, rate and derivation are overwritten below.
    SourceMassDecay d = SourceDecayFromMass(velocity, porosity, zones.back().width, thickness,
                                            zones.front().concentration, massKg);
    double loading = 0;  // Σ (C_i − C_(i+1))·W_i, ft·mg/L
    std::string steps;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        // The outermost zone steps down to 0; zones (4 ft, 10 mg/L) and (10 ft, 2 mg/L) give 8×4 +
        // 2×10 = 52 ft·mg/L.
        const double outer = i + 1 < zones.size() ? zones[i + 1].concentration : 0.0;
        const double step = zones[i].concentration - outer;
        loading += step * zones[i].width;
        steps += (i ? " + " : "") + formatShortest(step, '.') + " mg/L × " + formatShortest(zones[i].width, '.') + " ft";
    }
    auto g = [](double v) { return formatShortest(v, '.'); };
    const double plane = velocity * porosity * thickness;  // ft²/yr per ft of width
    d.massFlux = KilogramsPerYear(plane * loading * kLitresPerCubicFoot);
    d.rate = d.massFlux / massKg;
    d.derivation = "k_s = Q·C0/M0 summed over the zones: Q·C0 = v·n·Z·Σ (C_i − C_(i+1))·W_i = " + g(velocity) +
                   " ft/yr × " + g(porosity) + " × " + g(thickness) + " ft × (" + steps + ") × 28.316846592 L/ft³ = " +
                   g(d.massFlux) + " kg/yr; k_s = " + g(d.massFlux) + " kg/yr ÷ " + g(massKg) + " kg = " + g(d.rate) +
                   " /yr";
    return d;
}

}  // namespace kestrava
