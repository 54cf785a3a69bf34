// The source mass as an input of the table: every face derives the source decay rate from it the
// same way, k_s = Q·C0/M0 with Q = v·n·W·Z. The reference is the formula worked out here in SI
// units (m, s, g/m³) from the texts of random projects in US and SI units, independently of the
// program's conversions.
#include "run/SourceMassRate.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "run/PlumeOverTime.h"
#include "run/ProjectFile.h"
#include "run/ReadInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kestrava {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kSecondsPerYear = 365.25 * 86400;

struct RandomSite {
    double v, n, W, Z, C0, M0;  // in the project's units: ft/yr or m/d, ft or m, mg/L, kg
};

// k_s in 1/yr from a site in `system`: Q in m³/s, Q·C0 in g/s (mg/L = g/m³), M0 in g.
double expectedRate(const RandomSite& s, UnitSystem system)
{
    const bool si = system == UnitSystem::SI;
    const double velocity = si ? s.v / 86400 : s.v * kMetresPerFoot / kSecondsPerYear;  // m/s
    const double metres = si ? 1.0 : kMetresPerFoot;
    const double Q = velocity * s.n * (s.W * metres) * (s.Z * metres);
    return Q * s.C0 / (s.M0 * 1000) * kSecondsPerYear;
}

TEST(SourceMassRate, ProjectsInEitherSystemDeriveTheFormulasRate)
{
    std::mt19937_64 random(23);
    auto logUniform = [&](double lo, double hi) {
        return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(random));
    };
    for (const UnitSystem system : {UnitSystem::US, UnitSystem::SI}) {
        for (int i = 0; i < 200; ++i) {
            const RandomSite s{logUniform(0.01, 1e3), logUniform(0.01, 0.5), logUniform(1, 300), logUniform(0.1, 30),
                               logUniform(1e-3, 1e3), logUniform(1e-2, 1e6)};
            Project p;
            p.units = system;
            auto text = [](double v) { return formatShortest(v, '.'); };
            applyOverride(p, "velocity", text(s.v));
            applyOverride(p, "porosity", text(s.n));
            applyOverride(p, "source_width", text(s.W));
            applyOverride(p, "source_thickness", text(s.Z));
            applyOverride(p, "coc_source_concentration", text(s.C0));
            applyOverride(p, "source_mass", text(s.M0));
            std::optional<SourceMassDecay> derived;
            const MainWindowInputs in = runInputsOf(p, &derived);
            ASSERT_TRUE(derived) << "site " << i;
            const double expected = expectedRate(s, system);
            // The SI texts pass through feet once (12 significant digits, Units.h).
            EXPECT_NEAR(derived->rate / expected - 1, 0, 1e-10) << "site " << i;
            // The run reads it as a typed rate: the derived rate in single precision.
            EXPECT_EQ(ReadSingleRunState(in).Ks, static_cast<float>(derived->rate)) << "site " << i;
        }
    }
}

TEST(SourceMassRate, TheMassReplacesTheRateOnlyForADecayingSource)
{
    struct Case {
        const char* name;
        bool decaying;
        const char* mass;
        float ks;  // the run's source decay rate
    };
    const float fromMass = static_cast<float>(51.6782450304 / 5000);  // the default site, 5000 kg
    const Case cases[] = {
        {"constant source, no mass", false, "", 0.0f},
        {"constant source, a mass given", false, "5000", 0.0f},
        {"decaying source, no mass: the rate box", true, "", 0.15f},
        {"decaying source, blank mass: the rate box", true, "   ", 0.15f},
        {"decaying source with a mass", true, "5000", fromMass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowInputs in = MainWindowInputs::defaults();
        in.ChkDecaySr = c.decaying;
        in.set("source_mass", c.mass);
        EXPECT_EQ(sourceDecayRateOf(in, '.'), c.ks);
        EXPECT_EQ(derivedSourceDecay(in, '.').has_value(), c.ks == fromMass);
    }
}

TEST(SourceMassRate, AMassOutsideItsRangeIsRefusedByName)
{
    for (const char* mass : {"0", "-5"}) {
        MainWindowInputs in = MainWindowInputs::defaults();
        in.ChkDecaySr = true;
        in.set("source_mass", mass);
        try {
            ReadSingleRunState(in);
            ADD_FAILURE() << mass << " kg was accepted";
        } catch (const RunError& e) {
            EXPECT_NE(e.description().find("source_mass (Source Mass) must be above 0"), std::string::npos)
                << e.description();
        }
    }
}

TEST(SourceMassRate, ProjectsKeepTheMassAndReadTheEarlierSection)
{
    Project p;
    applyOverride(p, "source_mass", "5000");
    EXPECT_TRUE(p.inputs.ChkDecaySr);  // giving a mass asks for a decaying source
    const Project back = projectFromJson(projectToJson(p), "site.kestrava.json");
    EXPECT_EQ(back.inputs["source_mass"], "5000");
    EXPECT_TRUE(back.inputs.ChkDecaySr);

    // Earlier files held it in a section of its own, which set the decaying source.
    const Project earlier = projectFromJson(
        R"({"format": "kestrava-project", "version": 2, "source_mass": {"value": 2500, "unit": "kg"}})", "old.json");
    EXPECT_EQ(earlier.inputs["source_mass"], "2500");
    EXPECT_TRUE(earlier.inputs.ChkDecaySr);
    EXPECT_EQ(earlier.findSection("source_mass"), nullptr);  // saved as the input from now on

    for (const char* bad : {R"({"value": -3, "unit": "kg"})", R"({"value": 3, "unit": "lb"})", R"("3 kg")"}) {
        const std::string file =
            std::string(R"({"format": "kestrava-project", "version": 2, "source_mass": )") + bad + "}";
        try {
            projectFromJson(file, "old.json");
            ADD_FAILURE() << bad << " was accepted";
        } catch (const RunError& e) {
            EXPECT_NE(e.description().find("source_mass"), std::string::npos) << e.description();
        }
    }
}

}  // namespace
}  // namespace kestrava
