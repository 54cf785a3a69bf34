#include "model/plume/PlumeArea.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "core/RunError.h"
#include "model/solutions/CenterlineLanes.h"
#include "model/solutions/DecayConstants.h"
#include "model/solutions/LaneKernels.h"
#include "model/solutions/PointFactors.h"
#include "model/plume/ColumnCount.h"
#include "model/plume/Searches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrava {
namespace {

using namespace detail;
using namespace checked;

// The error bound kTransverseFactorError (η) of a row's computed transverse factor
// (1 - ea) - (1 - eb) against the true Erf((y + h)/W) - Erf((y - h)/W) at the row's
// single-precision y (h = Ys/2): each Erfc value lies within kErfcMagnitudeAbsoluteError of the
// true erfc of the computed quotient (2 - m for a negative quotient has the same absolute error);
// the quotient's numerator y ± h is rounded to single precision (relative 2^-24) and divided in
// double, which moves Erf by at most (2/√π)·|q|·exp(-q²)·2^-24 <= 0.49·2^-24 < 3e-8; the three
// subtractions of numbers <= 2 add at most a few 2^-53. So |T - Ty| < 7.3e-7; the margin up to
// 1e-6 also covers the rounding of T ± 2η itself (ulp(2) = 2^-51).
static_assert(2 * (kErfcMagnitudeAbsoluteError + 3e-8) + 1e-15 + 4 * 0x1p-51 < kTransverseFactorError);

// What one thread keeps from column to column: the shared Erfc values, the rows whose transverse
// factor is known, and the edge of the last column it counted, where the next column's search for
// its edge starts. The hint changes how many rows are evaluated, never the count.
struct ColumnScratch {
    struct KnownRow {
        std::ptrdiff_t row;
        double transverse;
    };
    std::vector<double> erfcOfMagnitude;
    std::vector<float> gathered;  // numerators' magnitudes of a band of rows
    std::vector<KnownRow> known;
    std::ptrdiff_t lastInsideHint = 0;
};

// A row b in [lo, hi) where `holds` is true and fails at b + 1, taking `holds` as true at lo and
// false at hi without asking (lo < hi): found by galloping from `start` and then halving, so in
// a few calls when the boundary lies near `start`. `holds` need not be monotone: the row found is
// a place where it changes, not necessarily the only one.
template <class Holds>
std::ptrdiff_t boundaryOf(Holds&& holds, std::ptrdiff_t lo, std::ptrdiff_t hi, std::ptrdiff_t start)
{
    if (hi - lo <= 1)
        return lo;
    start = std::clamp(start, lo + 1, hi - 1);
    if (holds(start)) {
        lo = start;
        for (std::ptrdiff_t step = 1; hi - lo > step; step *= 2) {
            if (!holds(lo + step)) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    } else {
        hi = start;
        for (std::ptrdiff_t step = 1; hi - lo > step; step *= 2) {
            if (holds(hi - step)) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    }
    while (hi - lo > 1) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        (holds(mid) ? lo : hi) = mid;
    }
    return lo;
}

// The rows of the grid and the arguments of their transverse factors. Row j's factor is
// Erf((Y(j) + Ys/2)/Wy) - Erf((Y(j) - Ys/2)/Wy); many rows share the magnitude of a numerator
// (Y(j) - Ys/2 = -(Y(k) + Ys/2) near the centre line, Y(j) - Ys/2 = Y(k) + Ys/2 when Ys/2 is a
// multiple of the row spacing), and Erfc of a quotient depends only on its magnitude and sign.
// So each column needs one Erfc per distinct magnitude; the results are bit-identical to
// spreadFactor(Y(j), Ys/2, Wy) row by row.
class RowTable {
public:
    RowTable(std::vector<float> Y, float halfYs) : Y_(std::move(Y)), halfYs_(halfYs)
    {
        std::vector<float> numerators;
        numerators.reserve(2 * Y_.size());
        for (float y : Y_) {
            const float a = y + halfYs;
            const float b = y - halfYs;
            if (std::isinf(a) || std::isinf(b))
                return;  // left to the point-by-point path, which fails where it should
            numerators.push_back(a);
            numerators.push_back(b);
        }
        const std::vector<std::uint32_t> place = placeMagnitudes(numerators);
        for (std::size_t j = 0; j < numerators.size(); j += 2) {
            const Row r{place[j], place[j + 1], numerators[j] < 0, numerators[j + 1] < 0};
            rows_.push_back(r);
            const std::uint32_t needed = std::max(r.plus, r.minus) + 1;
            magnitudesUpTo_.push_back(magnitudesUpTo_.empty() ? needed : std::max(magnitudesUpTo_.back(), needed));
            if (r.plusNegative || r.minusNegative)
                firstOutside_ = rows_.size();
        }
        shared_ = !magnitudes_.empty();
    }

    const std::vector<float>& Y() const { return Y_; }
    float halfYs() const { return halfYs_; }

    // Counts the rows of one column at or above mcl; `outermost` becomes true when the last row is
    // one of them.
    int countColumn(const ColumnFactors& f, float mcl, ColumnScratch& scratch, bool& outermost) const
    {
        int n = 0;
        bool reached = false;
        // Shared Erfc values need a quotient that can neither fail nor overflow.
        if (shared_ && f.Wy > 0 && magnitudes_.back() / f.Wy < 1e18) {
            n = reachIsMonotoneInFactor(f, mcl) ? countAroundEdge(f, mcl, scratch, reached)
                                                : countSideBySide(f, mcl, scratch, reached);
        } else {
            for (float y : Y_)
                if ((reached = concentration(f, transverseFactor(f, y, halfYs_)) >= mcl))
                    ++n;
        }
        outermost = outermost || reached;
        return n;
    }

private:
    struct Row {
        std::uint32_t plus, minus;
        bool plusNegative, minusNegative;
    };

    // A band of rows between the certified ones up to this size is evaluated one row at a time,
    // a wider one side by side.
    static constexpr std::size_t kRowsOneByOne = 16;

    // Every row up to those that may reach mcl at all, side by side; `reached` as for the last row.
    int countSideBySide(const ColumnFactors& f, float mcl, ColumnScratch& scratch, bool& reached) const
    {
        int n = 0;
        const std::size_t rows = rowsThatMayReach(f, mcl);
        const std::size_t m = magnitudesUpTo_[rows - 1];
        std::vector<double>& erfcOfMagnitude = scratch.erfcOfMagnitude;
        erfcOfMagnitude.resize(m);
        // Side by side at the machine's vector width; the same values as one by one.
        erfcMagnitudesOf(widestInstructionSet(), std::span(magnitudes_).first(m), f.Wy, erfcOfMagnitude);
        for (std::size_t j = 0; j < rows; ++j) {
            const Row& r = rows_[j];
            if ((reached = concentration(f, transverseOf(r, erfcOfMagnitude[r.plus], erfcOfMagnitude[r.minus])) >= mcl))
                ++n;
        }
        if (rows < rows_.size())
            reached = false;  // the outermost row provably stays below mcl
        return n;
    }

    // The rows certified by certifyEdge counted without evaluating them, the rows between
    // evaluated; `reached` as for the last row.
    int countAroundEdge(const ColumnFactors& f, float mcl, ColumnScratch& scratch, bool& reached) const
    {
        std::size_t from = 0;
        std::size_t to = 0;
        certifyEdge(f, mcl, scratch, from, to);
        // A wide band (a target near 0, where rows far out are not certified) ends where the tail
        // bound proves the rest below mcl; rows before `from` are proven to reach it.
        if (to - from > kRowsOneByOne)
            to = std::max(from, std::min(to, rowsThatMayReach(f, mcl)));
        int n = static_cast<int>(from);
        reached = from == rows_.size();
        if (to - from <= kRowsOneByOne) {
            for (std::size_t j = from; j < to; ++j)
                if ((reached = concentration(f, knownTransverse(f, scratch, j)) >= mcl))
                    ++n;
        } else {
            // The band's numerators side by side in one call of the lane kernel.
            const std::size_t band = to - from;
            scratch.gathered.resize(2 * band);
            scratch.erfcOfMagnitude.resize(2 * band);
            for (std::size_t k = 0; k < band; ++k) {
                scratch.gathered[2 * k] = magnitudes_[rows_[from + k].plus];
                scratch.gathered[2 * k + 1] = magnitudes_[rows_[from + k].minus];
            }
            erfcMagnitudesOf(widestInstructionSet(), scratch.gathered, f.Wy, scratch.erfcOfMagnitude);
            for (std::size_t k = 0; k < band; ++k) {
                const double Ty =
                    transverseOf(rows_[from + k], scratch.erfcOfMagnitude[2 * k], scratch.erfcOfMagnitude[2 * k + 1]);
                if ((reached = concentration(f, Ty) >= mcl))
                    ++n;
            }
        }
        if (to < rows_.size())
            reached = false;  // the outermost row provably stays below mcl
        return n;
    }

    // Whether every row of the column is counted by one test of its computed transverse factor
    // T alone that holds for every T above some threshold, and no row can fail:
    // concentration(f, T) = fl(fl(fl(source·T)·Tz)/divisor), clamped at 0, and each product or
    // quotient by a positive constant, rounded to nearest, is monotone. The source and Tz are
    // computed without failure, and |source|·2.1·|Tz| is far inside the double range (|T| < 2.1,
    // also for T ± 2η), so no product overflows; the quotients are below 1e18 (countColumn), so
    // no Erfc fails. Where any of this does not hold, every row is evaluated as before.
    bool reachIsMonotoneInFactor(const ColumnFactors& f, float mcl) const
    {
        if (!(mcl > 0) || !(halfYs_ > 0) || !f.source.ok() || !f.Tz.ok())
            return false;
        const double source = f.source.get();
        const double Tz = f.Tz.get();
        return source > 0 && Tz > 0 && source * 2.1 < 1e300 && source * 2.1 * Tz < 1e300;
    }

    // The rows of a column certified without evaluating them: rows before `from` reach mcl, rows
    // from `to` on stay below it; only the rows between are left to evaluate.
    //
    // Proof. The true transverse factor Ty(y) = erf((y + h)/W) - erf((y - h)/W), h = Ys/2 > 0,
    // W = Wy > 0, falls with y >= 0: its derivative
    // (2/(√π·W))·(exp(-((y + h)/W)²) - exp(-((y - h)/W)²)) is negative for y > 0. Rows lie at
    // single-precision y(j) = fl((j - 1)·RowSp), RowSp > 0, which do not fall with j. The computed
    // factor T(j) lies within η of Ty(y(j)) (kTransverseFactorError). So for rows i < j:
    // T(i) >= Ty(y(i)) - η >= Ty(y(j)) - η >= T(j) - 2η. Whether a row reaches mcl is a monotone
    // test of T (reachIsMonotoneInFactor), so if concentration(f, T(j) - 2η) >= mcl, every row
    // i <= j reaches mcl; likewise if concentration(f, T(j) + 2η) < mcl, every row i >= j stays
    // below. The two tests need not be monotone in j: any row where one holds certifies its prefix
    // or suffix, and boundaryOf only looks for such rows near the edge (from the previous column's
    // edge). The rows between are evaluated with the very operations of the count.
    void certifyEdge(const ColumnFactors& f, float mcl, ColumnScratch& scratch, std::size_t& from,
                     std::size_t& to) const
    {
        scratch.known.clear();
        evaluateNearHint(f, scratch);
        const auto rows = static_cast<std::ptrdiff_t>(rows_.size());
        constexpr double twoEta = 2 * kTransverseFactorError;
        const auto factor = [&](std::ptrdiff_t j) { return knownTransverse(f, scratch, static_cast<std::size_t>(j)); };
        const auto certifiedInside = [&](std::ptrdiff_t j) { return concentration(f, factor(j) - twoEta) >= mcl; };
        const auto uncertainOutside = [&](std::ptrdiff_t j) { return !(concentration(f, factor(j) + twoEta) < mcl); };
        const std::ptrdiff_t lastInside = boundaryOf(certifiedInside, -1, rows, scratch.lastInsideHint);
        const std::ptrdiff_t lastUncertain = boundaryOf(uncertainOutside, lastInside, rows, lastInside + 1);
        scratch.lastInsideHint = lastInside;
        from = static_cast<std::size_t>(lastInside + 1);
        to = static_cast<std::size_t>(lastUncertain + 1);
    }

    // The computed transverse factor of row j, with the shared path's values (erfcMagnitude of the
    // magnitude over Wy, the lane kernels' values), remembered for the column.
    double knownTransverse(const ColumnFactors& f, ColumnScratch& scratch, std::size_t j) const
    {
        const auto row = static_cast<std::ptrdiff_t>(j);
        for (const ColumnScratch::KnownRow& k : scratch.known)
            if (k.row == row)
                return k.transverse;
        const Row& r = rows_[j];
        double ma;
        double mb;
        const double za = static_cast<double>(magnitudes_[r.plus]) / f.Wy;
        erfcMagnitude2(za, static_cast<double>(magnitudes_[r.minus]) / f.Wy, ma, mb);
        const double transverse = transverseOf(r, ma, mb);
        scratch.known.push_back({row, transverse});
        return transverse;
    }

    // The rows around the previous column's edge, side by side in one call of the lane kernel:
    // where the edge moves by a row or less, the searches need no other row.
    void evaluateNearHint(const ColumnFactors& f, ColumnScratch& scratch) const
    {
        constexpr std::ptrdiff_t kRows = 4;
        const auto rows = static_cast<std::ptrdiff_t>(rows_.size());
        const std::ptrdiff_t first = std::clamp<std::ptrdiff_t>(scratch.lastInsideHint - 1, 0, rows - 1);
        const std::ptrdiff_t count = std::min(kRows, rows - first);
        float magnitudes[2 * kRows];
        double erfcs[2 * kRows];
        for (std::ptrdiff_t k = 0; k < count; ++k) {
            const Row& r = rows_[static_cast<std::size_t>(first + k)];
            magnitudes[2 * k] = magnitudes_[r.plus];
            magnitudes[2 * k + 1] = magnitudes_[r.minus];
        }
        const auto n = static_cast<std::size_t>(2 * count);
        erfcMagnitudesOf(widestInstructionSet(), std::span(magnitudes, n), f.Wy, std::span(erfcs, n));
        for (std::ptrdiff_t k = 0; k < count; ++k)
            scratch.known.push_back(
                {first + k, transverseOf(rows_[static_cast<std::size_t>(first + k)], erfcs[2 * k], erfcs[2 * k + 1])});
    }

    // (1 - ea) - (1 - eb) of a row from the Erfc magnitudes of its numerators.
    static double transverseOf(const Row& r, double ma, double mb)
    {
        const double ea = r.plusNegative ? 2 - ma : ma;
        const double eb = r.minusNegative ? 2 - mb : mb;
        return (1 - ea) - (1 - eb);
    }

    // The number of leading rows that may reach mcl in the column (at least 1, so that a factor's
    // failure is raised as before); every later row provably stays below it, so its Erfc values
    // are not needed. For a row at or beyond the source edge (both numerators >= 0) with
    // z = min(|Y + Ys/2|, |Y - Ys/2|) / Wy, both Erfc values lie in [0, B(z)] (erfcMagnitudeBound),
    // so the transverse factor (1 - ea) - (1 - eb) is at most B(z) + 1e-15 in magnitude (the
    // subtractions of numbers <= 1 round by at most 2^-53 each), and the concentration at most
    // |source|·(B(z) + 1e-15)·|Tz| / divisor, three roundings up. B falls with z and z grows with
    // the row, so the rows that stay below mcl form a tail, found by halving. Checked products
    // cannot fail there either: the bound keeps them far below the double range.
    std::size_t rowsThatMayReach(const ColumnFactors& f, float mcl) const
    {
        const std::size_t n = rows_.size();
        if (!(mcl > 0) || !f.source.ok() || !f.Tz.ok() || firstOutside_ >= n)
            return n;
        const double scale = std::fabs(f.source.get()) * std::fabs(f.Tz.get()) / f.divisor;
        auto staysBelow = [&](std::size_t j) {
            const Row& r = rows_[j];
            const double z = magnitudes_[std::min(r.plus, r.minus)] / f.Wy;
            const double transverse = erfcMagnitudeBound(z) + 1e-15;
            const double bound = scale * transverse * (1 + 1e-12);
            return std::fabs(f.source.get()) * transverse < 1e300 && bound < 1e300 && bound < mcl;
        };
        std::size_t lo = std::max<std::size_t>(firstOutside_, 1);  // rows before lo may reach mcl
        std::size_t hi = n;                                         // rows from hi on stay below
        if (lo >= n || !staysBelow(n - 1))
            return n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (staysBelow(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return hi;
    }

    // Fills magnitudes_ with the distinct |n| of the numerators in increasing order and returns
    // the place of each numerator's magnitude there. The rows' Y grow, so the numerators at even
    // and at odd places (Y + Ys/2, Y - Ys/2) each grow too: their magnitudes form four sorted runs
    // (each sequence's negative part backwards, then the rest), merged here in one pass. Numerators
    // in any other order (or NaN) are sorted and searched instead; both give the same table.
    std::vector<std::uint32_t> placeMagnitudes(const std::vector<float>& numerators)
    {
        std::vector<std::uint32_t> place(numerators.size());
        std::array<std::vector<std::uint32_t>, 4> runs;
        if (!sortedRuns(numerators, 0, runs[0], runs[1]) || !sortedRuns(numerators, 1, runs[2], runs[3])) {
            for (float n : numerators)
                magnitudes_.push_back(std::fabs(n));
            std::sort(magnitudes_.begin(), magnitudes_.end());
            magnitudes_.erase(std::unique(magnitudes_.begin(), magnitudes_.end()), magnitudes_.end());
            for (std::size_t i = 0; i < numerators.size(); ++i) {
                const auto it = std::lower_bound(magnitudes_.begin(), magnitudes_.end(), std::fabs(numerators[i]));
                place[i] = static_cast<std::uint32_t>(it - magnitudes_.begin());
            }
            return place;
        }
        magnitudes_.reserve(numerators.size());
        std::array<std::size_t, 4> at{};
        for (;;) {
            int lowest = -1;
            float magnitude = 0;
            for (int k = 0; k < 4; ++k) {
                if (at[k] == runs[k].size())
                    continue;
                const float m = std::fabs(numerators[runs[k][at[k]]]);
                if (lowest < 0 || m < magnitude) {
                    lowest = k;
                    magnitude = m;
                }
            }
            if (lowest < 0)
                return place;
            if (magnitudes_.empty() || magnitudes_.back() != magnitude)
                magnitudes_.push_back(magnitude);
            place[runs[lowest][at[lowest]++]] = static_cast<std::uint32_t>(magnitudes_.size() - 1);
        }
    }

    // The places first, first + 2, ... of a sequence that does not fall, in increasing order of
    // magnitude: its negative part backwards, then the rest. False for a sequence that falls or
    // holds NaN.
    static bool sortedRuns(const std::vector<float>& n, std::size_t first, std::vector<std::uint32_t>& negative,
                           std::vector<std::uint32_t>& rest)
    {
        for (std::size_t i = first; i < n.size(); i += 2) {
            if (std::isnan(n[i]) || (i >= 2 && n[i] < n[i - 2]))
                return false;
            (n[i] < 0 ? negative : rest).push_back(static_cast<std::uint32_t>(i));
        }
        std::reverse(negative.begin(), negative.end());
        return true;
    }

    std::vector<float> Y_;
    float halfYs_;
    std::vector<float> magnitudes_;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> magnitudesUpTo_;  // rows 0..j use magnitudes below magnitudesUpTo_[j]
    std::size_t firstOutside_ = 0;              // rows from here on have both numerators >= 0
    bool shared_ = false;
};

// The rows of one column of a source of zones at or above mcl, one by one (the shared Erfc values
// and the certified edge of RowTable are for one rectangle); `outermost` as for countColumn.
int countZonedColumn(const ColumnFactors& f, const std::vector<float>& Y, const ZoneSpreads& zones, float mcl,
                     bool& outermost)
{
    int n = 0;
    bool reached = false;
    for (float y : Y)
        if ((reached = concentration(f, zonedTransverseFactor(f, y, zones)) >= mcl))
            ++n;
    outermost = outermost || reached;
    return n;
}

// The factors of columns first..last (index i - first), side by side a block of columns at a time
// where every column of the block takes the plain path (columnBlock: the values of
// columnFactors). The columns of the other blocks are left empty, to be computed one by one where
// they are counted, so that a failure is raised in its place.
template <class Constants>
std::vector<std::optional<ColumnFactors>> columnFactorsAhead(const Constants& c, float colSp, int first, int last)
{
    std::vector<std::optional<ColumnFactors>> factors(static_cast<std::size_t>(last - first + 1));
    if (!lanesApply(c))
        return factors;
    const InstructionSet set = widestInstructionSet();
    const int lanes = centerlineBlockLanes(set);
    double x[kMaxCenterlineBlockLanes];
    double source[kMaxCenterlineBlockLanes];
    double Wy[kMaxCenterlineBlockLanes];
    double Tz[kMaxCenterlineBlockLanes];
    for (int lo = first; lo <= last; lo += lanes) {
        // Lanes past the last column repeat it; their factors are dropped. The grid's farthest
        // column centre is a single-precision number (LayPlumeGrid), so no distance fails.
        for (int k = 0; k < lanes; ++k)
            x[k] = ColumnDistance(colSp, std::min(lo + k, last));
        if (!columnBlock(set, c, x, source, Wy, Tz))
            continue;
        for (int k = 0; k < lanes && lo + k <= last; ++k) {
            ColumnFactors f;
            f.source = Deferred<double>::of(source[k]);
            f.Wy = Wy[k];  // > 0 on the plain path, so there is lateral spread
            f.Tz = Deferred<double>::of(Tz[k]);
            f.divisor = Constants::divisor;
            factors[static_cast<std::size_t>(lo + k - first)] = f;
        }
        if (last - lo < lanes)
            break;
    }
    return factors;
}

// The cells at or above mcl in columns first..last of one zone of Domenico's solution, counted
// by the plume grid's count (PlumeGrid.h). A column costs a fraction of a microsecond: the cores
// take runs of columns, so that taking one costs little beside it and a thread's next column
// starts from its last column's edge; a small grid is counted on the calling thread.
//
// `outermost` becomes true when the last row of some column is at or above mcl.
template <class Constants>
long long countColumns(Frontend& ui, const Constants& c, const RowTable& rows, float colSp, int first, int last,
                       float mcl, bool& outermost)
{
    std::atomic<bool> edge{false};
    auto slice = [&](int lo, int hi) {
        return [&, lo, ahead = columnFactorsAhead(c, colSp, lo, hi)](int i, ColumnScratch& scratch) {
            bool reached = false;
            const std::optional<ColumnFactors>& known = ahead[static_cast<std::size_t>(i - lo)];
            const ColumnFactors f = known ? *known : columnFactors(c, ColumnDistance(colSp, i), 0.0f);
            const int hits = c.zones.active() ? countZonedColumn(f, rows.Y(), c.zones, mcl, reached)
                                              : rows.countColumn(f, mcl, scratch, reached);
            if (reached)
                edge.store(true, std::memory_order_relaxed);
            return hits;
        };
    };
    const long long total = CountColumns<ColumnScratch>(ui, first, last, static_cast<long long>(rows.Y().size()),
                                                        ColumnWork{.columnsPerTask = 32, .cellsCountedAlone = 20000},
                                                        slice);
    outermost = outermost || edge.load();
    return total;
}

// The cells of one row beyond the grid, at lateral offset y, over the columns whose factors are
// given (in column order).
long long countRow(const std::vector<ColumnFactors>& columns, float y, float halfYs, const ZoneSpreads& zones,
                   float mcl)
{
    long long n = 0;
    for (const ColumnFactors& f : columns)
        if (concentration(f, zones.active() ? zonedTransverseFactor(f, y, zones) : transverseFactor(f, y, halfYs)) >=
            mcl)
            ++n;
    return n;
}

// A plume wider than the grid: the rows beyond its outermost row, one at a time, until a row
// holds no cell at or above mcl, over the factors of every column of the grid.
// Returns the cells found there.
long long countRowsBeyond(const RunState& rs, const std::vector<ColumnFactors>& columns, int nRows, float mcl)
{
    long long cells = 0;
    const ZoneSpreads zones = ZoneSpreadsOf(rs.Zones);
    for (int j = nRows + 1;; ++j) {
        if (j > INT16_MAX)
            fail(ErrorNumber::Overflow);  // the row number is a 16-bit integer
        const long long hits = countRow(columns, mul(static_cast<float>(j - 1), rs.RowSp), rs.Ys / 2, zones, mcl);
        if (hits == 0)
            return cells;
        cells += hits;
    }
}

// The factors of columns first..last of one zone, appended to `columns`.
template <class Constants>
void appendColumns(std::vector<ColumnFactors>& columns, const Constants& c, float colSp, int first, int last)
{
    for (int i = first; i <= last; ++i)
        columns.push_back(columnFactors(c, ColumnDistance(colSp, i), 0.0f));
}

// The point solution of the COC for one zone.
template <class Count>
long long countZone(const RunState& rs, float t, const Decay& decay, double source, Count&& count)
{
    return withConstants(TransportOf(rs, rs.RCoc, t), SourceOf(rs, rs.Ks), decay, source, std::forward<Count>(count));
}

struct Grid {
    int nCols = 0;
    RowTable rows;
};

// The plume grid with Domenico's plot width (FindPlotWidth, which writes PlotWidth).
Grid layGrid(RunState& rs, Frontend& ui, double source, float mcl, float t, double plumeLen)
{
    PlumeGrid grid = LayPlumeGrid(
        rs,
        [&] {
            FindPlotWidth(rs, ui, source, mcl, t, plumeLen, rs.Ks);
            return rs.PlotWidth;
        },
        plumeLen);
    return {grid.nCols, RowTable(std::move(grid.Y), rs.Ys / 2)};
}

void finishArea(RunState& rs, Frontend& ui, long long cells)
{
    // Both halves of the plume: the grid covers y >= 0 only.
    rs.PlumeArea = mul(static_cast<float>(2 * cells), mul(rs.ColSp, rs.RowSp));
    ui.hideProgress();
}

}  // namespace

void ComputeTwoZoneArea(RunState& rs, Frontend& ui, double cv, double c0, float mcl, float t, double plumeLen)
{
    const Grid grid = layGrid(rs, ui, cv, mcl, t, plumeLen);
    // The ethanol zone's columns without COC biodegradation from the real source, the rest with
    // the COC's rate from the virtual source, at their true distance from the source.
    const Decay secondZone = CocDecay(rs);
    const Decay firstZone = WithRate(secondZone, 0);
    bool outermost = false;
    auto zone = [&](const Decay& decay, double source) {
        return [&, source](int first, int last) {
            return countZone(rs, t, decay, source, [&](const auto& c) {
                return countColumns(ui, c, grid.rows, rs.ColSp, first, last, mcl, outermost);
            });
        };
    };
    long long cells = CountTwoZoneCells(rs, ui, grid.nCols, zone(firstZone, c0), zone(secondZone, cv));
    if (outermost && mcl > 0) {
        const ZoneColumns zones = ZoneColumnsOf(rs, grid.nCols);
        std::vector<ColumnFactors> columns;
        if (zones.firstZoneEnd >= 1)
            countZone(rs, t, firstZone, c0, [&](const auto& c) {
                appendColumns(columns, c, rs.ColSp, 1, zones.firstZoneEnd);
                return 0LL;
            });
        if (zones.secondZoneStart <= grid.nCols)
            countZone(rs, t, secondZone, cv, [&](const auto& c) {
                appendColumns(columns, c, rs.ColSp, zones.secondZoneStart, grid.nCols);
                return 0LL;
            });
        cells += countRowsBeyond(rs, columns, static_cast<int>(grid.rows.Y().size()), mcl);
    }

    finishArea(rs, ui, cells);
}

void ComputeCocOnlyArea(RunState& rs, Frontend& ui, double c0, float mcl, float t, double plumeLen)
{
    const Grid grid = layGrid(rs, ui, c0, mcl, t, plumeLen);
    const Decay decay = CocDecay(rs);
    bool outermost = false;
    long long cells = CountCocOnlyCells(ui, grid.nCols, [&](int first, int last) {
        return countZone(rs, t, decay, c0, [&](const auto& c) {
            return countColumns(ui, c, grid.rows, rs.ColSp, first, last, mcl, outermost);
        });
    });
    if (outermost && mcl > 0) {
        std::vector<ColumnFactors> columns;
        countZone(rs, t, decay, c0, [&](const auto& c) {
            appendColumns(columns, c, rs.ColSp, 1, grid.nCols);
            return 0LL;
        });
        cells += countRowsBeyond(rs, columns, static_cast<int>(grid.rows.Y().size()), mcl);
    }

    finishArea(rs, ui, cells);
}

}  // namespace kestrava
