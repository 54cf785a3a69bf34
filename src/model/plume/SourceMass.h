// The source decay rate from the dissolvable mass left in the source, as screening spreadsheets
// derive it: the ground water flowing through the source plane carries the COC away at Q·C0, so
// a source holding M0 loses the fraction Q·C0/M0 of what is left each year (first-order decay of
// the remaining mass, and of the concentration it supplies):
//
//   k_s = Q·C0 / M0,   Q = v·n·W·Z
//
// with v the pore velocity, n the effective porosity and W·Z the source plane (width × thickness).
// In the model's units: Q in ft³/yr, C0 in mg/L (× 28.316846592 L/ft³ gives mg/yr), M0 in kg
// (× 10⁶ mg/kg), k_s in 1/yr.
#pragma once

#include "core/SourceZones.h"

#include <string>

namespace kestrava {

struct SourceMassDecay {
    double flow = 0;       // Q = v·n·W·Z through the source plane, ft³/yr
    double massFlux = 0;   // Q·C0 leaving the source, kg/yr
    double rate = 0;       // k_s = Q·C0/M0, 1/yr
    std::string derivation;  // the formula with the site's numbers, for the outputs
};

// RunError 5 naming the value for a source mass that is not a positive finite number, and for a
// velocity, porosity, width, thickness or concentration that is negative or not finite.
SourceMassDecay SourceDecayFromMass(double velocity, double porosity, double width, double thickness,
                                    double concentration, double massKg);

// The same for a source of zones (ft, mg/L), whose flux sums over them:
// Q·C0 = v·n·Z·Σ (C_i − C_(i+1))·W_i, the outermost C_n·W_n; Q = v·n·W_n·Z is the flow through the
// whole plane. One zone (or none given: `width`, `concentration`) is the rectangle above.
SourceMassDecay SourceDecayFromMass(double velocity, double porosity, const SourceZones& zones, double width,
                                    double thickness, double concentration, double massKg);

}  // namespace kestrava
