/*
 * Turns front-end events into command-line output. Messages are printed and also kept in
 * `messages`; shown views and the output menu are only recorded. Progress events set a caption, a
 * maximum and a dataset number, which showProgressValue uses to decide when drawProgress writes a
 * new progress text. clearProgressLine erases a terminal progress line before a message or on
 * HideProgress, so no text lands after the progress on the same line.
 */
#include "app/CliFrontend.h"

#include <algorithm>
#include <ostream>

namespace kestrava {

void CliFrontend::handle(const FrontendEvent& e)
{
    std::visit(Overloaded{
                   [&](const event::ShowMessage& m) {
                       // The progress line is erased first so that the message starts on a clean
                       // line; the next ProgressValue draws the progress again.
                       clearProgressLine();
                       messages.push_back(m.message);
                       out_ << m.message.title << ": " << m.message.prompt << '\n' << std::flush;
                   },
                   [&](const event::ShowView& w) { shownWindows.emplace_back(toString(w.view)); },
                   [&](const event::OpenOutputMenu&) { outputMenuOpened = true; },
                   [&](const event::HideProgress&) {
                       clearProgressLine();
                       // With -1 the next value is drawn whatever its percent.
                       shownPercent_ = -1;
                   },
                   [&](const event::ProgressCaption& c) { caption_ = c.caption; },
                   [&](const event::ProgressMaximum& m) {
                       maximum_ = m.maximum;
                       // A new maximum changes what every value means, so the next value is drawn
                       // even if its percent equals the last one shown.
                       shownPercent_ = -1;
                   },
                   [&](const event::ProgressValue& v) { showProgressValue(v.value); },
                   [&](const event::ShowSimulationNumber& n) { dataset_ = n.number; },
                   [&](const event::HideSimulationNumber&) { dataset_ = 0; },
                   [](const auto&) {},  // the pointer, the viewers and the rate box show nothing here
               },
               e);
}

void CliFrontend::showProgressValue(double value)
{
    // The negated test also refuses a NaN maximum; a zero or negative maximum shows nothing.
    if (progress_ == Progress::None || !(maximum_ > 0))
        return;
    // Truncated, not rounded: 37.9 of a maximum of 100 shows 37 %.
    const int percent = static_cast<int>(std::clamp(100 * value / maximum_, 0.0, 100.0));
    const int step = progress_ == Progress::Terminal ? 1 : 10;
    // In Lines mode 23 % and 29 % share bucket 2, so 29 draws nothing and 31 draws. A change of
    // dataset always redraws.
    if (shownPercent_ >= 0 && percent / step == shownPercent_ / step && dataset_ == shownDataset_)
        return;
    drawProgress(percent);
}

void CliFrontend::drawProgress(int percent)
{
    shownPercent_ = percent;
    shownDataset_ = dataset_;
    std::string text = "progress: ";
    if (dataset_ > 0)
        text += "dataset " + std::to_string(dataset_) + ", ";
    if (!caption_.empty())
        text += caption_ + ", ";
    text += std::to_string(percent) + "%";
    if (progress_ == Progress::Terminal) {
        // The carriage return and the erase-to-end-of-line escape let the new text overwrite the
        // old progress in place.
        out_ << "\r\x1b[K" << text << std::flush;
        lineDrawn_ = true;
    } else {
        out_ << text << '\n' << std::flush;
    }
}

void CliFrontend::clearProgressLine()
{
    if (lineDrawn_)
        out_ << "\r\x1b[K" << std::flush;
    lineDrawn_ = false;
}

}  // namespace kestrava
