// The centerline profile of "CvsX-1.xlsx": concentration against distance from the source, on
// a logarithmic concentration axis (99999 marks a sample whose concentration was not positive),
// with the run's target concentration as a horizontal line, Le as a vertical marker and, when
// asked for, the exact solution as a second curve (or in place of the workbook's) and the
// project's monitoring wells as markers; the pointer
// shows the distance and concentration of the nearest sample. The wheel zooms about the pointer,
// a rectangle dragged with the left button zooms into it, the right button steps back out.
#pragma once

#include "run/Units.h"
#include "ui/figures/LinkedViewer.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QChart;
class QChartView;

namespace kestrava::ui {

// What the profile is drawn against: the target concentration (mg/L; none when not positive),
// Le (ft), only for a two-zone run that found one, and the exact solution's centreline
// (distance ft, concentration mg/L) when the run asked for it and it applies (first order),
// drawn alone in place of the workbook's curve when `exactAlone`.
// A monitoring well as a marker: its distance along the flow (ft) and its concentration (mg/L),
// or its detection limit when not detected.
struct WellMarker {
    QString name;
    double x = 0;
    double y = 0;
    double concentration = 0;
    bool detected = true;
};

struct ProfileReferences {
    double target = 0;
    std::vector<WellMarker> wells;  // the project's wells, at their distances (off the centre line too)
    std::optional<double> le;
    std::vector<QPointF> exact;
    bool exactAlone = false;
};

class ProfileChartView : public LinkedViewer {
    Q_OBJECT
public:
    explicit ProfileChartView(QWidget* parent = nullptr);
    // The samples as read: (distance ft, concentration mg/L), rows 1 to 101.
    const std::vector<QPointF>& samples() const { return samples_; }
    QChart* chart() const;

    // Asked at every read of the workbook: the references of the run that wrote it.
    void setReferenceSource(std::function<ProfileReferences()> source) { references_ = std::move(source); }

    // "x = ... ft, C = ... mg/L" of the plotted sample nearest to a point of the chart view
    // (view coordinates), when one lies within a few pixels of it; empty otherwise.
    QString valuesNear(QPoint viewPosition) const;

    // Closer by `factor` (below 1: farther) about a point of the chart view; back to the whole
    // profile.
    void zoomAbout(QPointF viewPosition, double factor);
    void resetZoom();

    // Distances and concentrations drawn in these units (the workbook holds ft and mg/L).
    void setUnits(UnitChoice units);

protected:
    void load(const std::filesystem::path& file) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QChartView* view_;
    std::vector<QPointF> samples_;
    std::vector<QPointF> plotted_;
    std::function<ProfileReferences()> references_;
    UnitChoice units_;
};

}  // namespace kestrava::ui
