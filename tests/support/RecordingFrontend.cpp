#include "support/RecordingFrontend.h"

#include <gtest/gtest.h>

namespace kestrava {

void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{\"" << m.prompt << "\", \"" << m.title << "\", " << toString(m.buttons) << ", " << toString(m.icon) << "}";
}

}  // namespace kestrava

namespace kestrava::testing {

RecordingFrontend::~RecordingFrontend()
{
    for (const Message& m : messages_)
        ADD_FAILURE() << "unchecked message: [" << m.title << "] " << m.prompt;
}

Message RecordingFrontend::takeMessage()
{
    if (messages_.empty()) {
        ADD_FAILURE() << "expected a message, none was shown";
        return {};
    }
    Message m = messages_.front();
    messages_.pop_front();
    return m;
}

std::string RecordingFrontend::controlText(const std::string& control) const
{
    auto it = controlTexts_.find(control);
    return it == controlTexts_.end() ? std::string() : it->second;
}

std::string RecordingFrontend::label(const std::string& window, const std::string& control) const
{
    auto it = labels_.find(window + "." + control);
    return it == labels_.end() ? std::string() : it->second;
}

void RecordingFrontend::showMessage(const Message& message)
{
    messages_.push_back(message);
    events.push_back("message:" + message.title);
}

void RecordingFrontend::setControlText(std::string_view control, const std::string& text)
{
    controlTexts_[std::string(control)] = text;
    events.push_back("text:" + std::string(control));
}

void RecordingFrontend::focusControl(std::string_view control)
{
    focusedControl = control;
    events.push_back("focus:" + std::string(control));
}

void RecordingFrontend::setLabel(std::string_view window, std::string_view control, const std::string& text)
{
    labels_[std::string(window) + "." + std::string(control)] = text;
}

void RecordingFrontend::showProgress()
{
    progressVisible = true;
    events.push_back("showProgress");
}

void RecordingFrontend::hideProgress()
{
    progressVisible = false;
    events.push_back("hideProgress");
}

void RecordingFrontend::setProgressCaption(const std::string& caption) { progressCaption = caption; }

void RecordingFrontend::setProgressMaximum(double maximum) { progressMaximum = maximum; }

void RecordingFrontend::setProgressValue(double value)
{
    progressValue = value;
    progressValues.push_back(value);
}

void RecordingFrontend::showSimulationNumber(int number)
{
    simulationNumberVisible = true;
    simulationNumber = number;
}

void RecordingFrontend::hideSimulationNumber() { simulationNumberVisible = false; }

void RecordingFrontend::setBusy(bool b) { busy = b; }

void RecordingFrontend::refreshViewer(std::string_view window)
{
    refreshedViewers.emplace_back(window);
    events.push_back("refresh:" + std::string(window));
}

void RecordingFrontend::showWindow(std::string_view window)
{
    shownWindows.emplace_back(window);
    events.push_back("show:" + std::string(window));
}

void RecordingFrontend::openOutputMenu()
{
    outputMenuOpened = true;
    events.push_back("outputMenu");
}

}  // namespace kestrava::testing
