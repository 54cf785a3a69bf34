/*
 * Writes a widget's figure to a PNG or an SVG file, chosen by the file's suffix. The figure is
 * first resized to figureSize when it has never been laid out. paintFigure then draws it onto an
 * image or an SVG generator, and the output goes through a QSaveFile that is committed only when
 * drawing succeeded. A failure returns the reason; success returns nothing.
 */
#include "ui/figures/FigureExport.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace kestrava::ui {

// A window never shown has not been laid out: its figure is drawn at its minimum size then.
QSize figureSize(const QWidget& figure)
{
    QSize size = figure.size();
    // Example: a hidden figure of 0 x 0 with minimum size 300 x 200 is drawn at 640 x 480, and a
    // visible one of 800 x 30 becomes 800 x 480. A visible figure of at least 50 x 50 keeps its
    // own size.
    if (!figure.isVisible() || size.width() < 50 || size.height() < 50)
        size = size.expandedTo(figure.minimumSize()).expandedTo(QSize(640, 480));
    return size;
}

void paintFigure(QWidget& figure, QPainter& painter)
{
    if (auto* view = qobject_cast<QGraphicsView*>(&figure)) {
        // Renders the scene seen through the viewport into a rectangle of the widget's size, so
        // the output matches what is on screen.
        view->render(&painter, QRectF(QPointF(0, 0), QSizeF(figure.size())), view->viewport()->rect());
        return;
    }
    figure.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

std::optional<QString> exportFigure(QWidget& figure, const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Any other suffix is refused before a file is opened, so nothing is created.
    if (suffix != "png" && suffix != "svg")
        return QString("%1: the name must end in .png or .svg").arg(file);
    if (figureSize(figure) != figure.size())
        figure.resize(figureSize(figure));

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QString("%1: cannot be written (%2)").arg(file, out.errorString());
    bool drawn = false;
    if (suffix == "png") {
        QImage image(figure.size(), QImage::Format_ARGB32);
        // The white fill keeps any area the figure leaves unpainted from being transparent in the
        // PNG.
        image.fill(Qt::white);
        {
            // The painter is scoped so it ends before the image is saved.
            QPainter painter(&image);
            paintFigure(figure, painter);
        }
        drawn = image.save(&out, "PNG");
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(figure.size());
        // A view box equal to the size gives one SVG unit per widget pixel.
        svg.setViewBox(QRect(QPoint(0, 0), figure.size()));
        svg.setTitle(figure.window()->windowTitle());
        svg.setDescription("Kestrava");
        QPainter painter;
        drawn = painter.begin(&svg);
        if (drawn) {
            paintFigure(figure, painter);
            drawn = painter.end();
        }
    }
    // A failed drawing discards the temporary file instead of committing a partial one.
    if (!drawn) {
        out.cancelWriting();
        return QString("%1: the figure could not be drawn into the file").arg(file);
    }
    if (!out.commit())
        return QString("%1: cannot be written (%2)").arg(file, out.errorString());
    return std::nullopt;
}

}  // namespace kestrava::ui
