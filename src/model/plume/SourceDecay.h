// Admissible source decay rates. Neither check changes Ks or stops a run: each caller compares
// Ks with the bound afterwards and reacts in its own way.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"

#include <string>

namespace kestrava {

// The title of the boxes that refuse a source decay rate.
inline constexpr std::string_view kSourceDecayTooHighTitle = "Error! Source Decay Rate is too High!";

// A box the checks below show about a source decay rate (a batch lists its datasets' rates once
// at its end instead of one box each).
bool IsSourceDecayNotice(const Message& message);

// Single-zone bound: KsMax = 0.8 × the rate at which the root of the point solution vanishes.
// When Ks > KsMax suggests a rate (the rate box shows it), then shows the message.
void CheckSourceDecay(RunState& rs, Frontend& ui);

// The plume the second-zone check examines: the COC beyond the ethanol zone, or the COC-only
// plume up to its own length.
enum class Zone2Plume { TwoZone, CocOnly };

// Second-zone bound: the COC must still reach 1.1 × CocMCL at distance x when SimTime is
// reached. Writes KsMax and KsLimit; when Ks > KsLimit suggests 0.9 × KsLimit (for the rate box),
// then shows the message. A bound that is not positive means the COC does not
// stay above 1.1 × CocMCL up to x even from a source that does not decay: no rate is suggested
// then, the message says so instead (for a COC-only plume whose source does not decay, nothing
// is shown: there is no decay to limit).
// `rate` is the COC's biodegradation rate of the examined zone, of the run state's CocOrder.
void CheckZone2SourceDecay(RunState& rs, Frontend& ui, double x, double c0, float rate,
                           Zone2Plume plume = Zone2Plume::TwoZone);

// After CheckZone2SourceDecay: whether Ks is refused. A COC-only plume whose source does not
// decay is never refused.
bool Zone2RateRefused(const RunState& rs, Zone2Plume plume);

// After CheckZone2SourceDecay: the bound is not positive, so no rate can be suggested.
inline bool Zone2BoundNotPositive(const RunState& rs) { return !(rs.KsLimit > 0); }

// The batch status of a dataset whose second-zone bound is not positive.
std::string Zone2NoBoundStatus(Zone2Plume plume);

}  // namespace kestrava
