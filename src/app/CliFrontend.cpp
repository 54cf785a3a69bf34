#include "app/CliFrontend.h"

#include <algorithm>
#include <ostream>

namespace kestrava {

void CliFrontend::handle(const FrontendEvent& e)
{
    std::visit(Overloaded{
                   [&](const event::ShowMessage& m) {
                       messages.push_back(m.message);
                       out_ << m.message.title << ": " << m.message.prompt << '\n' << std::flush;
                   },
                   [&](const event::SetControlText& t) { controlTexts[t.control] = t.text; },
                   [&](const event::SetLabel& l) {
                       std::string key = l.window + "." + l.control;
                       auto it = std::find_if(labels.begin(), labels.end(),
                                              [&](const auto& kept) { return kept.first == key; });
                       if (it == labels.end())
                           labels.emplace_back(key, l.text);
                       else
                           it->second = l.text;
                   },
                   [&](const event::ShowWindow& w) { shownWindows.push_back(w.window); },
                   [&](const event::OpenOutputMenu&) { outputMenuOpened = true; },
                   [](const auto&) {},  // progress and the pointer show nothing here
               },
               e);
}

}  // namespace kestrava
