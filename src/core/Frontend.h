// The one way the computations reach the user: message boxes, the progress window, the busy
// pointer, result labels and the output windows. The Qt windows, the command line and the test
// recorder implement it; nothing below the windows knows which one it talks to.
#pragma once

#include "core/StopRequest.h"

#include <string>
#include <string_view>

namespace kestrava {

enum class Buttons { Ok, OkCancel };
enum class Icon { None, Information, Warning, Error };

struct Message {
    std::string prompt;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;

    bool operator==(const Message&) const = default;
};

// The caption every message box without a title of its own carries.
inline constexpr std::string_view kApplicationTitle = "Kestrava";

std::string_view toString(Buttons buttons);
std::string_view toString(Icon icon);

class Frontend {
public:
    Frontend() = default;
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;
    virtual ~Frontend() = default;

    // The stop request of the run this front end shows: the Cancel button and Ctrl+C set it, the
    // computations read it (from any thread). A front end that shows part of another's run (a
    // batch dataset computed on a worker) follows the other's request.
    StopRequest& stopRequest() const noexcept { return *stop_; }
    void followStopRequest(const Frontend& run) noexcept { stop_ = &run.stopRequest(); }

    // A modal message box; returns when the user has dismissed it. The choice is never used.
    virtual void showMessage(const Message& message) = 0;

    // Writes the text of a main-window control (the source-decay checks write `txtDecaySrCOC`)
    // or gives a control the focus (`txtrunfile` after an empty batch file name).
    virtual void setControlText(std::string_view control, const std::string& text) = 0;
    virtual void focusControl(std::string_view control) = 0;

    // A label of an output window, named as `window`.`control` (for example "frmoutnum", "lblle").
    virtual void setLabel(std::string_view window, std::string_view control, const std::string& text) = 0;

    // The progress window `frmrun`.
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    virtual void setProgressCaption(const std::string& caption) = 0;
    virtual void setProgressMaximum(double maximum) = 0;
    virtual void setProgressValue(double value) = 0;
    // `lblsim` / `lblsimno`: the dataset number of a batch; hidden outside a batch.
    virtual void showSimulationNumber(int number) = 0;
    virtual void hideSimulationNumber() = 0;

    // The hourglass pointer on the main window while a length search scans.
    virtual void setBusy(bool busy) = 0;

    // An output window's viewer re-reads its saved file (`frmoutarea`, `frmoutconc`, `frmoutmult`);
    // showWindow shows an output window without blocking.
    virtual void refreshViewer(std::string_view window) = 0;
    virtual void showWindow(std::string_view window) = 0;

    // Opens the main window's "&Output" menu after a plume run has completed.
    virtual void openOutputMenu() = 0;

private:
    mutable StopRequest own_;
    StopRequest* stop_ = &own_;
};

// A front end that shows nothing: for benchmarks and for callers that only want the numbers.
class SilentFrontend : public Frontend {
public:
    void showMessage(const Message&) override {}
    void setControlText(std::string_view, const std::string&) override {}
    void focusControl(std::string_view) override {}
    void setLabel(std::string_view, std::string_view, const std::string&) override {}
    void showProgress() override {}
    void hideProgress() override {}
    void setProgressCaption(const std::string&) override {}
    void setProgressMaximum(double) override {}
    void setProgressValue(double) override {}
    void showSimulationNumber(int) override {}
    void hideSimulationNumber() override {}
    void setBusy(bool) override {}
    void refreshViewer(std::string_view) override {}
    void showWindow(std::string_view) override {}
    void openOutputMenu() override {}
};

// Sets the busy pointer for the lifetime of the object, so a failure inside a scan restores it.
class BusyPointer {
public:
    explicit BusyPointer(Frontend& frontend) : frontend_(frontend) { frontend_.setBusy(true); }
    ~BusyPointer() { frontend_.setBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Frontend& frontend_;
};

}  // namespace kestrava
