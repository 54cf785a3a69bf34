// The model's inner loops evaluated several lanes at a time, at the widest instruction set of
// the machine that runs them: SSE2 (every x86-64), AVX2 or AVX-512, chosen once at run time.
// Each lane performs the scalar evaluation's IEEE operations in their written order (the build
// never contracts to FMA), so every instruction set gives the results of the scalar path bit for
// bit; the choice changes only the speed.
#pragma once

#include <cstddef>
#include <span>

namespace kestrava::detail {

struct FirstOrderConstants;
struct ZeroOrderConstants;

enum class InstructionSet { Portable, Avx2, Avx512 };

// Whether this machine (processor and operating system) executes the set.
bool isAvailable(InstructionSet set);

// The widest available set, or the set limitInstructionSet chose; the model's loops use it.
InstructionSet widestInstructionSet();

// Makes the model's loops use `set` (if available, else the widest): for speed comparisons only,
// since every set gives the same results.
void limitInstructionSet(InstructionSet set);

const char* nameOf(InstructionSet set);

// The distances one centre-line block evaluates: 4, 8 or 16.
int centerlineBlockLanes(InstructionSet set);
constexpr int kMaxCenterlineBlockLanes = 16;

// centerlineConcentration at x[0..centerlineBlockLanes(set)) into conc; false (conc unspecified)
// where some distance leaves the plain path and must be evaluated one by one (CenterlineLanes.h).
// Requires lanesApply(c).
bool centerlineBlock(InstructionSet set, const FirstOrderConstants& c, const double* x, double* conc);
bool centerlineBlock(InstructionSet set, const ZeroOrderConstants& c, const double* x, double* conc);

// The factors of columnFactors(c, x[k], 0) for k in [0, centerlineBlockLanes(set)): source term,
// Wy and Tz; false (the factors unspecified) where some distance leaves the plain path
// (CenterlineLanes.h: columnLanes). Requires lanesApply(c).
bool columnBlock(InstructionSet set, const FirstOrderConstants& c, const double* x, double* source, double* Wy,
                 double* Tz);
bool columnBlock(InstructionSet set, const ZeroOrderConstants& c, const double* x, double* source, double* Wy,
                 double* Tz);

// out[k] = erfcMagnitude(magnitudes[k] / W) for every k; requires every quotient below 1e18.
void erfcMagnitudesOf(InstructionSet set, std::span<const float> magnitudes, double W, std::span<double> out);

// out[k] = exponential(x[k]) for every k.
void exponentialsOf(InstructionSet set, std::span<const double> x, std::span<double> out);

}  // namespace kestrava::detail
