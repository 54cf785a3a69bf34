/*
 * Turns a run's numbers into the output windows' label texts. PlumeLabels and FigureLabels build
 * the plain Domenico texts, and ResultLabels gathers them for a record. Given a solution choice,
 * ResultLabels then overwrites some of them with exact or side-by-side texts through put, which
 * replaces the text of an existing window and control pair instead of adding a second one. Lengths
 * pass through lengthText, which keeps the feet text in US units and converts it in SI. LabelOf
 * reads one text back, or "" when the pair is absent.
 */
#include "run/ResultLabels.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"
#include "run/Solution.h"

#include <algorithm>
#include <cmath>

namespace kestrava {
namespace {

// A length given by its text in feet. SI keeps the text's form: two decimals (and grouping) when
// the feet have a decimal part, else as few digits as the metres need.
std::string lengthText(const std::string& feet, double ft, UnitChoice units, char mark)
{
    // In US units the caller's feet text is used as given, so the caller's choice of
    // formatStandard or formatGeneral decides the digits.
    if (units.system == UnitSystem::US)
        return feet + " ft";
    const double m = fromModel(ft, Quantity::Length, units);
    // The decimal mark in the feet text picks the SI form. For example, "8.13" gives
    // formatStandard of the metres, while "0" or "198" gives formatGeneral.
    const bool decimals = feet.find(mark) != std::string::npos;
    return (decimals ? formatStandard(m, mark) : formatGeneral(m, mark)) + " m";
}

// A plume's length or Le: whole feet, two decimals in the two-zone model's labels.
std::string plumeLengthText(double ft, PlumeModel model, UnitChoice units, char mark)
{
    // Two-zone labels format the feet with formatStandard ("198.00 ft"), and COC-only labels use
    // formatGeneral.
    return lengthText(model == PlumeModel::TwoZone ? formatStandard(ft, mark) : formatGeneral(ft, mark), ft, units,
                      mark);
}

std::string concentrationText(double mgL, UnitChoice units, char mark)
{
    return formatScientific(fromModel(mgL, Quantity::Concentration, units), mark) + " " +
           std::string(unitName(Quantity::Concentration, units));
}

void put(std::vector<LabelText>& labels, std::string_view window, std::string_view control, std::string text)
{
    // Matches on window and control together. A found pair keeps its place in the order and only
    // has its text replaced, so each pair appears at most once.
    auto it = std::find_if(labels.begin(), labels.end(),
                           [&](const LabelText& l) { return l.window == window && l.control == control; });
    if (it == labels.end())
        labels.push_back({std::string(window), std::string(control), std::move(text)});
    else
        it->text = std::move(text);
}

// The numeric and plume windows name the solution their numbers come from.
void nameSolutions(std::vector<LabelText>& labels, const std::string& numeric, const std::string& plume)
{
    put(labels, "frmoutnum", "lblsolution", "Solution: " + numeric);
    put(labels, "frmoutarea", "lblsolution", "Solution: " + plume);
}

}  // namespace

std::string AreaLabelText(float area, UnitChoice units, char mark)
{
    // In US units the label gives the square feet rounded by roundHalfEven, the same value in
    // scientific form, then acres at 43560 sq ft each: 174400 / 43560 gives "4.00 acre".
    if (units.system == UnitSystem::US)
        return formatGeneral(static_cast<float>(roundHalfEven(area)), mark) + " (or, " + formatScientific(area, mark) +
               ")" + " sft = " + formatFixed(area / 43560.0, mark) + " acre";
    // In SI the square metres are rounded with std::round, and hectares are taken at 10000 m²
    // each: 16202 / 10000 gives "1.62 ha".
    const double m2 = fromModel(area, Quantity::Area, units);
    return formatGeneral(std::round(m2), mark) + " (or, " + formatScientific(m2, mark) + ") m² = " +
           formatFixed(m2 / 10000.0, mark) + " ha";
}

std::vector<LabelText> PlumeLabels(const Results& r, PlumeModel model, UnitChoice units, char mark)
{
    // A missing plume area counts as 0. The same text fills the area label of both windows.
    const std::string area = AreaLabelText(static_cast<float>(r.plume_area.value_or(0)), units, mark);
    std::vector<LabelText> labels{{"frmoutnum", "lblarea", area}, {"frmoutarea", "lblarea", area}};
    // Only the two-zone model has an ethanol zone. A COC-only plume's Le is lengthText of "0",
    // which is "0 ft" in US units.
    const std::string le = model == PlumeModel::TwoZone
                               ? plumeLengthText(r.ethanol_zone_length.value_or(0), model, units, mark)
                               : lengthText("0", 0, units, mark);
    labels.push_back({"frmoutnum", "lblle", le});
    labels.push_back({"frmoutnum", "lbllc", plumeLengthText(r.plume_length.value_or(0), model, units, mark)});
    labels.push_back({"frmoutnum", "lblcl", concentrationText(r.concentration_at_le.value_or(0), units, mark)});
    labels.push_back({"frmoutnum", "lblcv", concentrationText(r.virtual_source_concentration.value_or(0), units, mark)});
    return labels;
}

std::vector<LabelText> FigureLabels(const FigureSpacing& spacing, UnitChoice units, char mark)
{
    return {{"frmoutarea", "lblgrx", lengthText(formatGeneral(spacing.dx, mark), spacing.dx, units, mark)},
            {"frmoutarea", "lblgry", lengthText(formatGeneral(spacing.dy, mark), spacing.dy, units, mark)}};
}

std::vector<LabelText> ResultLabels(const RunRecord& record, UnitChoice units, char mark)
{
    std::vector<LabelText> labels;
    // Plume labels come first, then the figure spacings are appended. A record with neither gives
    // an empty list.
    if (record.plume)
        labels = PlumeLabels(record.results, record.model, units, mark);
    if (record.figure)
        for (LabelText& l : FigureLabels(*record.figure, units, mark))
            labels.push_back(std::move(l));
    return labels;
}

std::vector<LabelText> ResultLabels(const SolutionRecord& record, UnitChoice units, char mark)
{
    std::vector<LabelText> labels = ResultLabels(record.run, units, mark);
    // With no solution choice recorded, the plain labels return without any "Solution:" label.
    if (!record.solution)
        return labels;
    const std::string domenico(solutionCaption(Solution::Domenico));
    // When Domenico's solution is chosen, or no exact run is held, the numbers stay Domenico's and
    // both windows name Domenico's solution.
    if (*record.solution == Solution::Domenico || !record.exact) {
        nameSolutions(labels, domenico, domenico);
        return labels;
    }
    const ExactRun& exact = *record.exact;
    // An exact run that was not computed leaves Domenico's numbers in place and puts its note into
    // both solution labels.
    if (!exact.computed) {
        const std::string alone = domenico + "; the exact solution was not computed: " + exact.note;
        nameSolutions(labels, alone, alone);
        return labels;
    }
    if (exact.kind == ExactRun::Kind::Point)
        return labels;  // said in a message

    // One label: the exact value alone, or Domenico's followed by the exact value.
    const bool both = *record.solution == Solution::Both;
    // Builds Domenico's text, then " | exact " and the exact text, then differenceText of the
    // exact value against Domenico's.
    auto beside = [&](const std::string& domenicoText, const std::string& exactText, double ev, double dv) {
        return domenicoText + " | exact " + exactText + differenceText(ev, dv, mark);
    };
    auto label = [&](const char* control, const std::string& domenicoText, const std::string& exactText, double ev,
                     double dv) {
        // With Solution::Both the numeric label holds both texts. Otherwise the exact text alone
        // replaces Domenico's.
        put(labels, "frmoutnum", control, both ? beside(domenicoText, exactText, ev, dv) : exactText);
    };
    const Results& d = record.run.results;
    const ExactResults& e = exact.results;
    const float domenicoArea = static_cast<float>(d.plume_area.value_or(0));
    const std::string domenicoAreaText = AreaLabelText(domenicoArea, units, mark);
    const std::string exactAreaText = AreaLabelText(static_cast<float>(e.PlumeArea), units, mark);
    label("lblarea", domenicoAreaText, exactAreaText, e.PlumeArea, domenicoArea);
    // The plume window's figure is drawn from Domenico's grid: its area label gives both, each named.
    put(labels, "frmoutarea", "lblarea", beside(domenicoAreaText, exactAreaText, e.PlumeArea, domenicoArea));
    // The numeric window is named by the chosen solution's caption. The plume window explains that
    // its figure is Domenico's.
    nameSolutions(labels, std::string(solutionCaption(*record.solution)),
                  "the figure and grid spacings are Domenico's (as published); the area is given for Domenico | "
                  "exact");
    // The exact run's kind picks the length format and decides whether Le, Cl and Cv are replaced.
    const PlumeModel model = exact.kind == ExactRun::Kind::TwoZone ? PlumeModel::TwoZone : PlumeModel::CocOnly;
    auto length = [&](double ft) { return plumeLengthText(ft, model, units, mark); };
    const double plumeLength = d.plume_length.value_or(0);
    label("lbllc", length(plumeLength), length(e.PlumeLen), e.PlumeLen, plumeLength);
    // For a COC-only exact run, Le, Cl and Cv keep the Domenico texts from PlumeLabels.
    if (model == PlumeModel::TwoZone) {
        const double le = d.ethanol_zone_length.value_or(0);
        const double cl = d.concentration_at_le.value_or(0);
        const double cv = d.virtual_source_concentration.value_or(0);
        label("lblle", length(le), length(e.Le), e.Le, le);
        label("lblcl", concentrationText(cl, units, mark), concentrationText(e.Cl, units, mark), e.Cl, cl);
        label("lblcv", concentrationText(cv, units, mark), concentrationText(e.Cv, units, mark), e.Cv, cv);
    }
    return labels;
}

std::string LabelOf(const std::vector<LabelText>& labels, std::string_view window, std::string_view control)
{
    auto it = std::find_if(labels.begin(), labels.end(),
                           [&](const LabelText& l) { return l.window == window && l.control == control; });
    // The first matching pair wins; put keeps each pair unique, so there is only one.
    return it == labels.end() ? std::string() : it->text;
}

}  // namespace kestrava
