#include "core/MainWindowInputs.h"

#include "core/SiteInputs.h"

#include <algorithm>
#include <stdexcept>

namespace kestrava {

const std::vector<std::pair<std::string, std::string>>& MainWindowInputs::textBoxes()
{
    // The batch file's box first, as the window's tab order has it; then the table's order.
    static const std::vector<std::pair<std::string, std::string>> boxes = [] {
        std::vector<std::pair<std::string, std::string>> list;
        const SiteInput* batch = findSiteInputByName("batch_file");
        list.emplace_back(batch->control, batch->defaultText);
        for (const SiteInput& input : siteInputs())
            if (&input != batch)
                list.emplace_back(input.control, input.defaultText);
        return list;
    }();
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
