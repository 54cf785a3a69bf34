/*
 * Fits parameters by bounded Levenberg–Marquardt in Ceres and derives interval statistics from the
 * fit. evaluate wraps the caller's residual function and turns a stop, a RunError or a non-finite
 * residual into a refused evaluation. differentiate builds Jacobian columns from it, and
 * ResidualCost hands both to Ceres with one size-1 block per parameter. solveLeastSquares runs the
 * solve in place on a copy of the start, and residualJacobian reuses the same differences.
 * fitStatistics chooses covariance intervals or, failing its checks, profile likelihood, which
 * calls solveLeastSquares again with one parameter held; every stage asks the problem's stop and
 * ends by throwing RunCancelled.
 */
#include "model/fit/LeastSquaresFit.h"

#include "core/RunError.h"
#include "core/StopRequest.h"

#include <Eigen/Dense>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/tools/roots.hpp>
#include <ceres/ceres.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace kestrava {

namespace {

// The parameter count is taken from the start vector, so lower and upper must hold at least as
// many entries.
std::size_t countOf(const LeastSquaresProblem& problem) { return problem.start.size(); }

// An empty stop function counts as never stopped.
bool stopped(const LeastSquaresProblem& problem) { return problem.stopRequested && problem.stopRequested(); }

// Ends the solve at the next iteration once a stop was requested.
class StopCallback final : public ceres::IterationCallback {
public:
    // Holds a reference: the problem must outlive the Ceres solve that calls this callback.
    explicit StopCallback(const LeastSquaresProblem& problem) : problem_(problem) {}
    ceres::CallbackReturnType operator()(const ceres::IterationSummary&) override
    {
        // SOLVER_ABORT ends the minimiser after the current iteration; solveLeastSquares then
        // checks the stop itself and throws RunCancelled.
        return stopped(problem_) ? ceres::SOLVER_ABORT : ceres::SOLVER_CONTINUE;
    }

private:
    const LeastSquaresProblem& problem_;
};

// Returns false rather than throwing for every failure the solver can recover from: a stop, a
// RunError from the model, a refusal from the residual function or any non-finite residual. Ceres
// treats false as an infeasible point and shortens the step.
bool evaluate(const LeastSquaresProblem& problem, std::span<const double> theta, std::vector<double>& residuals)
{
    // The vector is sized and zeroed before any check, so callers get residualCount entries even
    // on failure; the residual function writes through a span and cannot resize it.
    residuals.assign(static_cast<std::size_t>(problem.residualCount), 0.0);
    if (stopped(problem))
        return false;
    try {
        if (!problem.residuals(theta, residuals))
            return false;
    } catch (const RunError&) {
        return false;
    }
    return std::all_of(residuals.begin(), residuals.end(), [](double r) { return std::isfinite(r); });
}

// One column of the Jacobian: central where both sides evaluate inside the bounds, else one-sided.
bool differentiate(const LeastSquaresProblem& problem, std::vector<double> theta, std::size_t j,
                   std::span<const double> atTheta, std::span<double> column)
{
    // theta is taken by value, so the probes below can overwrite entry j freely.
    const double h = problem.step;
    const double centre = theta[j];
    std::vector<double> plus, minus;
    theta[j] = centre + h;
    // A side is used only if its probe stays within the bound and evaluates; because of the &&, an
    // out-of-bound probe never calls the model.
    const bool havePlus = theta[j] <= problem.upper[j] && evaluate(problem, theta, plus);
    theta[j] = centre - h;
    const bool haveMinus = theta[j] >= problem.lower[j] && evaluate(problem, theta, minus);
    // With h = 1e-4 and both sides available the column is (r(θ+h) − r(θ−h))/0.0002; next to the
    // upper bound only θ−h is used, giving (r(θ) − r(θ−h))/1e-4. With neither side the column is
    // not written and false is returned.
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (havePlus && haveMinus)
            column[i] = (plus[i] - minus[i]) / (2 * h);
        else if (havePlus)
            column[i] = (plus[i] - atTheta[i]) / h;
        else if (haveMinus)
            column[i] = (atTheta[i] - minus[i]) / h;
        else
            return false;
    }
    return true;
}

// The residuals as one Ceres cost with a parameter block of size 1 per parameter.
class ResidualCost final : public ceres::CostFunction {
public:
    // One size-1 block per parameter lets solveLeastSquares hold a single parameter constant for a
    // profile; the blocks are added in θ's order.
    explicit ResidualCost(const LeastSquaresProblem& problem) : problem_(problem)
    {
        set_num_residuals(problem.residualCount);
        for (std::size_t j = 0; j < countOf(problem); ++j)
            mutable_parameter_block_sizes()->push_back(1);
    }

    // Rebuilds θ from the blocks, evaluates once and fills each requested Jacobian block; a block
    // of size 1 is residualCount consecutive values, exactly one column.
    bool Evaluate(double const* const* parameters, double* residuals, double** jacobians) const override
    {
        const std::size_t p = countOf(problem_);
        std::vector<double> theta(p);
        for (std::size_t j = 0; j < p; ++j)
            theta[j] = parameters[j][0];
        std::vector<double> r;
        if (!evaluate(problem_, theta, r))
            return false;
        std::copy(r.begin(), r.end(), residuals);
        if (jacobians == nullptr)
            return true;
        for (std::size_t j = 0; j < p; ++j) {
            // Ceres passes null for blocks it does not need, such as constant ones, so no model
            // evaluations are spent on them.
            if (jacobians[j] == nullptr)
                continue;
            if (!differentiate(problem_, theta, j, r, std::span<double>(jacobians[j], r.size())))
                return false;
        }
        return true;
    }

private:
    const LeastSquaresProblem& problem_;
};

double sumOfSquares(std::span<const double> r)
{
    double s = 0;
    for (double v : r)
        s += v * v;
    return s;
}

}  // namespace

LeastSquaresSolution solveLeastSquares(const LeastSquaresProblem& problem, std::span<const bool> fixed)
{
    const std::size_t p = countOf(problem);
    LeastSquaresSolution solution;
    solution.theta = problem.start;
    {
        std::vector<double> r;
        // The stop is checked first because evaluate returns false when stopped, which would
        // otherwise be reported as a start that cannot be evaluated.
        if (stopped(problem))
            throw RunCancelled();
        if (!evaluate(problem, solution.theta, r))
            throw RunError(ErrorNumber::InvalidArgument,
                           "The fit cannot start: the model cannot be evaluated at the wells with the starting values");
    }
    ceres::Problem ceresProblem;
    // Ceres works directly on solution.theta through these pointers, so the estimates land there
    // without a copy back.
    std::vector<double*> blocks;
    for (double& value : solution.theta)
        blocks.push_back(&value);
    // The cost refers to `problem`, which outlives the solve; Ceres owns the cost object.
    ceresProblem.AddResidualBlock(new ResidualCost(problem), nullptr, blocks);
    for (std::size_t j = 0; j < p; ++j) {
        if (std::isfinite(problem.lower[j]))
            ceresProblem.SetParameterLowerBound(blocks[j], 0, problem.lower[j]);
        if (std::isfinite(problem.upper[j]))
            ceresProblem.SetParameterUpperBound(blocks[j], 0, problem.upper[j]);
        // fixed, when non-empty, needs one entry per parameter; a constant block keeps its start
        // value.
        if (!fixed.empty() && fixed[j])
            ceresProblem.SetParameterBlockConstant(blocks[j]);
    }
    ceres::Solver::Options options;
    options.minimizer_type = ceres::TRUST_REGION;
    options.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    options.linear_solver_type = ceres::DENSE_QR;
    // The tight tolerances let the minimiser run until steps change θ by about 1e-12 relative; the
    // 200-iteration cap ends a slow fit with a termination other than CONVERGENCE.
    options.max_num_iterations = 200;
    options.function_tolerance = 1e-15;
    options.gradient_tolerance = 1e-15;
    options.parameter_tolerance = 1e-12;
    options.logging_type = ceres::SILENT;
    options.minimizer_progress_to_stdout = false;
    // stop lives on this frame and options keeps only its address, so it must stay alive through
    // Solve.
    StopCallback stop(problem);
    options.callbacks.push_back(&stop);
    ceres::Solver::Summary summary;
    ceres::Solve(options, &ceresProblem, &summary);
    if (stopped(problem))
        throw RunCancelled();

    // Only CONVERGENCE counts; reaching the iteration cap reports false while still returning the
    // best θ reached.
    solution.converged = summary.termination_type == ceres::CONVERGENCE;
    solution.iterations = static_cast<int>(summary.iterations.size());
    solution.solverReport = summary.BriefReport();
    // Refills the residuals at the final θ so the sum of squares matches the estimates returned.
    evaluate(problem, solution.theta, solution.residuals);
    solution.sumOfSquares = sumOfSquares(solution.residuals);
    return solution;
}

// Fills a row-major n × p matrix, with column j from differentiate landing at entries i·p + j.
// Unlike inside the solver, any failing evaluation here is an error, since an interval needs every
// column.
std::vector<double> residualJacobian(const LeastSquaresProblem& problem, std::span<const double> theta)
{
    const std::size_t p = countOf(problem);
    const auto n = static_cast<std::size_t>(problem.residualCount);
    std::vector<double> r;
    if (!evaluate(problem, theta, r))
        throw RunError(ErrorNumber::InvalidArgument, "The model cannot be evaluated at the wells with the estimates");
    std::vector<double> jacobian(n * p, std::numeric_limits<double>::quiet_NaN());
    std::vector<double> column(n);
    const std::vector<double> at(theta.begin(), theta.end());
    for (std::size_t j = 0; j < p; ++j) {
        if (!differentiate(problem, at, j, r, column))
            throw RunError(ErrorNumber::InvalidArgument,
                           "The model cannot be evaluated next to the estimates: no interval can be formed");
        for (std::size_t i = 0; i < n; ++i)
            jacobian[i * p + j] = column[i];
    }
    return jacobian;
}

namespace {

// The profile of parameter j: the least sum of squares with θj held at `value`, the others refitted
// from the estimates.
double profileSum(const LeastSquaresProblem& problem, const LeastSquaresSolution& best, std::size_t j, double value)
{
    const std::size_t p = countOf(problem);
    // With one parameter there is nothing to refit, so the profile is the sum of squares at the
    // held value; a failed evaluation counts as infinitely far above any level.
    if (p == 1) {
        std::vector<double> r;
        const std::vector<double> theta{value};
        return evaluate(problem, theta, r) ? sumOfSquares(r) : std::numeric_limits<double>::infinity();
    }
    // A copy of the problem restarts from the estimates with only θj moved, so the refit begins
    // close to its answer.
    LeastSquaresProblem held = problem;
    held.start = best.theta;
    held.start[j] = value;
    const std::unique_ptr<bool[]> fixed(new bool[p]());
    fixed[j] = true;
    try {
        // A RunError becomes infinity, which profileEnd treats as beyond the level; RunCancelled
        // is not caught and ends the whole statistics run.
        return solveLeastSquares(held, std::span<const bool>(fixed.get(), p)).sumOfSquares;
    } catch (const RunError&) {
        return std::numeric_limits<double>::infinity();
    }
}

// Where the profile of parameter j reaches `level` on one side (direction ±1), or the bound.
double profileEnd(const LeastSquaresProblem& problem, const LeastSquaresSolution& best, std::size_t j,
                  double direction, double level, double firstStep, bool& atBound)
{
    const double estimate = best.theta[j];
    const double bound = direction > 0 ? problem.upper[j] : problem.lower[j];
    // excess is negative inside the interval and at least 0 once the profile reaches the level.
    // The stop is checked after each point because the one-parameter profile only evaluates, and a
    // stopped evaluation comes back as infinity rather than RunCancelled.
    auto excess = [&](double value) {
        const double sum = profileSum(problem, best, j, value);
        if (stopped(problem))
            throw RunCancelled();
        return sum - level;
    };
    double inside = estimate;
    double step = firstStep;
    // Walks outward in doubling steps: with firstStep 0.1 it tries the estimate ±0.1, ±0.2, ±0.4
    // and so on, at most 60 times, clamping a try that passes the bound to the bound.
    for (int k = 0; k < 60; ++k) {
        double outside = estimate + direction * step;
        const bool pastBound = direction > 0 ? outside >= bound : outside <= bound;
        if (pastBound)
            outside = bound;
        // The first point at or above the level brackets the crossing with the last point below
        // it; bisection narrows that bracket to a 30-bit tolerance and takes its middle.
        if (excess(outside) >= 0) {
            boost::math::tools::eps_tolerance<double> tolerance(30);
            std::uintmax_t iterations = 100;
            const auto [a, b] = boost::math::tools::bisect(excess, std::min(inside, outside),
                                                           std::max(inside, outside), tolerance, iterations);
            atBound = false;
            return 0.5 * (a + b);
        }
        // Reaching the bound while still below the level leaves the interval open on this side, so
        // the bound itself is returned.
        if (pastBound) {
            atBound = true;
            return bound;
        }
        inside = outside;
        step *= 2;
    }
    // If 60 doublings reach neither the level nor the bound, the last point below the level is
    // returned and marked as at a bound.
    atBound = true;
    return inside;
}

}  // namespace

FitStatistics fitStatistics(const LeastSquaresProblem& problem, const LeastSquaresSolution& solution,
                            double confidence)
{
    const std::size_t p = countOf(problem);
    const auto n = static_cast<std::size_t>(problem.residualCount);
    // s² divides by n − p, so the residuals must outnumber the parameters.
    if (n <= p)
        throw RunError(ErrorNumber::InvalidArgument,
                       "The fit has " + std::to_string(n) + " observations for " + std::to_string(p) +
                           " parameters: an interval needs more observations than parameters");
    FitStatistics stats;
    stats.confidence = confidence;
    stats.degreesOfFreedom = static_cast<int>(n - p);
    const double s2 = solution.sumOfSquares / static_cast<double>(n - p);
    stats.residualStandardError = std::sqrt(s2);
    // The upper (1 − confidence)/2 point: for 0.95 and 8 degrees of freedom this is about 2.306.
    const double t = boost::math::quantile(
        boost::math::complement(boost::math::students_t(stats.degreesOfFreedom), (1 - confidence) / 2));

    if (stopped(problem))
        throw RunCancelled();
    const std::vector<double> jac = residualJacobian(problem, solution.theta);
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> J(
        jac.data(), static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(p));
    const Eigen::MatrixXd JtJ = J.transpose() * J;
    const Eigen::VectorXd diagonal = JtJ.diagonal();
    std::optional<Eigen::MatrixXd> covariance;
    // A zero diagonal entry means a parameter has no effect on the residuals, and no covariance is
    // formed at all.
    if ((diagonal.array() > 0).all()) {
        // Dividing each row and column of JᵀJ by √(JᵀJ)ii gives a unit diagonal, so the condition
        // number no longer depends on the parameters' scales.
        const Eigen::VectorXd scale = diagonal.cwiseSqrt().cwiseInverse();
        const Eigen::MatrixXd scaled = scale.asDiagonal() * JtJ * scale.asDiagonal();
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(scaled);
        const Eigen::VectorXd values = eigen.eigenvalues();
        // The ratio of the smallest to the largest eigenvalue, with a slightly negative smallest
        // eigenvalue from rounding taken as 0.
        stats.reciprocalCondition = values.maxCoeff() > 0 ? std::max(0.0, values.minCoeff()) / values.maxCoeff() : 0;
        // Above 1e-14 the inverse is formed for the correlation and to size the profile's steps,
        // even when it is too poorly conditioned (below kWellConditioned) for covariance
        // intervals.
        if (stats.reciprocalCondition > 1e-14) {
            // With D the scale diagonal, D·scaled⁻¹·D equals (JᵀJ)⁻¹, so this is s²·(JᵀJ)⁻¹.
            covariance = s2 * (scale.asDiagonal() * scaled.inverse() * scale.asDiagonal());
            std::vector<double> correlation(p * p);
            const Eigen::MatrixXd inverse = scaled.inverse();
            // The scale factors cancel in a correlation, so it is read straight from the scaled
            // inverse.
            for (std::size_t a = 0; a < p; ++a)
                for (std::size_t b = 0; b < p; ++b)
                    correlation[a * p + b] = inverse(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)) /
                                             std::sqrt(inverse(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(a)) *
                                                       inverse(static_cast<Eigen::Index>(b), static_cast<Eigen::Index>(b)));
            stats.correlation = std::move(correlation);
        }
    }
    bool onBound = false;
    // Any estimate on its lower or upper bound sends every parameter to the profile method.
    for (std::size_t j = 0; j < p; ++j)
        onBound = onBound || solution.theta[j] <= problem.lower[j] || solution.theta[j] >= problem.upper[j];

    stats.intervals.resize(p);
    if (covariance && !onBound && stats.reciprocalCondition >= kWellConditioned) {
        stats.method = IntervalMethod::Covariance;
        for (std::size_t j = 0; j < p; ++j) {
            const double se = std::sqrt((*covariance)(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(j)));
            ParameterInterval& in = stats.intervals[j];
            in.lower = solution.theta[j] - t * se;
            in.upper = solution.theta[j] + t * se;
            // Covariance intervals are clipped to the bounds and marked open where they meet them.
            if (in.lower <= problem.lower[j]) {
                in.lower = problem.lower[j];
                in.lowerAtBound = true;
            }
            if (in.upper >= problem.upper[j]) {
                in.upper = problem.upper[j];
                in.upperAtBound = true;
            }
        }
        return stats;
    }
    stats.method = IntervalMethod::ProfileLikelihood;
    // For S = 2, n − p = 8 and t = 2.306 the level is 2·(1 + 5.318/8) ≈ 3.33.
    const double level = solution.sumOfSquares * (1 + t * t / static_cast<double>(n - p));
    for (std::size_t j = 0; j < p; ++j) {
        double firstStep = 0.1;
        // When a covariance exists, even one too poor for intervals, t·se sizes the first step,
        // capped at 0.1 in θ.
        if (covariance) {
            const double se = std::sqrt((*covariance)(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(j)));
            if (std::isfinite(se) && se > 0)
                firstStep = std::min(firstStep, t * se);
        }
        ParameterInterval& in = stats.intervals[j];
        in.lower = profileEnd(problem, solution, j, -1, level, firstStep, in.lowerAtBound);
        in.upper = profileEnd(problem, solution, j, +1, level, firstStep, in.upperAtBound);
    }
    return stats;
}

}  // namespace kestrava
