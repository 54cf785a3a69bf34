/*
 * Derives a first-order source decay rate from the source's total mass. The ground-water flow
 * through the source face times the source concentration gives the mass leaving each year, and
 * that flux divided by the mass gives the rate. Every input is checked before use, and the result
 * carries a readable derivation of each number.
 */
#include "model/SourceMass.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "model/MassDischarge.h"

#include <cmath>

namespace kestrava {
namespace {

void requireNonNegative(double value, const char* what)
{
    // Zero passes, so any zero factor gives a flow or flux of 0 and a rate of 0; NaN and
    // infinities fail.
    if (!std::isfinite(value) || value < 0)
        throw RunError(ErrorNumber::InvalidArgument,
                       std::string("Source mass: the ") + what + " must be a number of 0 or more, not " +
                           formatShortest(value, '.'));
}

}  // namespace

SourceMassDecay SourceDecayFromMass(double velocity, double porosity, double width, double thickness,
                                    double concentration, double massKg)
{
    // The mass divides the flux, so only it must be strictly above 0.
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
    d.massFlux = KilogramsPerYear(d.flow * concentration * kLitresPerCubicFoot);
    // For example, 2 kg/yr leaving a 100 kg source gives 0.02 /yr.
    d.rate = d.massFlux / massKg;
    auto g = [](double v) { return formatShortest(v, '.'); };
    d.derivation = "k_s = Q·C0/M0 with Q = v·n·W·Z = " + g(velocity) + " ft/yr × " + g(porosity) + " × " + g(width) +
                   " ft × " + g(thickness) + " ft = " + g(d.flow) + " ft³/yr; Q·C0 = " + g(d.flow) + " ft³/yr × " +
                   g(concentration) + " mg/L × 28.316846592 L/ft³ = " + g(d.massFlux) + " kg/yr; k_s = " +
                   g(d.massFlux) + " kg/yr ÷ " + g(massKg) + " kg = " + g(d.rate) + " /yr";
    return d;
}

}  // namespace kestrava
