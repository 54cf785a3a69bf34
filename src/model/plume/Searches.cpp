#include "model/plume/Searches.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "model/solutions/CenterlineBound.h"
#include "model/solutions/CenterlineLanes.h"
#include "model/solutions/DecayConstants.h"
#include "model/solutions/LaneKernels.h"
#include "model/solutions/PointFactors.h"
#include "model/plume/OrderedWork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace kestrava {
namespace {

using namespace detail;

// The outcome of scanning a stretch of the centre line.
struct Stretch {
    enum class Kind { Passed, Reached, Failed };
    Kind kind = Kind::Passed;
    double x = 0;                  // the distance that reached the target or failed
    std::exception_ptr failure;
};

// x = first, first + 1, ... while x <= last; stops at the first distance where the centre-line
// concentration is at or below the target, or at the first failure.
template <class Constants>
Stretch scanFeet(const Constants& c, double first, double last, float target)
{
    double x = first;
    try {
        // A block of distances at a time, as many as the machine's vector unit evaluates side by
        // side (LaneKernels.h); the lanes are the distances the one-by-one loop would reach (x,
        // x + 1, (x + 1) + 1, ...). A block off the plain path is evaluated one by one, so its
        // first crossing or failure comes first, as in the loop below.
        if (lanesApply(c) && !c.zones.active()) {  // the lanes evaluate one rectangle
            const InstructionSet set = widestInstructionSet();
            const int lanes = centerlineBlockLanes(set);
            double xs[kMaxCenterlineBlockLanes];
            double conc[kMaxCenterlineBlockLanes];
            for (;;) {
                double next = x;
                for (int i = 0; i < lanes; ++i)
                    xs[i] = i == 0 ? next : next += 1;
                if (!(xs[lanes - 1] <= last))
                    break;
                const bool plain = centerlineBlock(set, c, xs, conc);
                for (int i = 0; i < lanes; ++i) {
                    x = xs[i];
                    if ((plain ? conc[i] : centerlineConcentration(c, x)) <= target)
                        return {Stretch::Kind::Reached, x, nullptr};
                }
                x += 1;
            }
        }
        for (; x <= last; x += 1)
            if (centerlineConcentration(c, x) <= target)
                return {Stretch::Kind::Reached, x, nullptr};
    } catch (...) {
        return {Stretch::Kind::Failed, x, std::current_exception()};
    }
    return {};
}

// scanFeet, passing over the stretches that provably stay above the target without a failure
// (CenterlineBound.h), so the outcome is the same. The stretches proven grow while the proofs hold
// and shrink towards the crossing; the last kProven feet before it are evaluated one by one.
template <class Constants>
Stretch scanStretch(const Constants& c, double first, double last, float target)
{
    constexpr double kProven = 32;
    if (!stretchesProvable(c, target))
        return scanFeet(c, first, last, target);
    double x = first;
    double step = kProven;
    while (x <= last) {
        const double b = std::min(last, x + (step - 1));
        if (certifiedAbove(c, x, b, target)) {
            x = b + 1;
            step *= 2;
        } else if (step > kProven) {
            step /= 2;
        } else {
            const Stretch s = scanFeet(c, x, b, target);
            if (s.kind != Stretch::Kind::Passed)
                return s;
            x = b + 1;
        }
    }
    return {};
}

// The first whole foot from 1 to end at which the concentration is at or below the target, or 0
// when there is none. The failure of the first failing distance before that foot is raised.
//
// A scan that ends within the first few thousand feet (the usual case) runs on the calling thread
// alone. Beyond, the scan proceeds in rounds of blocks that every core takes in order; a round's
// outcome is its first block, in distance order, that reached the target or failed, so the result
// is that of the sequential scan. Blocks after a block with an outcome are skipped.
template <class Constants>
double firstCrossing(const Constants& c, double end, float target, Frontend& ui)
{
    constexpr double kAlone = 4096;
    constexpr double kBlock = 4096;
    constexpr int kBlocksPerRound = 64;

    auto conclude = [](const Stretch& s) {
        if (s.kind == Stretch::Kind::Failed)
            std::rethrow_exception(s.failure);
        return s.x;
    };

    const Stretch head = scanStretch(c, 1, std::min(end, kAlone), target);
    if (head.kind != Stretch::Kind::Passed)
        return conclude(head);

    if (kAlone < end)
        ui.setProgressMaximum(end);
    for (double next = kAlone + 1; next <= end;) {
        ui.setProgressValue(next - 1);  // the feet scanned, from the calling thread
        ui.stopRequest().throwIfRequested();  // between rounds of at most 64 blocks
        const int blocks = static_cast<int>(std::min<double>(kBlocksPerRound, std::ceil((end - next + 1) / kBlock)));
        std::array<Stretch, kBlocksPerRound> results;
        const int ending = forEachInOrder(
            blocks,
            [&](int b) {
                const double lo = next + b * kBlock;
                results[b] = scanStretch(c, lo, std::min(end, lo + (kBlock - 1)), target);
                return results[b].kind != Stretch::Kind::Passed;
            },
            [](int) {});
        if (ending < blocks)
            return conclude(results[ending]);
        next += blocks * kBlock;
    }
    return 0;
}

}  // namespace

LengthSearch FindLength(RunState& rs, Frontend& ui, float R, float t, const Decay& decay, double C0, float Ctarget, float Ks)
{
    {
        const double end = rs.DomainLen;
        checkLengthScanDomain(end);
        BusyPointer hourglass(ui);  // also restored when a distance fails
        // A domain shorter than 1 ft examines no distance; it then counts as not reached.
        rs.PlumeLen = 0;
        if (1 <= end) {
            const double x = withConstants(TransportOf(rs, R, t), SourceOf(rs, Ks), decay, C0, [&](const auto& c) {
                return firstCrossing(c, end, Ctarget, ui);
            });
            if (x > 0) {
                rs.PlumeLen = x;
                return {x};  // the progress window stays shown
            }
        }
    }
    ui.hideProgress();
    ui.showMessage({"Plume has reached the end of the domain. Increase the 'Domain Length' and Run Again", "Error!",
                    Buttons::Ok, Icon::None},
                   MessageKind::EndOfDomain, {{"domain_length", rs.DomainLen}});
    return {};
}

void checkLengthScanDomain(double domainLength)
{
    if (!(domainLength > kMaxLengthScanFeet))
        return;
    throw RunError(ErrorNumber::Overflow,
                   standardDescription(6) + ": a length search walks at most " + formatGeneral(kMaxLengthScanFeet) +
                       " ft along the plume, foot by foot; lower the Approximate Domain Length (now " +
                       formatGeneral(domainLength) + " ft) to " + formatGeneral(kMaxLengthScanFeet) + " ft or less");
}

LengthSearch FindLengthFirstOrder(RunState& rs, Frontend& ui, float R, float t, float lambda, double C0, float Ctarget,
                                  float Ks)
{
    return FindLength(rs, ui, R, t, FirstOrderDecay{lambda}, C0, Ctarget, Ks);
}

LengthSearch FindLengthZeroOrder(RunState& rs, Frontend& ui, float R, float t, float gamma, double C0, float Ctarget,
                                 float Ks)
{
    return FindLength(rs, ui, R, t, ZeroOrderDecay{gamma}, C0, Ctarget, Ks);
}

void FindPlotWidth(RunState& rs, Frontend& ui, double C0, float Ctarget, float t, double bound, float Ks)
{
    using namespace checked;
    // The steps between two looks at the stop request: a few thousand lateral distances.
    constexpr long kStepsBetweenStopChecks = 4096;
    const float end = toSingle(bound);
    float y = 10;
    if (!(y <= end)) {
        // A bound below 10 ft examines no lateral distance: the width of an unsuccessful scan.
        rs.PlotWidth = 2 * (20 * bound);
        return;
    }
    // At x = v·t/R, the distance the flow carries the COC in time t; every y shares its column.
    const float x = div(mul(t, rs.Vel), rs.RCoc);
    const Transport transport = TransportOf(rs, rs.RCoc, t);
    const StopRequest& stop = ui.stopRequest();
    auto scan = [&](const auto& c) {
        const ColumnFactors f = columnFactors(c, x, 0.0f);
        for (long steps = 1; y <= end; ++steps) {
            if (concentration(f, transverseFactor(f, y, c)) <= Ctarget) {
                rs.PlotWidth = mul(30, y);
                return;
            }
            rs.PlotWidth = 20 * bound;
            // y is single precision: from 2^28 ft on, y + 10 rounds back to y and the scan
            // would stand still for ever.
            const float next = y + 10;
            if (next == y)
                throw RunError(ErrorNumber::Overflow,
                               standardDescription(6) + ": the plume's width cannot be found: the COC is still above " +
                                   formatGeneral(Ctarget) + " mg/L at " + formatGeneral(static_cast<double>(y)) +
                                   " ft beside the centre line, the farthest lateral distance a width search reaches");
            y = next;
            if (steps % kStepsBetweenStopChecks == 0) {
                // A long scan reports the lateral distance examined last (the maximum: bound), as
                // a length scan reports the feet scanned.
                if (steps == kStepsBetweenStopChecks)
                    ui.setProgressMaximum(end);
                ui.setProgressValue(y - 10);
                stop.throwIfRequested();
            }
        }
        rs.PlotWidth = 2 * rs.PlotWidth;
    };
    withConstants(transport, SourceOf(rs, Ks), CocDecay(rs), C0, scan);
}

}  // namespace kestrava
