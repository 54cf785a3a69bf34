// The plume figure of "OutArea-1.xlsx": the 91 x 91 mask drawn as filled cells over the
// distance along the flow and the transverse distance, in feet or metres. The wheel zooms about the
// pointer, a rectangle dragged with the left button zooms into it, and the pointer shows the
// distances under it and whether that cell reaches the target; at true scale both axes have
// the same feet per pixel.
#pragma once

#include "run/Units.h"
#include "ui/figures/LinkedViewer.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

namespace kestrava::ui {

// The grid as the workbook holds it: distances in row 1, transverse offsets in column 1, and
// the mask (the target where the COC reaches it, 0 elsewhere) in rows and columns 2 to 92.
// The figure holds it in the units it is drawn in (the workbook's ft and mg/L in US units).
struct PlumeGrid {
    std::vector<double> x;              // along the flow, one per column
    std::vector<double> y;              // transverse, one per row, top row first
    std::vector<std::vector<bool>> marked;  // [row][column]
    double target = 0;                  // the mask value of a marked cell: the target (single precision)

    int markedCount() const;
};

class PlumeFigure;

class PlumeFigureView : public LinkedViewer {
    Q_OBJECT
public:
    explicit PlumeFigureView(QWidget* parent = nullptr);
    const PlumeGrid& grid() const;

    // Distances and the target drawn in these units; the file is read again.
    void setUnits(UnitChoice units);

    // The monitoring wells drawn over the plume: (x, y) in ft with their names; none clears them.
    void setWells(std::vector<std::pair<QString, QPointF>> wellsInFeet);
    // Where each well's marker is drawn (content()'s coordinates), in the order given.
    std::vector<QPointF> wellMarkerPositions() const;

    void setTrueScale(bool on);
    bool trueScale() const;
    // The distances shown (x along the flow from left() to right(), y across it from top(), the
    // lowest, to bottom()), in the figure's units; the whole grid unless zoomed.
    QRectF shownRange() const;
    void zoomTo(const QRectF& feet);
    // Closer by `factor` (below 1: farther) about a point of the figure (content()'s coordinates).
    void zoomAbout(QPointF at, double factor);
    void resetZoom();
    // The plot's frame, a distance's place, and the text the pointer shows at a place, all in
    // content()'s coordinates.
    QRectF plotRect() const;
    QPointF positionOf(QPointF feet) const;
    QString valuesAt(QPointF at) const;

protected:
    void load(const std::filesystem::path& file) override;

private:
    PlumeFigure* figure_;
};

}  // namespace kestrava::ui
