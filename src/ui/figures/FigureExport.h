// A figure of an output window written to a file the user can put in a report: PNG as the
// pixels on the screen, SVG as vectors (lines and text stay lines and text).
#pragma once

#include <QString>

#include <optional>

class QPainter;
class QSize;
class QWidget;

namespace kestrava::ui {

inline constexpr const char* kFigureFilter = "PNG image (*.png);;SVG drawing (*.svg)";

// The size a figure is drawn at: its own, or its minimum (at least 640 x 480) when its window has
// never been laid out.
QSize figureSize(const QWidget& figure);

// Paints the figure with `painter` over the widget's own size: a graphics view (the chart)
// renders its scene, so that a vector device receives shapes, not a cached bitmap.
void paintFigure(QWidget& figure, QPainter& painter);

// Writes the figure to `file`, PNG or SVG by its suffix (case ignored), whole or not at all (a
// failed write leaves an earlier file of that name as it was). The reason when it cannot.
std::optional<QString> exportFigure(QWidget& figure, const QString& file);

}  // namespace kestrava::ui
