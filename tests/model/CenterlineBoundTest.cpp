// The proof that lets a length scan pass over stretches of the centre line: its premise (the true
// solution falls with distance), the proof itself (every stretch it certifies stays above the
// target at every foot, with no failure, on random plumes and on targets met exactly at a foot)
// and the scans built on it (the foot of the foot-by-foot loop, PlainLoops.h).
#include "model/solutions/CenterlineBound.h"

#include "PlainLoops.h"
#include "core/RunError.h"
#include "model/solutions/DecayConstants.h"
#include "model/plume/Searches.h"
#include "support/DefaultRunState.h"
#include "support/RecordingFrontend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kestrava {
namespace {

using testing::centerline;
using testing::Outcome;
using testing::plainScan;
using testing::Scan;

// A random first-order plume with a steady source: velocities, dispersivities and times over
// several decades, λ from 0 to fast decay, sources from a few feet to thousands.
struct RandomPlume {
    RunState rs = testing::defaultRunState();
    Scan scan{true, 0, 0, 0, 0};

    explicit RandomPlume(std::mt19937_64& random)
    {
        auto logUniform = [&](double lo, double hi) {
            return static_cast<float>(std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(random)));
        };
        rs.Vel = logUniform(0.1, 2000);
        rs.AlfaX = logUniform(0.01, 500);
        rs.AlfaY = logUniform(1e-4, 100);
        rs.AlfaZ = logUniform(1e-6, 10);
        rs.Ys = logUniform(1, 5000);
        rs.Zs = logUniform(0.5, 100);
        const int kind = std::uniform_int_distribution<int>(0, 3)(random);
        scan.rate = kind == 0 ? 0.0f : logUniform(1e-6, kind == 1 ? 1e-2 : 5);
        scan.t = logUniform(0.1, 1e5);
        scan.C0 = logUniform(1e-3, 1e5);
    }
};

// The true solution S*(x) in long double (erfc of the C library) for v'·t = P, αx = A, λ from Q.
long double trueLongitudinal(long double x, long double P, long double A, long double Q)
{
    const long double D = 2 * std::sqrt(A * P);
    return std::exp(x * (1 - Q) / (2 * A)) * std::erfc((x - P * Q) / D) +
           std::exp(x * (1 + Q) / (2 * A)) * std::erfc((x + P * Q) / D);
}

TEST(CenterlineBound, TrueSolutionFallsWithDistance)
{
    std::mt19937_64 random(21);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int plume = 0; plume < 2000; ++plume) {
        const long double P = std::pow(10.0L, -1 + 7 * unit(random));
        const long double A = std::pow(10.0L, -2 + 4 * unit(random));
        const long double Q = plume % 4 == 0 ? 1 : 1 + std::pow(10.0L, -8 + 9 * unit(random));
        long double previous = trueLongitudinal(0, P, A, Q);
        for (long double x = 0.5L; x < 4 * P * Q + 100 * std::sqrt(A * P); x *= 1.05L) {
            const long double S = trueLongitudinal(x, P, A, Q);
            if (!std::isfinite(S) || S < 1e-4000L)
                break;
            ASSERT_LE(S, previous * (1 + 1e-15L)) << "P = " << P << ", A = " << A << ", Q = " << Q << ", x = " << x;
            previous = S;
        }
    }
}

// Every stretch the proof certifies is above the target at every foot of the public point
// solution, and no foot fails. The targets sit just below, at and just above the concentration
// at a foot inside or at the end of the stretch, so the proof is tried where it matters; the test
// also requires it to certify a fair share of them, so that it checks the proof at work.
TEST(CenterlineBound, CertifiedStretchesStayAboveTheTargetAtEveryFoot)
{
    std::mt19937_64 random(5);
    long long tried = 0;
    long long certified = 0;
    long long close = 0;  // certified with the target at the next foot's concentration
    for (int plume = 0; plume < 400; ++plume) {
        RandomPlume p(random);
        const detail::FirstOrderConstants c = detail::constantsOf(TransportOf(p.rs, 1, p.scan.t), SourceOf(p.rs, 0),
                                                                  FirstOrderDecay{p.scan.rate}, p.scan.C0);
        for (int k = 0; k < 8; ++k) {
            const double a = std::floor(std::exp(std::uniform_real_distribution<double>(0, std::log(2e5))(random)));
            const double b = a + std::floor(std::exp(std::uniform_real_distribution<double>(0, std::log(4096))(random)));
            // (foot, factor): well below the end's concentration, just below it, the next foot's
            // concentration (the scan's situation just before the crossing), just above that, and
            // a target met inside the stretch (never certifiable).
            const std::pair<double, double> kTargets[] = {
                {b, 0.9}, {b, 1 - 1e-5}, {b + 1, 1}, {b + 1, 1 + 1e-7}, {std::floor((a + b) / 2), 1}};
            for (const auto& [at, factor] : kTargets) {
                double reference;
                try {
                    reference = centerline(p.rs, p.scan, at);
                } catch (const RunError&) {
                    continue;
                }
                const float target = static_cast<float>(reference * factor);
                if (!detail::stretchesProvable(c, target))
                    continue;
                ++tried;
                if (!detail::certifiedAbove(c, a, b, target))
                    continue;
                ++certified;
                close += at > b;
                for (double x = a; x <= b; x += 1) {
                    double conc = 0;
                    ASSERT_NO_THROW(conc = centerline(p.rs, p.scan, x)) << "x = " << x;
                    ASSERT_GT(conc, target) << "plume " << plume << ", stretch " << a << "-" << b << ", x = " << x;
                }
            }
        }
    }
    EXPECT_GT(certified, tried / 4) << certified << " of " << tried;
    EXPECT_GT(close, certified / 4) << close << " of " << certified;
}

// Zero order and a decaying source are never passed over: their concentration need not fall.
TEST(CenterlineBound, OnlySteadyFirstOrderSourcesAreProvable)
{
    const RunState rs = testing::defaultRunState();
    const Transport tr = TransportOf(rs, 1, 10);
    EXPECT_TRUE(detail::stretchesProvable(detail::constantsOf(tr, SourceOf(rs, 0), FirstOrderDecay{0.1f}, 100), 0.005f));
    EXPECT_FALSE(detail::stretchesProvable(detail::constantsOf(tr, SourceOf(rs, 0.01f), FirstOrderDecay{0.1f}, 100), 0.005f));
    EXPECT_FALSE(detail::stretchesProvable(detail::constantsOf(tr, SourceOf(rs, 0), ZeroOrderDecay{0.1f}, 100), 0.005f));
    EXPECT_FALSE(detail::stretchesProvable(detail::constantsOf(tr, SourceOf(rs, 0), FirstOrderDecay{-0.1f}, 100), 0.005f));
    EXPECT_FALSE(detail::stretchesProvable(detail::constantsOf(tr, SourceOf(rs, 0), FirstOrderDecay{0.1f}, 100), 0.0f));
}

// The length search over random plumes finds the foot of the foot-by-foot loop, with targets met
// exactly at a foot (the concentration there, as a single-precision number), just above it, and
// never met within the domain.
TEST(CenterlineBound, ScansFindTheFootByFootLength)
{
    std::mt19937_64 random(9);
    int reached = 0;
    for (int plume = 0; plume < 300; ++plume) {
        RandomPlume p(random);
        p.rs.DomainLen = 30000;
        const double at = std::floor(std::exp(std::uniform_real_distribution<double>(0, std::log(29000))(random)));
        float target;
        try {
            target = static_cast<float>(centerline(p.rs, p.scan, at) * (plume % 3 == 0 ? 1 : 1 + 1e-7));
        } catch (const RunError&) {
            continue;
        }
        if (plume % 10 == 0)
            target = std::nextafter(0.0f, 1.0f) * 1e3f;  // tiny: the plume rarely falls below it
        const Outcome expected = plainScan(p.rs, p.scan, target, p.rs.DomainLen);
        testing::RecordingFrontend ui;
        Outcome found;
        try {
            FindLengthFirstOrder(p.rs, ui, 1, p.scan.t, p.scan.rate, p.scan.C0, target, 0);
            found = {p.rs.PlumeLen, 0};
        } catch (const RunError& e) {
            found = {0, e.number()};
        }
        ui.discardMessages();  // "Plume has reached the end of the domain" where the target is not met
        EXPECT_EQ(found.length, expected.length) << "plume " << plume;
        EXPECT_EQ(found.failure, expected.failure) << "plume " << plume;
        reached += expected.length > 0;
    }
    EXPECT_GT(reached, 150);
}

}  // namespace
}  // namespace kestrava
