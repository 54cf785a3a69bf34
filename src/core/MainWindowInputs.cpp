#include "core/MainWindowInputs.h"

#include <algorithm>
#include <stdexcept>

namespace kestrava {

const std::vector<std::pair<std::string, std::string>>& MainWindowInputs::textBoxes()
{
    static const std::vector<std::pair<std::string, std::string>> boxes = {
        {"txtrunfile", ""},
        {"txtK", "3650"},
        {"txtgrad", "0.005"},
        {"txtn", "0.2"},
        {"txtvel", "91.25"},
        {"txtalfax", "15"},
        {"txtalfay", "1.5"},
        {"txtalfaz", "0.0001"},
        {"txtZs", "10"},
        {"txtYs", "100"},
        {"txtLd", "1000000"},
        {"txtcolsp", "10"},
        {"txtrowsp", "5"},
        {"txtEthConc", "4000"},
        {"txtEthlamda", "5.11"},
        {"txtEthGamma", "600"},
        {"txtEthTh", "3.0"},
        {"txtEthRF", "1.0"},
        {"txtCOCConc", "100"},
        {"txtDecaySrCOC", "0.15"},
        {"txtCOCLamda", "2.26"},
        {"txtCOCGamma", "2"},
        {"txtCOCMCL", "0.005"},
        {"txtCOCRF", "1.0"},
        {"txttime", "10"},
        {"txtx", "100"},
        {"txty", "0"},
        {"txtz", "0"},
    };
    return boxes;
}

bool MainWindowInputs::isTextBox(std::string_view name)
{
    const auto& boxes = textBoxes();
    return std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.first == name; });
}

MainWindowInputs MainWindowInputs::defaults()
{
    MainWindowInputs inputs;
    for (const auto& [name, value] : textBoxes())
        inputs.text.emplace(name, value);
    return inputs;
}

const std::string& MainWindowInputs::operator[](std::string_view control) const
{
    auto it = text.find(control);
    if (it == text.end())
        throw std::out_of_range("no text box named " + std::string(control));
    return it->second;
}

void MainWindowInputs::set(std::string_view control, std::string value)
{
    if (!isTextBox(control))
        throw std::out_of_range("no text box named " + std::string(control));
    text.insert_or_assign(std::string(control), std::move(value));
}

}  // namespace kestrava
