#include "app/CliFrontend.h"

#include <algorithm>
#include <ostream>

namespace kestrava {

void CliFrontend::showMessage(const Message& message)
{
    messages.push_back(message);
    out_ << message.title << ": " << message.prompt << '\n' << std::flush;
}

void CliFrontend::setControlText(std::string_view control, const std::string& text)
{
    controlTexts[std::string(control)] = text;
}

void CliFrontend::setLabel(std::string_view window, std::string_view control, const std::string& text)
{
    std::string key = std::string(window) + "." + std::string(control);
    auto it = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == key; });
    if (it == labels.end())
        labels.emplace_back(key, text);
    else
        it->second = text;
}

}  // namespace kestrava
