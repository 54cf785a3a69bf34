/*
 * Each front-end call is kept as an Event in `events_` instead of being acted on, and `replay`
 * later makes the same call with the same arguments on another front end, in the order the calls
 * were kept. Every keeping method goes through `add`, which stores the event's kind, one number
 * and up to three texts. `showMessage` then also fills in buttons and icon on the event just
 * added.
 */
#include "batch/DeferredFrontend.h"

namespace kestrava {

// A new event is appended first, so `events_` keeps call order; `replay` relies on that order.
void DeferredFrontend::add(Kind kind, double number, std::string_view first, std::string_view second,
                           std::string_view third)
{
    Event& e = events_.emplace_back();
    e.kind = kind;
    e.number = number;
    e.first = first;
    e.second = second;
    e.third = third;
}

void DeferredFrontend::showMessage(const Message& message)
{
    // The prompt goes in the first text and the title in the second; `replay` rebuilds the Message
    // from them in that same order.
    add(Kind::Message, 0, message.prompt, message.title);
    events_.back().buttons = message.buttons;
    events_.back().icon = message.icon;
}

void DeferredFrontend::setControlText(std::string_view control, const std::string& text) { add(Kind::ControlText, 0, control, text); }
void DeferredFrontend::focusControl(std::string_view control) { add(Kind::Focus, 0, control); }
void DeferredFrontend::setLabel(std::string_view window, std::string_view control, const std::string& text)
{
    add(Kind::Label, 0, window, control, text);
}
void DeferredFrontend::showProgress() { add(Kind::ShowProgress); }
void DeferredFrontend::hideProgress() { add(Kind::HideProgress); }
void DeferredFrontend::setProgressCaption(const std::string& caption) { add(Kind::ProgressCaption, 0, caption); }
void DeferredFrontend::setProgressMaximum(double maximum) { add(Kind::ProgressMaximum, maximum); }
void DeferredFrontend::setProgressValue(double value) { add(Kind::ProgressValue, value); }
// The number is kept as a double and cast back to int on replay.
void DeferredFrontend::showSimulationNumber(int number) { add(Kind::ShowSimulationNumber, number); }
void DeferredFrontend::hideSimulationNumber() { add(Kind::HideSimulationNumber); }
// Busy is kept as 1 or 0; `replay` turns any nonzero value back into true.
void DeferredFrontend::setBusy(bool busy) { add(Kind::Busy, busy ? 1 : 0); }
void DeferredFrontend::refreshViewer(std::string_view window) { add(Kind::RefreshViewer, 0, window); }
void DeferredFrontend::showWindow(std::string_view window) { add(Kind::ShowWindow, 0, window); }
void DeferredFrontend::openOutputMenu() { add(Kind::OutputMenu); }

// Being const, `replay` leaves the kept events in place, so each call makes every kept call again.
void DeferredFrontend::replay(Frontend& target) const
{
    for (const Event& e : events_) {
        switch (e.kind) {
        case Kind::Message: target.showMessage({e.first, e.second, e.buttons, e.icon}); break;
        case Kind::ControlText: target.setControlText(e.first, e.second); break;
        case Kind::Focus: target.focusControl(e.first); break;
        case Kind::Label: target.setLabel(e.first, e.second, e.third); break;
        case Kind::ShowProgress: target.showProgress(); break;
        case Kind::HideProgress: target.hideProgress(); break;
        case Kind::ProgressCaption: target.setProgressCaption(e.first); break;
        case Kind::ProgressMaximum: target.setProgressMaximum(e.number); break;
        case Kind::ProgressValue: target.setProgressValue(e.number); break;
        case Kind::ShowSimulationNumber: target.showSimulationNumber(static_cast<int>(e.number)); break;
        case Kind::HideSimulationNumber: target.hideSimulationNumber(); break;
        case Kind::Busy: target.setBusy(e.number != 0); break;
        case Kind::RefreshViewer: target.refreshViewer(e.first); break;
        case Kind::ShowWindow: target.showWindow(e.first); break;
        case Kind::OutputMenu: target.openOutputMenu(); break;
        }
    }
}

}  // namespace kestrava
