// The one way the computations reach the user while they run: message boxes and questions, the
// progress window, the busy pointer and which output views to refresh or bring forward. Results
// are no events: a run returns them as data and each face formats them. The Qt windows, the
// command line and the test recorder implement it; nothing below the windows knows which one it
// talks to.
#pragma once

#include "core/StopRequest.h"
#include "kestrava/kestrava.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

// What the computations show, one event type per kind. A front end handles them all in one place;
// only a message box waits for the user, everything else may be queued and coalesced.
// The outputs a run writes and a face may show: the plume grid with its figure, the centre-line
// profile, a batch's results. Each face decides what shows them.
enum class OutputView { PlumeGrid, Profile, BatchResults };
// "plume-grid", "profile", "batch-results"
std::string_view toString(OutputView view);

namespace event {
// A message box, and what it says as data: its kind and the numbers it names.
struct ShowMessage {
    Message message;
    MessageKind kind = MessageKind::Information;
    std::vector<std::pair<std::string, double>> parameters = {};
};
// The source decay rate the checks suggest, as the rate box shows it ("1.24E-01"); the window
// writes it into its box before the message that names it appears.
struct SuggestSourceDecayRate { std::string text; };
// Gives the batch file's box the focus (after an empty batch file name).
struct FocusBatchFile {};
// The progress window `frmrun`.
struct ShowProgress {};
struct HideProgress {};
struct ProgressCaption { std::string caption; };
struct ProgressMaximum { double maximum = 0; };
struct ProgressValue { double value = 0; };
// `lblsim` / `lblsimno`: the dataset number of a batch; hidden outside a batch.
struct ShowSimulationNumber { int number = 0; };
struct HideSimulationNumber {};
// The hourglass pointer on the main window while a length search scans.
struct Busy { bool busy = false; };
// A view of an output re-reads its saved file (the plume grid's, the profile's, the batch's).
struct RefreshViewer { OutputView view; };
// Brings a view of an output forward without blocking.
struct ShowView { OutputView view; };
// Opens the main window's "&Output" menu after a plume run has completed.
struct OpenOutputMenu {};
}  // namespace event

using FrontendEvent = std::variant<event::ShowMessage, event::SuggestSourceDecayRate, event::FocusBatchFile,
                                   event::ShowProgress, event::HideProgress, event::ProgressCaption,
                                   event::ProgressMaximum, event::ProgressValue, event::ShowSimulationNumber,
                                   event::HideSimulationNumber, event::Busy, event::RefreshViewer,
                                   event::ShowView, event::OpenOutputMenu>;

// True for the one event that waits for the user (a modal message box).
inline bool needsAnswer(const FrontendEvent& e) { return std::holds_alternative<event::ShowMessage>(e); }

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

    // The one call a front end implements. A ShowMessage returns when the user has dismissed the
    // box (the choice is never used); every other event may take effect later, in order.
    virtual void handle(const FrontendEvent& e) = 0;

    // The calls the computations make, each one event.
    void showMessage(const Message& message, MessageKind kind = MessageKind::Information,
                     std::vector<std::pair<std::string, double>> parameters = {})
    {
        handle(event::ShowMessage{message, kind, std::move(parameters)});
    }
    void suggestSourceDecayRate(const std::string& text) { handle(event::SuggestSourceDecayRate{text}); }
    void focusBatchFile() { handle(event::FocusBatchFile{}); }
    void showProgress() { handle(event::ShowProgress{}); }
    void hideProgress() { handle(event::HideProgress{}); }
    void setProgressCaption(const std::string& caption) { handle(event::ProgressCaption{caption}); }
    void setProgressMaximum(double maximum) { handle(event::ProgressMaximum{maximum}); }
    void setProgressValue(double value) { handle(event::ProgressValue{value}); }
    void showSimulationNumber(int number) { handle(event::ShowSimulationNumber{number}); }
    void hideSimulationNumber() { handle(event::HideSimulationNumber{}); }
    void setBusy(bool busy) { handle(event::Busy{busy}); }
    void refreshViewer(OutputView view) { handle(event::RefreshViewer{view}); }
    void showView(OutputView view) { handle(event::ShowView{view}); }
    void openOutputMenu() { handle(event::OpenOutputMenu{}); }

private:
    mutable StopRequest own_;
    StopRequest* stop_ = &own_;
};

// A front end that shows nothing: for benchmarks and for callers that only want the numbers.
class SilentFrontend : public Frontend {
public:
    void handle(const FrontendEvent&) override {}
};

// Dispatches a variant to the first of several lambdas that takes it (the usual overload set).
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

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
