// The command line's front end: messages are printed to standard error as they are shown (a
// batch goes on after each, as after a dismissed message box) and kept for the final report on
// standard output, which formats the run's results from its record. Progress goes to standard error
// when asked for: redrawn on one line on a terminal, else a line at every tenth of the way.
#pragma once

#include "core/Frontend.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace kestrava {

class CliFrontend : public Frontend {
public:
    enum class Progress { None, Lines, Terminal };
    explicit CliFrontend(std::ostream& messages, Progress progress = Progress::None)
        : out_(messages), progress_(progress)
    {
    }

    void handle(const FrontendEvent& e) override;

    std::vector<Message> messages;
    std::vector<std::string> shownWindows;
    bool outputMenuOpened = false;

private:
    void showProgressValue(double value);
    void drawProgress(int percent);
    void clearProgressLine();

    std::ostream& out_;
    Progress progress_;
    std::string caption_;
    double maximum_ = 0;
    int dataset_ = 0;
    int shownPercent_ = -1;
    int shownDataset_ = 0;
    bool lineDrawn_ = false;  // a terminal line holds a progress text
};

}  // namespace kestrava
