/*
 * Evaluates the solutions' lane-wise kernels (centerline and column blocks, and batches of erfc
 * magnitudes and exponentials), with one compiled copy per instruction set. The portable copy runs
 * on Pair vectors; on x86-64 there are also AVX2 copies on Quad and AVX-512 copies on Octet. Each
 * public entry takes an InstructionSet and switches to the matching copy. The process-wide choice
 * starts at the widest set the CPU supports, is read by widestInstructionSet and is changed by
 * limitInstructionSet; the entries themselves do not consult it.
 */
#include "model/solutions/LaneKernels.h"

// The AVX entries below inline everything they call (flatten), so no vector crosses a call and
// GCC's note that AVX vectors are passed differently without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "model/solutions/CenterlineLanes.h"
#include "model/solutions/ErfcCore.h"
#include "model/solutions/Exponential.h"

#include <atomic>
#include <cstring>

namespace kestrava::detail {
namespace {

// Loads LanesOf<V>::kCount positions from x into lanes, evaluates all of them at once and stores
// as many concentrations into conc, so both arrays must hold that many doubles. The flag from
// centerlineLanes is returned unchanged.
template <class V, class Constants>
inline bool centerlineBlockOf(const Constants& c, const double* x, double* conc)
{
    const LanesOf<V> xs = eachLane<V>([&](int i) { return x[i]; });
    LanesOf<V> out;
    const bool plain = centerlineLanes(c, xs, out);
    for (int i = 0; i < LanesOf<V>::kCount; ++i)
        conc[i] = out[i];
    return plain;
}

// As centerlineBlockOf, but each position gives three outputs written to source, Wy and Tz, all
// sized LanesOf<V>::kCount; the flag comes from columnLanes.
template <class V, class Constants>
inline bool columnBlockOf(const Constants& c, const double* x, double* source, double* Wy, double* Tz)
{
    const LanesOf<V> xs = eachLane<V>([&](int i) { return x[i]; });
    LanesOf<V> s;
    LanesOf<V> w;
    LanesOf<V> z;
    const bool plain = columnLanes(c, xs, s, w, z);
    for (int i = 0; i < LanesOf<V>::kCount; ++i) {
        source[i] = s[i];
        Wy[i] = w[i];
        Tz[i] = z[i];
    }
    return plain;
}

// erfcMagnitude lane by lane for kVectors vectors of kWidthOf<V> magnitudes (their chains overlap).
// Lanes from 28 on are exactly 0, as there; their exponent is replaced by a harmless one.
template <class V, int kVectors>
inline void erfcMagnitudesChunk(const float* magnitudes, double W, double* out)
{
    constexpr std::size_t w = kWidthOf<V>;
    using Singles = typename SinglesOf<V>::type;
    V z[kVectors];
    V t[kVectors];
    V narrowed[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        Singles m;
        // memcpy loads w singles from any alignment, where a pointer cast would need vector
        // alignment and would break the aliasing rules.
        std::memcpy(&m, &magnitudes[v * w], sizeof m);
        // For W = 0.5, a magnitude of 14 gives z = 28, which is a zero lane.
        z[v] = __builtin_convertvector(m, V) / W;
        t[v] = 1.0 / (1.0 + 0.5 * z[v]);
    }
    for (int v = 0; v < kVectors; ++v) {
        const V e = erfcFitExponent(z[v], t[v]);
        // Narrowing to single precision and back rounds as checked::toSingle does, but without its
        // check. Below 28 the exponent is at most about 28² + 2.6 ≈ 787 in size, far inside the
        // single range, so no lane fails.
        narrowed[v] = __builtin_convertvector(__builtin_convertvector(z[v] < 28.0 ? e : V{} - 1.0, Singles), V);
    }
    for (int v = 0; v < kVectors; ++v) {
        const V r = exponentialLanes(narrowed[v]) * t[v];
        // Lanes from 28 on are overwritten with exactly 0, matching the scalar shortcut, so the
        // exponent used for them never reaches out.
        const V result = z[v] < 28.0 ? r : V{};
        std::memcpy(&out[v * w], &result, sizeof result);
    }
}

// erfcMagnitude lane by lane, two vectors at a time. The rest (fewer than two vectors) goes
// through the lanes too, padded with magnitude 0, whose lanes are dropped: a column of a grid
// has a few dozen magnitudes, and the rest one by one took as long as all the others.
template <class V>
inline void erfcMagnitudesBatch(std::span<const float> magnitudes, double W, std::span<double> out)
{
    constexpr std::size_t w = kWidthOf<V>;
    // With a width of 4, 19 magnitudes give two full chunks of 8, then a rest of 3, which fits the
    // one-vector chunk. A rest of 5 to 7 takes the two-vector chunk.
    constexpr std::size_t kChunk = 2 * w;
    const std::size_t n = magnitudes.size();
    std::size_t k = 0;
    for (; k + kChunk <= n; k += kChunk)
        erfcMagnitudesChunk<V, 2>(&magnitudes[k], W, &out[k]);
    const std::size_t rest = n - k;
    // Returning on an empty rest also keeps &magnitudes[k] from indexing past the end when n is a
    // multiple of kChunk.
    if (rest == 0)
        return;
    // Zero padding evaluates erfc(0), which never fails; only the first rest results are copied
    // into out.
    float padded[kChunk] = {};
    double results[kChunk];
    std::memcpy(padded, &magnitudes[k], rest * sizeof(float));
    if (rest <= w)
        erfcMagnitudesChunk<V, 1>(padded, W, results);
    else
        erfcMagnitudesChunk<V, 2>(padded, W, results);
    std::memcpy(&out[k], results, rest * sizeof(double));
}

// Full vectors go through exponentialLanes and the remainder through the scalar exponential, with
// the same operations. For n = 10 and a width of 4, the first 8 results come from lanes and the
// last 2 from the scalar path. out must be as long as x.
template <class V>
inline void exponentialsBatch(std::span<const double> x, std::span<double> out)
{
    constexpr std::size_t w = kWidthOf<V>;
    const std::size_t n = x.size();
    std::size_t k = 0;
    for (; k + w <= n; k += w) {
        V v;
        for (std::size_t i = 0; i < w; ++i)
            v[i] = x[k + i];
        const V r = exponentialLanes(v);
        for (std::size_t i = 0; i < w; ++i)
            out[k + i] = r[i];
    }
    for (; k < n; ++k)
        out[k] = exponential(x[k]);
}

// One entry per kernel and instruction set. `flatten` inlines the whole evaluation into the
// entry, so that all of it is compiled for the entry's instruction set (the inline functions'
// own copies stay portable).
#define KESTRAVA_LANE_KERNELS(Suffix, Attributes, V)                                                       \
    Attributes bool centerline##Suffix(const FirstOrderConstants& c, const double* x, double* conc)        \
    {                                                                                                      \
        return centerlineBlockOf<V>(c, x, conc);                                                           \
    }                                                                                                      \
    Attributes bool centerline##Suffix(const ZeroOrderConstants& c, const double* x, double* conc)         \
    {                                                                                                      \
        return centerlineBlockOf<V>(c, x, conc);                                                           \
    }                                                                                                      \
    Attributes bool column##Suffix(const FirstOrderConstants& c, const double* x, double* s, double* w,     \
                                   double* z)                                                              \
    {                                                                                                      \
        return columnBlockOf<V>(c, x, s, w, z);                                                            \
    }                                                                                                      \
    Attributes bool column##Suffix(const ZeroOrderConstants& c, const double* x, double* s, double* w,      \
                                   double* z)                                                              \
    {                                                                                                      \
        return columnBlockOf<V>(c, x, s, w, z);                                                            \
    }                                                                                                      \
    Attributes void erfcMagnitudes##Suffix(std::span<const float> m, double W, std::span<double> out)      \
    {                                                                                                      \
        erfcMagnitudesBatch<V>(m, W, out);                                                                 \
    }                                                                                                      \
    Attributes void exponentials##Suffix(std::span<const double> x, std::span<double> out)                 \
    {                                                                                                      \
        exponentialsBatch<V>(x, out);                                                                      \
    }

// The portable copy has no target attributes. KESTRAVA_DISPATCH returns the set's entry: on
// x86-64, Avx512 and Avx2 reach their own copies and Portable falls through to the portable one;
// elsewhere every set goes to the portable copy.
KESTRAVA_LANE_KERNELS(Portable, , Pair)
#if defined(__x86_64__)
KESTRAVA_LANE_KERNELS(Avx2, __attribute__((target("avx2"), flatten)), Quad)
KESTRAVA_LANE_KERNELS(Avx512, __attribute__((target("avx512f"), flatten)), Octet)
#define KESTRAVA_DISPATCH(set, call, ...)                                                                  \
    switch (set) {                                                                                         \
    case InstructionSet::Avx512: return call##Avx512(__VA_ARGS__);                                       \
    case InstructionSet::Avx2: return call##Avx2(__VA_ARGS__);                                           \
    case InstructionSet::Portable: break;                                                                 \
    }                                                                                                      \
    return call##Portable(__VA_ARGS__)
#else
#define KESTRAVA_DISPATCH(set, call, ...) return call##Portable(__VA_ARGS__)
#endif
#undef KESTRAVA_LANE_KERNELS

}  // namespace

// __builtin_cpu_init runs first so that the feature queries are valid however early this is
// reached. Portable is always available.
bool isAvailable(InstructionSet set)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    switch (set) {
    case InstructionSet::Avx512: return __builtin_cpu_supports("avx512f");
    case InstructionSet::Avx2: return __builtin_cpu_supports("avx2");
    case InstructionSet::Portable: return true;
    }
    return false;
#else
    // Off x86-64, only the portable set exists.
    return set == InstructionSet::Portable;
#endif
}

namespace {

// Prefers AVX-512, then AVX2, then the portable set.
InstructionSet detectWidest()
{
    return isAvailable(InstructionSet::Avx512) ? InstructionSet::Avx512
           : isAvailable(InstructionSet::Avx2) ? InstructionSet::Avx2
                                               : InstructionSet::Portable;
}

// As a function-local static, detection runs once, at the first call, with thread-safe
// initialization. Relaxed ordering suffices because no other data is published with the chosen
// set.
std::atomic<InstructionSet>& chosenSet()
{
    static std::atomic<InstructionSet> chosen{detectWidest()};
    return chosen;
}

}  // namespace

InstructionSet widestInstructionSet() { return chosenSet().load(std::memory_order_relaxed); }

// An unavailable request stores the widest supported set instead: asking for Avx512 on an
// AVX2-only CPU stores Avx2. Portable always takes effect, and a later call may raise the set
// again.
void limitInstructionSet(InstructionSet set)
{
    chosenSet().store(isAvailable(set) ? set : detectWidest(), std::memory_order_relaxed);
}

// Portable and any unlisted value are both reported as SSE2.
const char* nameOf(InstructionSet set)
{
    switch (set) {
    case InstructionSet::Avx512: return "AVX-512";
    case InstructionSet::Avx2: return "AVX2";
    case InstructionSet::Portable: break;
    }
    return "SSE2";
}

// This is the number of positions each centerlineBlock or columnBlock call reads and fills. The
// static_assert ties the widest count to kMaxCenterlineBlockLanes, so buffers of that size fit
// every set.
int centerlineBlockLanes(InstructionSet set)
{
    switch (set) {
    case InstructionSet::Avx512: return LanesOf<Octet>::kCount;
    case InstructionSet::Avx2: return LanesOf<Quad>::kCount;
    case InstructionSet::Portable: break;
    }
    return LanesOf<Pair>::kCount;
}
static_assert(LanesOf<Octet>::kCount == kMaxCenterlineBlockLanes);

// Nothing here checks availability, so the set must be one that isAvailable accepts before an AVX
// copy is entered.
bool centerlineBlock(InstructionSet set, const FirstOrderConstants& c, const double* x, double* conc)
{
    KESTRAVA_DISPATCH(set, centerline, c, x, conc);
}

bool centerlineBlock(InstructionSet set, const ZeroOrderConstants& c, const double* x, double* conc)
{
    KESTRAVA_DISPATCH(set, centerline, c, x, conc);
}

// Has the same lane count and set rule as centerlineBlock, with three output arrays.
bool columnBlock(InstructionSet set, const FirstOrderConstants& c, const double* x, double* source, double* Wy,
                 double* Tz)
{
    KESTRAVA_DISPATCH(set, column, c, x, source, Wy, Tz);
}

bool columnBlock(InstructionSet set, const ZeroOrderConstants& c, const double* x, double* source, double* Wy,
                 double* Tz)
{
    KESTRAVA_DISPATCH(set, column, c, x, source, Wy, Tz);
}

// out[i] receives the erfc magnitude of magnitudes[i] / W; out must be as long as magnitudes.
void erfcMagnitudesOf(InstructionSet set, std::span<const float> magnitudes, double W, std::span<double> out)
{
    KESTRAVA_DISPATCH(set, erfcMagnitudes, magnitudes, W, out);
}

// out[i] receives exponential(x[i]).
void exponentialsOf(InstructionSet set, std::span<const double> x, std::span<double> out)
{
    KESTRAVA_DISPATCH(set, exponentials, x, out);
}

}  // namespace kestrava::detail
