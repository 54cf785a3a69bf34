// The source decay rate from the source mass, k_s = Q·C0/M0 with Q = v·n·W·Z, against the same
// formula worked in SI units (m, s, g/m³) on random sites.
#include "model/plume/SourceMass.h"

#include "core/RunError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kestrava {
namespace {

TEST(SourceMass, RateIsTheFlowThroughTheSourceTimesItsConcentrationOverTheMass)
{
    std::mt19937_64 random(2024);
    auto logUniform = [&](double lo, double hi) {
        return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(random));
    };
    constexpr double m = 0.3048;                   // per ft
    constexpr double secondsPerYear = 365.25 * 86400;
    for (int i = 0; i < 1000; ++i) {
        const double v = logUniform(0.1, 1e4);      // ft/yr
        const double n = logUniform(0.01, 0.5);
        const double W = logUniform(1, 1000), Z = logUniform(0.1, 100);  // ft
        const double C0 = logUniform(1e-3, 1e4);    // mg/L = g/m³
        const double M0 = logUniform(1e-2, 1e7);    // kg
        // SI: Q in m³/s, Q·C0 in g/s, M0 in g, k in 1/s, then per year.
        const double Q = (v * m / secondsPerYear) * n * (W * m) * (Z * m);
        const double expected = Q * C0 / (M0 * 1000) * secondsPerYear;
        const SourceMassDecay d = SourceDecayFromMass(v, n, W, Z, C0, M0);
        EXPECT_NEAR(d.rate / expected - 1, 0, 1e-12) << "site " << i;
        EXPECT_NEAR(d.massFlux / (Q * C0 * secondsPerYear / 1000) - 1, 0, 1e-12) << "site " << i;
    }
}

TEST(SourceMass, DerivationShowsTheFormulaAndItsNumbers)
{
    const SourceMassDecay d = SourceDecayFromMass(91.25, 0.2, 100, 10, 100, 5000);
    EXPECT_EQ(d.flow, 18250);
    EXPECT_NE(d.derivation.find("k_s = Q·C0/M0"), std::string::npos);
    EXPECT_NE(d.derivation.find("18250 ft³/yr"), std::string::npos) << d.derivation;
    EXPECT_NE(d.derivation.find("÷ 5000 kg"), std::string::npos) << d.derivation;
}

TEST(SourceMass, ValuesThatMakeNoRateAreRefusedByName)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v, n, W, Z, C0, M0;
        const char* named;
    };
    const Case cases[] = {
        {91.25, 0.2, 100, 10, 100, 0, "source mass"},   {91.25, 0.2, 100, 10, 100, -1, "source mass"},
        {91.25, 0.2, 100, 10, 100, nan, "source mass"}, {-1, 0.2, 100, 10, 100, 5000, "velocity"},
        {91.25, nan, 100, 10, 100, 5000, "porosity"},   {91.25, 0.2, -100, 10, 100, 5000, "width"},
        {91.25, 0.2, 100, 10, -1, 5000, "concentration"},
    };
    for (const Case& c : cases) {
        try {
            SourceDecayFromMass(c.v, c.n, c.W, c.Z, c.C0, c.M0);
            ADD_FAILURE() << "accepted: " << c.named;
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), 5);
            EXPECT_NE(e.description().find(c.named), std::string::npos) << e.description();
        }
    }
}

}  // namespace
}  // namespace kestrava
