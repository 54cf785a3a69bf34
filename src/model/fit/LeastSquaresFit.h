// Bounded nonlinear least squares for calibration, solved by Ceres Solver (Levenberg–Marquardt),
// and the statistics a calibration reports beside its estimates: 95 % intervals, the
// parameters' correlation and the residual standard error.
//
// The parameters θ live in the solver's space (a calibration fits the logarithm of a positive
// input); each is one parameter block, so a profile can hold one fixed while the others move.
// Derivatives are central differences with a fixed step in θ: the model's point solution holds its
// inputs in single precision, so a step near the double's resolution would only see rounding.
//
// Intervals (Bates & Watts 1988, ch. 2 and 6): from the covariance s²·(JᵀJ)⁻¹ with Student's t
// where the problem is well conditioned (more residuals than parameters, no estimate on a bound,
// the scaled JᵀJ's reciprocal condition number at least kWellConditioned); otherwise by profile
// likelihood: each parameter is moved, the others refitted, until the sum of squares reaches
// S·(1 + t²/(n − p)). Covariance intervals are symmetric in θ, so asymmetric in a logarithmically
// fitted input.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrava {

// Fills the residuals for the parameters θ; false when θ lies outside the model's domain (a
// failing evaluation), which makes the solver refuse the step and try a shorter one.
using ResidualFunction = std::function<bool(std::span<const double> theta, std::span<double> residuals)>;

struct LeastSquaresProblem {
    ResidualFunction residuals;
    int residualCount = 0;
    std::vector<double> start;  // θ, one per parameter
    std::vector<double> lower;  // bounds in θ (±infinity when none)
    std::vector<double> upper;
    double step = 1e-4;         // central-difference step in θ
    // Asked before every evaluation; when it answers true the solve ends by raising RunCancelled.
    std::function<bool()> stopRequested;
};

struct LeastSquaresSolution {
    std::vector<double> theta;
    std::vector<double> residuals;
    double sumOfSquares = 0;
    bool converged = false;
    int iterations = 0;
    std::string solverReport;  // Ceres's one-line summary
};

// Minimises the sum of squared residuals from the problem's start. `fixed`, when given, holds
// the parameters it marks at their values in `start` (a profile). RunError 5 when the residuals
// cannot be evaluated at the start; RunCancelled when the problem's stop was requested.
LeastSquaresSolution solveLeastSquares(const LeastSquaresProblem& problem, std::span<const bool> fixed = {});

// The Jacobian of the residuals at θ (row-major: residualCount × parameters), by the problem's
// central differences (one-sided next to a bound or where one side cannot be evaluated).
std::vector<double> residualJacobian(const LeastSquaresProblem& problem, std::span<const double> theta);

enum class IntervalMethod { Covariance, ProfileLikelihood };

inline constexpr double kWellConditioned = 1e-6;

struct ParameterInterval {
    double lower = 0;  // in θ
    double upper = 0;
    bool lowerAtBound = false;  // the interval reached the bound before the level: it is open there
    bool upperAtBound = false;
};

struct FitStatistics {
    IntervalMethod method = IntervalMethod::Covariance;
    std::vector<ParameterInterval> intervals;  // in θ, one per parameter
    // Row-major p × p correlation of the estimates from s²·(JᵀJ)⁻¹; nothing when JᵀJ is singular.
    std::optional<std::vector<double>> correlation;
    double reciprocalCondition = 0;  // of JᵀJ scaled to a unit diagonal
    int degreesOfFreedom = 0;        // n − p
    double residualStandardError = 0;  // s = √(S / (n − p))
    double confidence = 0.95;
};

// RunError 5 when there are no more residuals than parameters (no interval can be formed);
// RunCancelled when the problem's stop was requested.
FitStatistics fitStatistics(const LeastSquaresProblem& problem, const LeastSquaresSolution& solution,
                            double confidence = 0.95);

}  // namespace kestrava
