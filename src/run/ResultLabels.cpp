#include "run/ResultLabels.h"

#include "core/NumberFormat.h"
#include "core/Rounding.h"

namespace kestrava {

std::string AreaLabelText(float area)
{
    return formatGeneral(static_cast<float>(roundHalfEven(area))) + " (or, " + formatScientific(area) + ")" +
           " sft = " + formatFixed(area / 43560.0) + " acre";
}

std::vector<LabelText> PlumeLabels(const Results& r, PlumeModel model)
{
    const std::string area = AreaLabelText(static_cast<float>(r.plume_area.value_or(0)));
    std::vector<LabelText> labels{{"frmoutnum", "lblarea", area}, {"frmoutarea", "lblarea", area}};
    const double length = r.plume_length.value_or(0);
    const std::string cl = formatScientific(r.concentration_at_le.value_or(0)) + " mg/L";
    const std::string cv = formatScientific(r.virtual_source_concentration.value_or(0)) + " mg/L";
    if (model == PlumeModel::TwoZone) {
        labels.push_back({"frmoutnum", "lblle", formatStandard(r.ethanol_zone_length.value_or(0)) + " ft"});
        labels.push_back({"frmoutnum", "lbllc", formatStandard(length) + " ft"});
    } else {
        labels.push_back({"frmoutnum", "lblle", "0 ft"});
        labels.push_back({"frmoutnum", "lbllc", formatGeneral(length) + " ft"});
    }
    labels.push_back({"frmoutnum", "lblcl", cl});
    labels.push_back({"frmoutnum", "lblcv", cv});
    return labels;
}

std::vector<LabelText> FigureLabels(const FigureSpacing& spacing)
{
    return {{"frmoutarea", "lblgrx", formatGeneral(spacing.dx) + " ft"},
            {"frmoutarea", "lblgry", formatGeneral(spacing.dy) + " ft"}};
}

void ShowLabels(Frontend& ui, const std::vector<LabelText>& labels)
{
    for (const LabelText& l : labels)
        ui.setLabel(l.window, l.control, l.text);
}

}  // namespace kestrava
