#include "app/CliFrontend.h"

#include <algorithm>
#include <ostream>

namespace kestrava {

void CliFrontend::showMessage(const Message& message)
{
    clearProgressLine();
    messages.push_back(message);
    out_ << message.title << ": " << message.prompt << '\n' << std::flush;
}

void CliFrontend::setControlText(std::string_view control, const std::string& text)
{
    controlTexts[std::string(control)] = text;
}

void CliFrontend::setLabel(std::string_view window, std::string_view control, const std::string& text)
{
    std::string key = std::string(window) + "." + std::string(control);
    auto it = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == key; });
    if (it == labels.end())
        labels.emplace_back(key, text);
    else
        it->second = text;
}

void CliFrontend::hideProgress()
{
    clearProgressLine();
    shownPercent_ = -1;
}

void CliFrontend::setProgressMaximum(double maximum)
{
    maximum_ = maximum;
    shownPercent_ = -1;
}

void CliFrontend::setProgressValue(double value)
{
    if (progress_ == Progress::None || !(maximum_ > 0))
        return;
    const int percent = static_cast<int>(std::clamp(100 * value / maximum_, 0.0, 100.0));
    const int step = progress_ == Progress::Terminal ? 1 : 10;
    if (shownPercent_ >= 0 && percent / step == shownPercent_ / step && dataset_ == shownDataset_)
        return;
    drawProgress(percent);
}

void CliFrontend::showSimulationNumber(int number)
{
    dataset_ = number;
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
