// The plume figure of "OutArea-1.xlsx": the 91 x 91 mask drawn as filled cells over the
// distance along the flow and the transverse distance, both in feet.
#pragma once

#include "ui/LinkedViewer.h"

#include <vector>

namespace kestrava::ui {

// The grid as the workbook holds it: distances in row 1, transverse offsets in column 1, and
// the mask (the target where the COC reaches it, 0 elsewhere) in rows and columns 2 to 92.
struct PlumeGrid {
    std::vector<double> x;              // along the flow, ft, one per column
    std::vector<double> y;              // transverse, ft, one per row, top row first
    std::vector<std::vector<bool>> marked;  // [row][column]
    double target = 0;                  // the mask value of a marked cell: the target (single precision), mg/L

    int markedCount() const;
};

class PlumeFigure;

class PlumeFigureView : public LinkedViewer {
    Q_OBJECT
public:
    explicit PlumeFigureView(QWidget* parent = nullptr);
    const PlumeGrid& grid() const;

protected:
    void load(const std::filesystem::path& file) override;

private:
    PlumeFigure* figure_;
};

}  // namespace kestrava::ui
