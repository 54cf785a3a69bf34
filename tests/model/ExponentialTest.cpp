// The model's own exponential (Exponential.h) and the lane-wise kernels (LaneKernels.h).
//
// Reference: the C library's exp. The model's exponential follows the same published scheme, so
// the two agree to within 1 ulp everywhere (both are within 0.52 ulp of the exact value) and bit
// for bit in all but rare cases; the special values (overflow and underflow thresholds,
// subnormal results, ±0, ±inf, NaN) must match exactly. Every lane-wise kernel, at every
// instruction set this machine executes, must give the scalar result bit for bit.
#include "model/solutions/ErfcCore.h"
#include "model/solutions/Exponential.h"
#include "model/solutions/LaneKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <random>
#include <vector>

namespace kestrava {
namespace {

using namespace detail;

// The distance in units in the last place between two finite doubles of the same sign, or
// between a double and 0 (counted in subnormal steps).
std::int64_t ulpsApart(double a, double b)
{
    auto ordered = [](double v) {
        const auto bits = std::bit_cast<std::int64_t>(v);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

struct ArgumentRange {
    const char* name;
    double lo, hi;
    bool singlePrecision;  // the argument rounded to single precision first, as Erfc's exponent
};

class ExponentialRange : public ::testing::TestWithParam<ArgumentRange> {};

// 10^7 random arguments per range: within 1 ulp of the C library's exp everywhere.
TEST_P(ExponentialRange, WithinOneUlpOfTheLibrary)
{
    const ArgumentRange& range = GetParam();
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> uniform(range.lo, range.hi);
    long long differing = 0;
    constexpr int kArguments = 10'000'000;
    for (int k = 0; k < kArguments; ++k) {
        double x = uniform(random);
        if (range.singlePrecision)
            x = static_cast<float>(x);
        const double own = exponential(x);
        const double library = std::exp(x);
        if (bitsOf(own) != bitsOf(library)) {
            ++differing;
            ASSERT_LE(ulpsApart(own, library), 1) << "exp(" << x << "): " << own << " vs " << library;
        }
    }
    // Both round a result within 0.52 ulp: they may differ only where the exact value lies
    // within a few hundredths of an ulp of a rounding boundary (measured: below 0.08 %).
    EXPECT_LT(differing, kArguments / 500) << differing << " of " << kArguments << " differ by 1 ulp";
}

INSTANTIATE_TEST_SUITE_P(
    ModelArguments, ExponentialRange,
    ::testing::Values(
        // The Erfc fit's exponents, rounded to single precision, down to where erfc is 0.
        ArgumentRange{"ErfcExponents", -790, 0, true},
        // Source-term exponents, decay factors and far-field products, the whole double range.
        ArgumentRange{"Negative", -750, 0, false}, ArgumentRange{"Positive", 0, 710, false},
        ArgumentRange{"Small", -1, 1, false}, ArgumentRange{"Tiny", -1e-12, 1e-12, false},
        // Subnormal results and the two-step scale of both signs.
        ArgumentRange{"SubnormalResults", -745.2, -708, false}, ArgumentRange{"LargeScale", 512, 709.78, false}),
    [](const ::testing::TestParamInfo<ArgumentRange>& info) { return std::string(info.param.name); });

TEST(Exponential, SpecialValuesAsTheLibrary)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double largestFinite = 709.782712893384;   // exp gives 1.7976931348622732e308
    const double smallestNonZero = -745.1332191019411;  // exp gives 4.9e-324
    for (double x : {0.0, -0.0, 1e-300, -1e-300, 0x1p-54, -0x1p-54, 0x1p-55, 0x1.fffffffffffffp-55, 1.0, -1.0,
                     512.0, -512.0, 511.99999999999994, 1024.0, -1024.0, 1e300, -1e300, largestFinite,
                     std::nextafter(largestFinite, inf), 710.0, -708.3964185322641, -708.4, -709.0,
                     -744.44007192138122, smallestNonZero, std::nextafter(smallestNonZero, -inf), -746.0,
                     DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, inf, -inf}) {
        EXPECT_EQ(bitsOf(exponential(x)), bitsOf(std::exp(x))) << "exp(" << x << ")";
    }
    EXPECT_TRUE(std::isnan(exponential(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(exponential(largestFinite), 1.7976931348622732e308);
    EXPECT_EQ(exponential(std::nextafter(largestFinite, inf)), inf);
    EXPECT_EQ(exponential(smallestNonZero), DBL_TRUE_MIN);
    EXPECT_EQ(exponential(-746.0), 0.0);
}

// The committed table is the one its script writes from 60-digit values of 2^(k/128).
TEST(Exponential, TableIsTheScriptsOutput)
{
    const std::filesystem::path written = std::filesystem::temp_directory_path() / "kestrava_exp_table_test.h";
    const std::string command = std::string(KESTRAVA_PYTHON) + " " + KESTRAVA_SOURCE_DIR + "/tools/exp_table.py " +
                                written.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto text = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string committed = text(std::filesystem::path(KESTRAVA_SOURCE_DIR) / "src/model/solutions/ExpTable.h");
    EXPECT_FALSE(committed.empty());
    EXPECT_EQ(text(written), committed);
    std::filesystem::remove(written);
}

// The instruction sets this machine executes.
std::vector<InstructionSet> availableSets()
{
    std::vector<InstructionSet> sets;
    for (InstructionSet s : {InstructionSet::Portable, InstructionSet::Avx2, InstructionSet::Avx512})
        if (isAvailable(s))
            sets.push_back(s);
    return sets;
}

class LaneKernels : public ::testing::TestWithParam<InstructionSet> {};

// Random arguments of every magnitude the model meets and every special case, mixed in each
// vector, and counts that leave a remainder for the scalar tail.
TEST_P(LaneKernels, ExponentialsEqualTheScalarPath)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> wide(-800, 800);
    std::uniform_real_distribution<double> exponentOfTen(-320, 320);
    std::vector<double> x;
    for (int k = 0; k < 4'000'000; ++k) {
        switch (k % 4) {
        case 0: x.push_back(wide(random)); break;
        case 1: x.push_back(std::copysign(std::pow(10.0, exponentOfTen(random)), wide(random))); break;
        case 2: x.push_back(static_cast<float>(wide(random))); break;
        default: x.push_back(wide(random) / 1000); break;
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double special : {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN(), 709.782712893384,
                           709.7827128933841, -745.1332191019411, -745.14, DBL_TRUE_MIN, 512.0, -512.0, 1024.0})
        x.insert(x.begin() + static_cast<long>(random() % x.size()), special);
    x.push_back(-3.0);  // an odd count
    std::vector<double> lanes(x.size());
    exponentialsOf(GetParam(), x, lanes);
    for (std::size_t k = 0; k < x.size(); ++k) {
        const double scalar = exponential(x[k]);
        if (std::isnan(scalar))
            ASSERT_TRUE(std::isnan(lanes[k])) << x[k];
        else
            ASSERT_EQ(bitsOf(lanes[k]), bitsOf(scalar)) << "exp(" << x[k] << ")";
    }
}

TEST_P(LaneKernels, ErfcMagnitudesEqualTheScalarPath)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<float> magnitude(0, 3000);
    std::uniform_real_distribution<double> spread(1, 200);
    for (int round = 0; round < 200; ++round) {
        // Every count up to two vectors of the widest set (the rest after the full chunks goes
        // through padded lanes), then long rows with each of the rests.
        std::vector<float> m(round < 34 ? round + 1 : 10'001 - round % 17);
        for (float& v : m)
            v = round % 5 == 0 ? std::floor(magnitude(random)) : magnitude(random);  // grid-like and random
        m[0] = 0;
        const double W = round == 1 ? 100.0 : spread(random);
        std::vector<double> out(m.size());
        erfcMagnitudesOf(GetParam(), m, W, out);
        for (std::size_t k = 0; k < m.size(); ++k)
            ASSERT_EQ(bitsOf(out[k]), bitsOf(erfcMagnitude(m[k] / W))) << m[k] << " / " << W;
    }
}

INSTANTIATE_TEST_SUITE_P(OnThisMachine, LaneKernels, ::testing::ValuesIn(availableSets()),
                         [](const ::testing::TestParamInfo<InstructionSet>& info) {
                             std::string name = nameOf(info.param);
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace kestrava
