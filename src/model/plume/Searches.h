// Distance searches along the plume.
//
// The length searches walk the centerline in whole feet from 1 ft to DomainLen and leave in
// PlumeLen the first distance at which the concentration is at or below the target. "No answer"
// is a normal outcome: when the scan reaches the end of the domain, PlumeLen is 0, the progress
// window is hidden and the end-of-domain message has been shown. A stop requested on the front end
// ends a scan between rounds of distances with RunCancelled. A scan that goes on past its first
// few thousand feet reports its progress: the maximum is DomainLen, the value the feet scanned.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"
#include "model/solutions/PointParameters.h"

namespace kestrava {

// The farthest a length search walks, foot by foot: a target that is never met would keep a walk
// over a huge domain (DomainLen = 1e300) going for ever, so a longer domain is refused before the
// search starts, as a grid beyond kMaxGridCells is. 10^8 ft (about 19,000 miles) is far beyond any
// site and as many distances as the largest grid has cells.
inline constexpr double kMaxLengthScanFeet = 100'000'000;

// RunError 6 (Overflow) naming the domain length and the limit when the domain is longer.
void checkLengthScanDomain(double domainLength);

// What a length search found: the first whole foot at or below the target, or the end of the
// domain (the message has been shown then).
struct LengthSearch {
    double length = 0;  // whole feet; 0 at the end of the domain
    bool found() const { return length > 0; }
};

// The centre-line length search of a substance with retardation factor R and the given decay,
// from source concentration C0 down to Ctarget, with source decay rate Ks. PlumeLen holds the
// length found, or 0.
LengthSearch FindLength(RunState& rs, Frontend& ui, float R, float t, const Decay& decay, double C0, float Ctarget, float Ks);

// The same for one order.
LengthSearch FindLengthFirstOrder(RunState& rs, Frontend& ui, float R, float t, float lambda, double C0, float Ctarget, float Ks);
LengthSearch FindLengthZeroOrder(RunState& rs, Frontend& ui, float R, float t, float gamma, double C0, float Ctarget, float Ks);

// PlotWidth: three times the first lateral distance (a multiple of 10 ft, up to bound) at which
// the COC at x = v·t/R has fallen to the target, else 40 × bound. A bound beyond the lateral
// distances a single-precision step of 10 ft reaches (about 2.7e8 ft) with the target not met
// there is an Overflow (6); a stop requested on the front end ends a long scan with RunCancelled.
// A scan past its first 4096 distances reports progress: the maximum is bound, the value the
// lateral distance examined last.
void FindPlotWidth(RunState& rs, Frontend& ui, double C0, float Ctarget, float t, double bound, float Ks);

}  // namespace kestrava
