// The parameters of the point solutions, grouped by what they describe, and the one place that
// reads the run state's decay orders.
//
// The concentration at the source is not part of Source: the point solutions map it to the
// concentration at a point and the second-zone solutions map a concentration at a point back to
// it, so both take it as their last argument, the one value they exchange.
//
// The single-precision members carry the run state's single-precision inputs; the point solutions
// form their groups from them exactly as from the run state (see PointSolution.h).
#pragma once

#include "core/RunState.h"

#include <array>
#include <variant>

namespace kestrava {

// How the dissolved substance moves through the aquifer in the time considered.
struct Transport {
    float v = 0;   // ground-water (pore) velocity Vel, ft/yr
    float vp = 0;  // retarded velocity Vel / R, ft/yr
    float ax = 0, ay = 0, az = 0;  // longitudinal, transverse and vertical dispersivity, ft
    float t = 0;   // time since the source appeared, yr
};

// A source of zones (core/SourceZones.h) as the transverse factor superposes them: each zone's
// half width W_i/2 and weight (C_i − C_(i+1))/C_1 (the outermost C_n/C_1). The weights sum to 1,
// so the solutions' C0 is the inner zone's concentration, and C0 times the weighted sum of the
// zones' transverse factors is Σ (C_i − C_(i+1))·Ty(W_i/2); another C0 scales every zone alike.
// Only first-order (or no) biodegradation superposes: a zero-order rate is not linear in C0.
struct ZoneSpread {
    float halfWidth = 0;  // ft
    double weight = 0;
};
struct ZoneSpreads {
    std::array<ZoneSpread, kMaxSourceZones> zone{};
    int count = 0;  // 0: one rectangular source, the solutions' own path
    bool active() const { return count > 0; }
};

// The spreads of two to five zones; none (count 0) for one zone or none, which is the source Ys.
ZoneSpreads ZoneSpreadsOf(const SourceZones& zones);

// The source plane: Ys wide centred on y = 0, Zs thick, decaying at first order with Ks; with
// zones, Ys is the outer zone's width.
struct Source {
    float Ys = 0;  // ft
    float Zs = 0;  // ft
    float Ks = 0;  // source decay rate, 1/yr; 0 when the source does not decay
    ZoneSpreads zones{};
};

// Biodegradation in the aquifer, of one order or the other.
struct FirstOrderDecay {
    float lambda = 0;  // 1/yr
};
struct ZeroOrderDecay {
    float gamma = 0;  // mg/L/yr
};
using Decay = std::variant<FirstOrderDecay, ZeroOrderDecay>;

// A point of a search or a grid: the distance along the flow x is double.
struct Point {
    double x = 0;
    float y = 0, z = 0;  // ft
};

// The observation point: all three coordinates single precision, as typed.
struct ObservationPoint {
    float x = 0, y = 0, z = 0;  // ft
};

// The rate of a decay: λ in 1/yr or γ in mg/L/yr.
float Rate(const Decay& decay);

// The same order with another rate (0 inside the ethanol zone, a batch dataset's rate).
Decay WithRate(const Decay& decay, float rate);

inline bool IsFirstOrder(const Decay& decay) { return std::holds_alternative<FirstOrderDecay>(decay); }

// The decays of the run state, by EthOrder and CocOrder (LamdaEth or GammaEth, LamdaCoc or
// GammaCoc).
Decay EthanolDecay(const RunState& rs);
Decay CocDecay(const RunState& rs);

// Writes a COC rate into the field of the run state's order (LamdaCoc or GammaCoc).
void StoreCocRate(RunState& rs, float rate);

// The run state's transport of a substance with retardation factor R over time t; RunError 11
// when R is 0.
Transport TransportOf(const RunState& rs, float R, float t);

// The run state's source plane (and zones) with source decay rate Ks.
Source SourceOf(const RunState& rs, float Ks);

// ∫ of the source's transverse factor over y, over 2: Ys, or with zones Σ (C_i − C_(i+1))·W_i / C_1,
// the width that carries the inner concentration's share of the mass (ft).
double EffectiveSourceWidth(const RunState& rs);

}  // namespace kestrava
