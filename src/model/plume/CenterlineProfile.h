// The COC along the centre line in 101 samples, as the concentration-versus-distance profile
// shows it: sample 0 just off the source, samples 1..100 the middles of 100 intervals up to L.
// The first zone (samples up to E) has source C1 and rate k1, the rest source C2 and the run
// state's COC rate.
#pragma once

#include "core/Frontend.h"
#include "core/RunState.h"

#include <array>

namespace kestrava {

inline constexpr int kProfileLastSample = 100;

struct CenterlineProfile {
    std::array<double, kProfileLastSample + 1> x{};
    std::array<double, kProfileLastSample + 1> c{};
};

// Fills ProfileX too. A stop request is heard before each sample; the progress value is the
// sample taken; a concentration not above 0 is said in a message (it cannot be drawn on a log
// axis).
CenterlineProfile SampleCenterline(RunState& rs, Frontend& ui, float t, double C1, double C2, float k1, double L,
                                   double E);

}  // namespace kestrava
