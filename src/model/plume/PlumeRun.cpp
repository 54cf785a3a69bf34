#include "model/plume/PlumeRun.h"

#include "core/TextToNumber.h"
#include "model/plume/PlumeArea.h"
#include "model/plume/Searches.h"
#include "model/plume/SourceDecay.h"
#include "model/plume/TwoZoneChain.h"

namespace kestrava {
namespace {

// Passes every event on, keeping the last message, the end-of-domain message and the last
// suggested rate: a stop carries the text the user was shown of it (a second zone past the end of
// the domain is also told it has no COC, after the end of the domain), and the results the rate
// suggested for the box.
class Witness : public Frontend {
public:
    explicit Witness(Frontend& target) : target_(target) { followStopRequest(target); }

    void handle(const FrontendEvent& e) override
    {
        if (const auto* shown = std::get_if<event::ShowMessage>(&e)) {
            lastMessage = shown->message.prompt;
            if (shown->kind == MessageKind::EndOfDomain)
                endOfDomainMessage = shown->message.prompt;
        } else if (const auto* rate = std::get_if<event::SuggestSourceDecayRate>(&e))
            suggestion = rate->text;
        target_.handle(e);
    }

    std::string lastMessage;
    std::string endOfDomainMessage;
    std::optional<std::string> suggestion;

private:
    Frontend& target_;
};

class Sequence {
public:
    Sequence(RunState& rs, Frontend& ui, const PlumePolicy& policy, PlumeSolution& solution)
        : rs_(rs), ui_(ui), policy_(policy), solution_(solution)
    {
    }

    PlumeOutcome twoZone()
    {
        const LengthSearch le = solution_.ethanolZone(rs_, ui_);
        if (!le.found() && !lowers())
            return stopped(endOfDomain(Substance::Ethanol));
        // A batch goes on with Le = 0 (the search has said so).
        out_.results.ethanol_zone_length = rs_.Le;

        // A batch compares a limit only when the source decays: a limit left by another dataset
        // would give this one a source decay rate of that site.
        if (bounded() && (!lowers() || rs_.Ks > 0))
            checkSecondZone(rs_.Le, rs_.C0Coc, 0, Zone2Plume::TwoZone);
        if (out_.limitComputed && rs_.Ks > rs_.KsLimit) {
            if (!lowers()) {
                ui_.hideProgress();
                rs_.PlumeLen = 0;
                return stopped(refusedRate(Zone2Plume::TwoZone));
            }
            lowerToLimit(Zone2Plume::TwoZone);
        }

        const LengthSearch coc = solution_.secondZone(rs_, ui_);
        out_.results.concentration_at_le = rs_.Cl;
        out_.results.virtual_source_concentration = rs_.Cv;
        if (NoCocInSecondZone(rs_.Le, rs_.PlumeLen)) {
            if (!lowers()) {
                if (bounded()) {
                    ui_.showMessage({"No COC in the 2nd Zone. Further Lower Source Decay Rate and Run Again", "Error",
                                     Buttons::OkCancel, Icon::Information},
                                    MessageKind::NoCocInSecondZone,
                                    {{"ethanol_zone_length", rs_.Le}, {"plume_length", rs_.PlumeLen}});
                    CheckZone2SourceDecay(rs_, ui_, rs_.Le, rs_.Cv, Rate(CocDecay(rs_)));
                    ui_.hideProgress();
                }
                if (!coc.found())
                    return stopped(endOfDomain(Substance::Coc));
                Stop stop{.kind = StopKind::NoCocInSecondZone, .distance = rs_.Le, .plume_length = rs_.PlumeLen};
                return stopped(stop);
            }
            // The rate is lowered whatever it was.
            checkSecondZone(rs_.Le, rs_.Cv, Rate(CocDecay(rs_)), Zone2Plume::TwoZone);
            lowerToLimit(Zone2Plume::TwoZone);
        }
        out_.results.plume_length = rs_.PlumeLen;

        if (policy_.dataset > 0)
            ui_.showSimulationNumber(policy_.dataset);
        area_ = solution_.twoZoneArea(rs_, ui_);
        return completed();
    }

    PlumeOutcome cocOnly()
    {
        if (bounded()) {
            CheckSourceDecay(rs_, ui_);
            out_.boundComputed = true;
        }
        if (bounded() && rs_.Ks > rs_.KsMax) {
            if (!lowers()) {
                ui_.hideProgress();
                return stopped(Stop{.kind = StopKind::SourceDecayTooHigh, .rate = rs_.Ks, .bound = rs_.KsMax});
            }
            rs_.Ks = narrowToSingle(rs_.KsMax);
            out_.adjustment = RateAdjustment::Lowered;
        }

        const LengthSearch length = solution_.cocOnlyLength(rs_, ui_);
        if (!length.found())
            return stopped(endOfDomain(Substance::Coc));
        out_.results.plume_length = length.length;

        // The plume up to its own length is checked as a zone without biodegradation.
        if (bounded() && (!lowers() || rs_.Ks > 0)) {
            checkSecondZone(rs_.PlumeLen, rs_.C0Coc, 0, Zone2Plume::CocOnly);
            if (Zone2RateRefused(rs_, Zone2Plume::CocOnly)) {
                if (!lowers()) {
                    ui_.hideProgress();
                    return stopped(refusedRate(Zone2Plume::CocOnly));
                }
                lowerToLimit(Zone2Plume::CocOnly);
            }
        }

        area_ = solution_.cocOnlyArea(rs_, ui_);
        if (policy_.dataset > 0)
            ui_.showSimulationNumber(policy_.dataset);
        return completed();
    }

private:
    bool bounded() const { return solution_.boundsSourceDecay(); }
    // A solution without bounds has no rate to lower: its runs stop.
    bool lowers() const { return bounded() && policy_.refusedRate == RefusedRate::LowerToBound; }

    void checkSecondZone(double x, double c0, float rate, Zone2Plume plume)
    {
        CheckZone2SourceDecay(rs_, ui_, x, c0, rate, plume);
        out_.limitComputed = out_.boundComputed = true;
    }

    // The source decay rate lowered to 0.9 × KsLimit (a double product, held in single
    // precision). A bound that is not positive admits no rate: the rate stays and that is said.
    void lowerToLimit(Zone2Plume plume)
    {
        if (Zone2BoundNotPositive(rs_)) {
            out_.adjustment = plume == Zone2Plume::TwoZone ? RateAdjustment::NoBoundPastEthanolZone
                                                           : RateAdjustment::NoBoundUpToPlumeLength;
            return;
        }
        rs_.Ks = narrowToSingle(0.9 * rs_.KsLimit);
        out_.adjustment = RateAdjustment::Lowered;
    }

    Stop endOfDomain(Substance substance) const
    {
        return {.kind = StopKind::EndOfDomain, .substance = substance, .domain_length = rs_.DomainLen};
    }

    Stop refusedRate(Zone2Plume plume) const
    {
        if (Zone2BoundNotPositive(rs_))
            return {.kind = StopKind::NoSecondZoneBound, .rate = rs_.Ks, .distance = plume == Zone2Plume::TwoZone
                                                                                         ? rs_.Le
                                                                                         : rs_.PlumeLen};
        return {.kind = StopKind::SecondZoneDecayTooHigh, .rate = rs_.Ks, .bound = rs_.KsLimit};
    }

    void finishResults()
    {
        Results& r = out_.results;
        if (out_.boundComputed)
            r.source_decay_bound = out_.limitComputed ? static_cast<double>(rs_.KsLimit) : rs_.KsMax;
        r.suggested_source_decay_rate = ui_.suggestion;
        r.source_decay_rate = rs_.Ks;
        r.lowered_source_decay_rate = out_.adjustment == RateAdjustment::Lowered;
    }

    PlumeOutcome stopped(Stop stop)
    {
        const bool endOfDomain = stop.kind == StopKind::EndOfDomain && !ui_.endOfDomainMessage.empty();
        stop.text = endOfDomain ? ui_.endOfDomainMessage : ui_.lastMessage;
        if (stop.suggested_rate.empty() && ui_.suggestion)
            stop.suggested_rate = *ui_.suggestion;
        out_.stop = std::move(stop);
        finishResults();
        return out_;
    }

    PlumeOutcome completed()
    {
        out_.results = ResultsOf(rs_, policy_.model);
        out_.results.plume_area = area_;  // the solution's own precision
        finishResults();
        return out_;
    }

    RunState& rs_;
    Witness ui_;
    const PlumePolicy& policy_;
    PlumeSolution& solution_;
    PlumeOutcome out_;
    double area_ = 0;
};

}  // namespace

LengthSearch DomenicoSolution::ethanolZone(RunState& rs, Frontend& ui) { return FindEthanolZone(rs, ui, ethanol_); }

LengthSearch DomenicoSolution::secondZone(RunState& rs, Frontend& ui) { return FindSecondZone(rs, ui); }

LengthSearch DomenicoSolution::cocOnlyLength(RunState& rs, Frontend& ui)
{
    return FindLength(rs, ui, rs.RCoc, rs.SimTime, CocDecay(rs), rs.C0Coc, rs.CocMCL, rs.Ks);
}

double DomenicoSolution::twoZoneArea(RunState& rs, Frontend& ui)
{
    ComputeTwoZoneArea(rs, ui, rs.Cv, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    return rs.PlumeArea;
}

double DomenicoSolution::cocOnlyArea(RunState& rs, Frontend& ui)
{
    ComputeCocOnlyArea(rs, ui, rs.C0Coc, rs.CocMCL, rs.SimTime, rs.PlumeLen);
    return rs.PlumeArea;
}

PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy, PlumeSolution& solution)
{
    Sequence run(rs, ui, policy, solution);
    return policy.model == PlumeModel::TwoZone ? run.twoZone() : run.cocOnly();
}

PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy, const Decay& ethanol)
{
    DomenicoSolution domenico(ethanol);
    return RunPlume(rs, ui, policy, domenico);
}

PlumeOutcome RunPlume(RunState& rs, Frontend& ui, const PlumePolicy& policy)
{
    return RunPlume(rs, ui, policy, EthanolDecay(rs));
}

Results ResultsOf(const RunState& rs, PlumeModel model)
{
    Results r;
    if (model == PlumeModel::TwoZone) {
        r.ethanol_zone_length = rs.Le;
        r.concentration_at_le = rs.Cl;
        r.virtual_source_concentration = rs.Cv;
    } else {
        // No ethanol zone: the plume starts from the real source, which stands for both.
        r.concentration_at_le = rs.C0Coc;
        r.virtual_source_concentration = rs.C0Coc;
    }
    r.plume_length = rs.PlumeLen;
    r.plume_area = rs.PlumeArea;
    r.plot_width = rs.PlotWidth;
    r.source_decay_rate = rs.Ks;
    return r;
}

}  // namespace kestrava
