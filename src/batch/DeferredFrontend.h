// A front end that keeps every call instead of showing it, to be replayed later on the real one.
// A dataset computed on another thread talks to one of these; the calling thread replays the
// calls in dataset order, so the user sees exactly what a one-at-a-time batch would show.
#pragma once

#include "core/Frontend.h"

#include <string>
#include <vector>

namespace kestrava {

class DeferredFrontend : public Frontend {
public:
    // Repeats every kept call on `target`, in order.
    void replay(Frontend& target) const;
    void clear() { events_.clear(); }
    bool empty() const { return events_.empty(); }

    void showMessage(const Message& message) override;
    void setControlText(std::string_view control, const std::string& text) override;
    void focusControl(std::string_view control) override;
    void setLabel(std::string_view window, std::string_view control, const std::string& text) override;
    void showProgress() override;
    void hideProgress() override;
    void setProgressCaption(const std::string& caption) override;
    void setProgressMaximum(double maximum) override;
    void setProgressValue(double value) override;
    void showSimulationNumber(int number) override;
    void hideSimulationNumber() override;
    void setBusy(bool busy) override;
    void refreshViewer(std::string_view window) override;
    void showWindow(std::string_view window) override;
    void openOutputMenu() override;

private:
    enum class Kind {
        Message, ControlText, Focus, Label, ShowProgress, HideProgress, ProgressCaption, ProgressMaximum,
        ProgressValue, ShowSimulationNumber, HideSimulationNumber, Busy, RefreshViewer, ShowWindow, OutputMenu,
    };
    struct Event {
        Kind kind;
        double number = 0;
        std::string first, second, third;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
    };
    void add(Kind kind, double number = 0, std::string_view first = {}, std::string_view second = {},
             std::string_view third = {});

    std::vector<Event> events_;
};

}  // namespace kestrava
