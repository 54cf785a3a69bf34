#include "run/InputCheck.h"

#include "core/TextToNumber.h"

#include <map>
#include <vector>

namespace kestrava {
namespace {

// The window's captions, as the user reads them beside each box.
const std::map<std::string, std::string, std::less<>>& captions()
{
    static const std::map<std::string, std::string, std::less<>> names = {
        {"txtK", "Hydraulic Conductivity"},
        {"txtgrad", "Hydraulic gradient"},
        {"txtn", "Effective Porosity"},
        {"txtvel", "Velocity"},
        {"txtalfax", "Longitudinal Dispersivity"},
        {"txtalfay", "Transverse Dispersivity"},
        {"txtalfaz", "Vertical Dispersivity"},
        {"txtZs", "Source Thickness in the Vertical Direction"},
        {"txtYs", "Source Width in the Lateral Direction"},
        {"txtLd", "Approximate Domain Length"},
        {"txtcolsp", "Grid Spacing: Longitudinal"},
        {"txtrowsp", "Grid Spacing: Transverse"},
        {"txtEthConc", "Ethanol Concentration at Source"},
        {"txtEthlamda", "Ethanol Biodegradation Rate, 1st Order"},
        {"txtEthGamma", "Ethanol Biodegradation Rate, Zero Order"},
        {"txtEthTh", "Threshold Ethanol Concentration"},
        {"txtEthRF", "Retardation Factor of Ethanol"},
        {"txtCOCConc", "COC Concentration at Source"},
        {"txtDecaySrCOC", "Source Decay Rate"},
        {"txtCOCLamda", "COC Biodegradation Rate, 1st Order"},
        {"txtCOCGamma", "COC Biodegradation Rate, Zero Order"},
        {"txtCOCMCL", "MCL or, Target Ground Water Conc."},
        {"txtCOCRF", "Retardation Factor of COC"},
        {"txttime", "Simulation Time"},
        {"txtx", "Observation Point X"},
        {"txty", "Observation Point Y"},
        {"txtz", "Observation Point Z"},
        {"txtrunfile", "Input File Name"},
    };
    return names;
}

enum class Range { Any, Positive, NotNegative, Porosity, Retardation };

// The boxes the run reads with these options, in the window's order.
std::vector<std::pair<const char*, Range>> readBoxes(const MainWindowInputs& in, bool cocOnlyConcentration)
{
    std::vector<std::pair<const char*, Range>> boxes = {
        {"txtK", Range::Any},          {"txtgrad", Range::Any},      {"txtn", Range::Porosity},
        {"txtvel", Range::Any},        {"txtalfax", Range::Positive}, {"txtalfay", Range::NotNegative},
        {"txtalfaz", Range::NotNegative}, {"txtZs", Range::Any},     {"txtYs", Range::Any},
        {"txtLd", Range::Any},         {"txtcolsp", Range::Any},     {"txtrowsp", Range::Any},
        {"txtEthConc", Range::Any},
    };
    boxes.emplace_back(in.ethFirstOrder ? "txtEthlamda" : "txtEthGamma", Range::Any);
    boxes.emplace_back("txtEthTh", Range::Any);
    boxes.emplace_back("txtEthRF", Range::Retardation);
    boxes.emplace_back("txtCOCConc", Range::Any);
    if (in.ChkDecaySr)
        boxes.emplace_back("txtDecaySrCOC", Range::Any);
    boxes.emplace_back(in.cocFirstOrder ? "txtCOCLamda" : "txtCOCGamma", Range::Any);
    boxes.emplace_back("txtCOCMCL", Range::Any);
    boxes.emplace_back("txtCOCRF", Range::Retardation);
    if (in.opttrans)
        boxes.emplace_back("txttime", Range::Any);
    if (in.chkDomenico && cocOnlyConcentration)
        for (const char* box : {"txtx", "txty", "txtz"})
            boxes.emplace_back(box, Range::Any);
    return boxes;
}

std::optional<std::string> outOfRange(double value, Range range)
{
    switch (range) {
    case Range::Any: return std::nullopt;
    case Range::Positive:
        // The longitudinal dispersivity divides the flow velocity (v / 4·αx): 0 has no plume.
        return value > 0 ? std::nullopt : std::optional<std::string>("above 0");
    case Range::NotNegative:
        return value < 0 ? std::optional<std::string>("0 or more") : std::nullopt;
    case Range::Porosity:
        return value > 0 && value <= 1 ? std::nullopt : std::optional<std::string>("greater than 0 and at most 1");
    case Range::Retardation:
        return value < 1 ? std::optional<std::string>("1 or more") : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string fieldName(std::string_view box)
{
    auto it = captions().find(box);
    return it == captions().end() ? std::string(box) : it->second;
}

std::optional<InputProblem> checkInputs(const MainWindowInputs& inputs, bool cocOnlyConcentration, char mark)
{
    if (!inputs.optrunsingle) {
        // A batch reads its datasets from the file; of the window it reads the domain length.
        if (!parseNumber(inputs["txtLd"], mark))
            return InputProblem{"txtLd", fieldName("txtLd") + ": \"" + inputs["txtLd"] + "\" is not a number."};
        return std::nullopt;
    }
    for (const auto& [box, range] : readBoxes(inputs, cocOnlyConcentration)) {
        const std::string& text = inputs[box];
        const auto value = parseNumber(text, mark);
        if (!value) {
            const std::string found = text.find_first_not_of(' ') == std::string::npos ? "is blank"
                                                                                      : "\"" + text + "\" is not a number";
            return InputProblem{box, fieldName(box) + ": " + found + ". Please type a number."};
        }
        if (const auto accepted = outOfRange(*value, range))
            return InputProblem{box, fieldName(box) + " must be " + *accepted + " (found " + text + ")."};
    }
    return std::nullopt;
}

}  // namespace kestrava
