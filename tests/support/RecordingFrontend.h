// A front end for tests that records everything the computations show. Messages must be taken
// by the test: any message left unchecked when the recorder goes away fails the test that
// caused it.
#pragma once

#include "core/Frontend.h"

#include <deque>
#include <ostream>
#include <map>
#include <string>
#include <vector>

namespace kestrava {

// Messages print readably in test failures.
void PrintTo(const Message& message, std::ostream* os);

}  // namespace kestrava

namespace kestrava::testing {

class RecordingFrontend : public Frontend {
public:
    ~RecordingFrontend() override;

    // The oldest message not yet taken; fails the test when there is none.
    Message takeMessage();
    std::size_t pendingMessages() const { return messages_.size(); }
    // Forgets the messages not yet taken (for benchmarks-like loops that expect many).
    void discardMessages() { messages_.clear(); }

    std::string controlText(const std::string& control) const;

    void handle(const FrontendEvent& e) override;

    // What the progress window and the pointer look like now.
    bool progressVisible = false;
    std::string progressCaption;
    double progressMaximum = 0;
    double progressValue = 0;
    std::vector<double> progressValues;  // every value set, in order
    bool simulationNumberVisible = false;
    int simulationNumber = 0;
    bool busy = false;
    bool outputMenuOpened = false;
    std::string focusedControl;
    std::vector<std::string> refreshedViewers;
    std::vector<std::string> shownWindows;
    // Every call in order, as short strings ("message:Error", "hideProgress", ...), for tests of order.
    std::vector<std::string> events;

private:
    std::deque<Message> messages_;
    std::map<std::string, std::string> controlTexts_;
};

}  // namespace kestrava::testing
