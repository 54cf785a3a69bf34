// Mass discharge across a control plane and the dissolved mass of a plume.
//
// The Domenico-type solutions and the exact solution both write the concentration as the source
// concentration times a factor along the flow times a transverse and a vertical factor, each a
// difference of two Erf (Erfc) values that integrates over its axis to twice the source's extent
// whatever the spread: ∫ [Erf((y + Ys/2)/W) − Erf((y − Ys/2)/W)] dy = 2·Ys over all y, and the
// vertical factor (even in z) to 2·Zs over the aquifer below the water table (z >= 0). So
//
//   ∫∫ C dy dz = Ys·Zs·C1(x, t),
//
// and for a source of zones, whose transverse factor is the zones' weighted sum,
// Σ (C_i − C_(i+1))·W_i·Zs·C1(x, t)/C_1 (EffectiveSourceWidth in place of Ys),
//
// C1 the one-dimensional solution along the flow: Domenico's source term over the divisor 2
// (first order: C0·e^(−Ks·t)·S/2; zero order: C0·A − P, clamped at 0 as the concentration is),
// and for the exact solution its value on the centre line without transverse spreading.
//
// Mass discharge (advective, across the plane at x): n·v·∫∫ C dy dz, n the effective porosity and
// v the pore velocity. The dissolved mass: n·∫ Ys·Zs·C1 dx over the whole plume.
//
// Two-zone plumes (RunMode 1) take the chain's zones: up to Le the COC from the real source
// without biodegradation, beyond Le from the virtual source Cv with the COC's rate, at the true
// distance from the source, as the plume area counts its columns.
//
// Units: ft, yr, mg/L in; ft²·mg/L for the cross-section integral, g/day and kg/yr for the
// discharge, kg for the mass. Failures of the point solutions are their RunErrors.
#pragma once

#include "core/RunState.h"
#include "model/exact/ExactPlume.h"
#include "model/solutions/PointParameters.h"

namespace kestrava {

// 1 ft³ = 0.3048³ m³ = 28.316846592 L exactly; a year of 365.25 days (as the unit conversions).
inline constexpr double kLitresPerCubicFoot = 28.316846592;
inline constexpr double kDaysPerYear = 365.25;

// mg/yr to g/day and to kg/yr; ft³·mg/L to kg.
inline double GramsPerDay(double milligramsPerYear) { return milligramsPerYear * 1e-3 / kDaysPerYear; }
inline double KilogramsPerYear(double milligramsPerYear) { return milligramsPerYear * 1e-6; }

// n·v·I in mg/yr, I = ∫∫ C dy dz in ft²·mg/L and v in ft/yr.
inline double MassDischargeMilligramsPerYear(double porosity, double velocity, double crossSection)
{
    return porosity * velocity * crossSection * kLitresPerCubicFoot;
}

// Domenico's one-dimensional solution C1 (mg/L) at distance x: the concentration at (x, 0, 0)
// with both transverse factors at their full value 2.
double OneDimensionalConcentration(const Transport& tr, const Source& source, const Decay& decay, double x, double C0);

// ∫∫ C dy dz (ft²·mg/L) across the plane at x > 0 of the run state's plume at SimTime (two zones
// with its Le and Cv when RunMode is 1, else the COC only from C0Coc).
double CrossSectionIntegral(const RunState& rs, double x);

// The same for the exact solution, whose two-zone chain has its own Le and Cv.
double ExactCrossSectionIntegral(const RunState& rs, const ExactResults& exact, double x);

// The COC on the centre line (the highest concentration across the plane) at x, in mg/L.
double CenterlineConcentrationAt(const RunState& rs, double x);

// A distance beyond which the plume at SimTime holds nothing that matters: past the front
// (v′·t, and the decay's own speed) by 12 widths of the longitudinal spread.
double PlumeReach(const RunState& rs);

// n·∫ ∫∫ C dy dz dx over the plume (Domenico's, and the exact solution's), in kg.
double DissolvedMassKg(const RunState& rs, double porosity);
double ExactDissolvedMassKg(const RunState& rs, const ExactResults& exact, double porosity);

}  // namespace kestrava
