// The centerline profile of "CvsX-1.xlsx": concentration against distance from the source, on
// a logarithmic concentration axis (99999 marks a sample whose concentration was not positive).
#pragma once

#include "ui/LinkedViewer.h"

#include <QPointF>

#include <vector>

class QChart;
class QChartView;

namespace kestrava::ui {

class ProfileChartView : public LinkedViewer {
    Q_OBJECT
public:
    explicit ProfileChartView(QWidget* parent = nullptr);
    // The samples as read: (distance ft, concentration mg/L), rows 1 to 101.
    const std::vector<QPointF>& samples() const { return samples_; }
    QChart* chart() const;

protected:
    void load(const std::filesystem::path& file) override;

private:
    QChartView* view_;
    std::vector<QPointF> samples_;
};

}  // namespace kestrava::ui
