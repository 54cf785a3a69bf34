// The command line's front end: messages are printed to standard error as they are shown (a
// batch goes on after each, as after a dismissed message box), and the texts the windows would
// show are recorded for the final report on standard output. Progress and the pointer show
// nothing here.
#pragma once

#include "core/Frontend.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace kestrava {

class CliFrontend : public Frontend {
public:
    explicit CliFrontend(std::ostream& messages) : out_(messages) {}

    void handle(const FrontendEvent& e) override;

    std::vector<Message> messages;
    std::map<std::string, std::string> controlTexts;  // texts written into main-window boxes
    std::vector<std::pair<std::string, std::string>> labels;  // "window.control", text; in order of writing
    std::vector<std::string> shownWindows;
    bool outputMenuOpened = false;

private:
    std::ostream& out_;
};

}  // namespace kestrava
