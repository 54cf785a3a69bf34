/*
 * Records what the computations send to the front end so that tests can check it afterwards.
 * handle dispatches each event variant to its own handler, which updates the public state fields
 * and, for most kinds, appends a short tag to events. Shown messages also go into a queue that
 * takeMessage drains oldest first. The destructor fails the test once for every message still
 * queued.
 */
#include "support/RecordingFrontend.h"

#include <gtest/gtest.h>

namespace kestrava {

// Google Test calls PrintTo to show a Message in assertion failures, as prompt, title, buttons and
// icon.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{\"" << m.prompt << "\", \"" << m.title << "\", " << toString(m.buttons) << ", " << toString(m.icon) << "}";
}

}  // namespace kestrava

namespace kestrava::testing {

RecordingFrontend::~RecordingFrontend()
{
    // Each leftover message is its own nonfatal failure, so a test that takes one of two messages
    // fails once, naming the other.
    for (const Message& m : messages_)
        ADD_FAILURE() << "unchecked message: [" << m.title << "] " << m.prompt;
}

Message RecordingFrontend::takeMessage()
{
    if (messages_.empty()) {
        ADD_FAILURE() << "expected a message, none was shown";
        // A default Message lets the caller continue after the recorded failure.
        return {};
    }
    Message m = messages_.front();
    messages_.pop_front();
    return m;
}

std::string RecordingFrontend::controlText(const std::string& control) const
{
    // An unknown control reads as an empty string; handle sets only txtDecaySrCOC.
    auto it = controlTexts_.find(control);
    return it == controlTexts_.end() ? std::string() : it->second;
}

void RecordingFrontend::handle(const FrontendEvent& e)
{
    std::visit(Overloaded{
                   [&](const event::ShowMessage& m) {
                       // Queued and tagged, so order tests see the message while takeMessage must
                       // still consume it.
                       messages_.push_back(m.message);
                       events.push_back("message:" + m.message.title);
                   },
                   [&](const event::SuggestSourceDecayRate& t) {
                       controlTexts_["txtDecaySrCOC"] = t.text;
                       events.push_back("text:txtDecaySrCOC");
                   },
                   [&](const event::FocusBatchFile&) {
                       focusedControl = "txtrunfile";
                       events.push_back("focus:txtrunfile");
                   },
                   [&](const event::ShowProgress&) {
                       progressVisible = true;
                       events.push_back("showProgress");
                   },
                   [&](const event::HideProgress&) {
                       progressVisible = false;
                       events.push_back("hideProgress");
                   },
                   [&](const event::ProgressCaption& c) { progressCaption = c.caption; },
                   [&](const event::ProgressMaximum& m) { progressMaximum = m.maximum; },
                   [&](const event::ProgressValue& v) {
                       // progressValue keeps the latest value, progressValues every one.
                       progressValue = v.value;
                       progressValues.push_back(v.value);
                   },
                   [&](const event::ShowSimulationNumber& n) {
                       simulationNumberVisible = true;
                       simulationNumber = n.number;
                   },
                   [&](const event::HideSimulationNumber&) { simulationNumberVisible = false; },
                   [&](const event::Busy& b) { busy = b.busy; },
                   [&](const event::RefreshViewer& r) {
                       refreshedViewers.emplace_back(toString(r.view));
                       // The tag reuses the recorded name, so events and refreshedViewers always
                       // agree.
                       events.push_back("refresh:" + refreshedViewers.back());
                   },
                   [&](const event::ShowView& w) {
                       shownWindows.emplace_back(toString(w.view));
                       events.push_back("show:" + shownWindows.back());
                   },
                   [&](const event::OpenOutputMenu&) {
                       outputMenuOpened = true;
                       events.push_back("outputMenu");
                   },
               },
               e);
}

}  // namespace kestrava::testing
