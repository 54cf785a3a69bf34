/*
 * Builds the list of text boxes once, from the site-input table. Any box name, control or
 * readable, is turned into its control name before the map is read or written.
 */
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

bool MainWindowInputs::isTextBox(std::string_view name) { return findSiteInput(name) != nullptr; }

MainWindowInputs MainWindowInputs::defaults()
{
    MainWindowInputs inputs;
    for (const auto& [name, value] : textBoxes())
        inputs.text.emplace(name, value);
    return inputs;
}

namespace {

// A box by its control name or its readable name.
std::string_view controlOf(std::string_view name)
{
    const SiteInput* input = findSiteInput(name);
    if (!input)
        throw std::out_of_range("no text box named " + std::string(name));
    return input->control;
}

}  // namespace

const std::string& MainWindowInputs::operator[](std::string_view name) const
{
    // Throws out_of_range for an unknown name, and also for a known box that is absent from the
    // map, as in an object not built by defaults().
    auto it = text.find(controlOf(name));
    if (it == text.end())
        throw std::out_of_range("no text box named " + std::string(name));
    return it->second;
}

void MainWindowInputs::set(std::string_view name, std::string value)
{
    // Keying by control name means set("alpha_x", v) and set("txtalfax", v) write the same entry.
    text.insert_or_assign(std::string(controlOf(name)), std::move(value));
}

}  // namespace kestrava
