#include "model/plume/SourceDecay.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "model/solutions/CheckedMath.h"
#include "model/solutions/PointParameters.h"
#include "model/plume/SecondZone.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <variant>

namespace kestrava {
namespace {

using namespace checked;

constexpr std::string_view kRateTooHigh = kSourceDecayTooHighTitle;
constexpr std::string_view kNoPlumeBeyondLe =
    "The COC does not stay above 1.1 times the target concentration past the ethanol zone, so the two-zone model "
    "cannot place a plume beyond Le. Use the 'COC Only [No Ethanol]' option or a lower target concentration and "
    "Run Again";

// The rate as the Run request reads it back from the box: in single precision.
double readBack(const std::string& text) { return toSingle(text, decimalMark()); }

// The three-significant-digit value one unit in the last digit below a Scientific text
// ("1.24E-01" -> 0.123, "1.00E+00" -> 0.999, "-1.24E-01" -> -0.125).
double oneDigitBelow(const std::string& text)
{
    const auto e = text.find('E');
    int mantissa = 0;
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            mantissa = mantissa * 10 + (text[i] - '0');
    int exponent = std::stoi(text.substr(e + 1)) - 2;
    if (text.front() == '-') {
        mantissa = -(mantissa + 1);
    } else if (--mantissa < 100) {
        mantissa = 999;
        --exponent;
    }
    return std::stod(std::to_string(mantissa) + "e" + std::to_string(exponent));
}

// The largest rate with three significant digits that passes Ks <= bound once typed back into
// the box: the bound itself rounds up in about half the cases (0.12355 shows as 1.24E-01), and
// reading a text in single precision can land just above it.
std::string admissibleRate(double bound)
{
    std::string text = formatScientific(bound);
    const double magnitude = std::fabs(bound);
    if (!(magnitude >= FLT_MIN && magnitude <= FLT_MAX / 2))
        return text;  // not a rate the box can hold in single precision
    while (readBack(text) > bound)
        text = formatScientific(oneDigitBelow(text));
    return text;
}

void reportRateTooHigh(Frontend& ui, MessageKind kind, const std::string& lead, const std::string& rate, double Ks,
                       double bound)
{
    // The suggestion goes to the rate box before the message appears.
    ui.suggestSourceDecayRate(rate);
    ui.showMessage({lead + rate + " 1/yr and Run Again", std::string(kRateTooHigh), Buttons::Ok, Icon::None}, kind,
                   {{"source_decay_rate", Ks},
                    {"bound", bound},
                    {"suggested_rate", parseNumber(rate, decimalMark()).value_or(bound)}});
}

// 0.8 × the rate at which the root of the COC's point solution vanishes: λ + v'/(4·αx) for first
// order (the root 1 + 4·(λ - Ks)·αx/v'), v'/(4·αx) for zero order (1 - 4·Ks·αx/v').
double rootBound(const RunState& rs, const Decay& decay)
{
    const float retardedDispersion = mul(rs.RCoc, mul(4, rs.AlfaX));
    if (const auto* first = std::get_if<FirstOrderDecay>(&decay))
        return 0.8 * add(first->lambda, div(rs.Vel, retardedDispersion));
    return div(0.8 * rs.Vel, retardedDispersion);
}

}  // namespace

bool IsSourceDecayNotice(const Message& message)
{
    return message.title == kRateTooHigh || message.prompt == kNoPlumeBeyondLe;
}

void CheckSourceDecay(RunState& rs, Frontend& ui)
{
    rs.KsMax = rootBound(rs, CocDecay(rs));

    if (rs.Ks > rs.KsMax)
        reportRateTooHigh(ui, MessageKind::SourceDecayTooHigh,
                          "To Obtain a Solution, Lower the Source Decay Rate for COC to <= ", admissibleRate(rs.KsMax),
                          rs.Ks, rs.KsMax);
}

bool Zone2RateRefused(const RunState& rs, Zone2Plume plume)
{
    return rs.Ks > rs.KsLimit && !(plume == Zone2Plume::CocOnly && rs.Ks == 0);
}

std::string Zone2NoBoundStatus(Zone2Plume plume)
{
    return plume == Zone2Plume::TwoZone
               ? "COC does not stay above 1.1 times the target past the ethanol zone; no plume beyond Le"
               : "COC does not stay above 1.1 times the target up to the plume length; source decay rate kept";
}

void CheckZone2SourceDecay(RunState& rs, Frontend& ui, double x, double c0, float rate, Zone2Plume plume)
{
    const double target = 1.1 * rs.CocMCL;
    const Transport transport = TransportOf(rs, rs.RCoc, rs.SimTime);
    const Decay decay = WithRate(CocDecay(rs), rate);

    // b: the source concentration that, without source decay, puts the target on the centre line
    // at x when SimTime is reached. Far ahead of the COC's front (an ethanol zone longer than the
    // COC has travelled) the factor the inverse divides by vanishes, or the source concentration it
    // needs exceeds the single range: no source puts the target there, and the bound is -∞, not
    // positive.
    float b = 0;
    bool reached = true;
    try {
        const double needed = Zone2Concentration(transport, SourceOf(rs, 0), decay, Point{x, 0, 0}, target);
        if (needed > FLT_MAX)
            reached = false;
        else
            b = toSingle(needed);
    } catch (const RunError& e) {
        const bool saneInputs = rs.SimTime > 0 && rs.AlfaX > 0 && rs.Vel > 0 && rs.RCoc > 0 && x > 0;
        if (e.number() != static_cast<int>(ErrorNumber::DivisionByZero) || !saneInputs)
            throw;
        reached = false;
    }
    rs.KsLimit = toSingle(rootBound(rs, decay));

    if (reached) {
        // The rate at which a source starting at c0 has fallen to b at SimTime.
        rs.KsMax = div(checked::log(div(c0, b)), rs.SimTime);
        if (!(rs.KsLimit < rs.KsMax))
            rs.KsLimit = toSingle(rs.KsMax);
    } else {
        rs.KsMax = -HUGE_VAL;
        rs.KsLimit = -HUGE_VALF;
    }

    if (!Zone2RateRefused(rs, plume))
        return;
    if (Zone2BoundNotPositive(rs)) {
        // No rate to suggest: the box keeps the user's rate.
        if (plume == Zone2Plume::TwoZone)
            ui.showMessage({std::string(kNoPlumeBeyondLe), "Error!", Buttons::Ok, Icon::None},
                           MessageKind::NoSecondZoneBound, {{"distance", x}});
        else
            ui.showMessage({"The COC does not stay above 1.1 times the target concentration up to the plume length "
                            "even from a source that does not decay, so no source decay rate can be admitted. Run "
                            "Again without 'Decaying Source' or with a lower target concentration",
                            std::string(kRateTooHigh), Buttons::Ok, Icon::None},
                           MessageKind::NoSecondZoneBound, {{"distance", x}});
        return;
    }
    reportRateTooHigh(ui, MessageKind::SecondZoneDecayTooHigh,
                      "Either lower the SOURCE DECAY RATE for COC or, decrease the SIMULATION TIME! Lower the "
                      "Source Decay Rate for COC to <= ",
                      formatScientific(0.9 * rs.KsLimit), rs.Ks, rs.KsLimit);
}

}  // namespace kestrava
