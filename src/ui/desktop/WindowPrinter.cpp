/*
 * Prints a window, or saves it as a PDF when no printer is installed, drawing it through render()
 * so text and lines stay vectors. paintWindow scales the window to fit the device's page, and both
 * the printer path and the PDF path use it. The PDF is written through a QSaveFile, so a failure
 * leaves any earlier file of that name as it was. The outcome of the PDF path is reported through
 * the frontend's message box.
 */
#include "ui/desktop/WindowPrinter.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>

namespace kestrava::ui {

std::filesystem::path printFallbackFile(const std::filesystem::path& appFolder, const QWidget& window)
{
    // For example, a window whose object name is "plot" gives appFolder/plot.pdf.
    return appFolder / (window.objectName().toStdString() + ".pdf");
}

void paintWindow(QWidget& window, QPagedPaintDevice& device, QPainter& painter)
{
    // The window is drawn as it paints itself, not photographed: on a PDF or a PostScript
    // printer its text and lines stay vectors at any zoom.
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QSizeF size = window.size();
    // An empty window returns here, before it could divide by a zero width or height.
    if (size.isEmpty())
        return;
    // One factor for both axes keeps the window's proportions. Example: page 9000 x 6000, window
    // 900 x 400 gives min(10, 15) = 10, so the width fills the page.
    const double scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.save();
    painter.scale(scale, scale);
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.restore();
}

void printWindow(QWidget& window, const std::filesystem::path& appFolder, Frontend& frontend,
                 const SaveFileChooser& choose)
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull()) {
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        printer.setDocName(window.windowTitle());
        // A window wider than tall is printed in landscape. The orientation is set before the
        // painter begins, because the page layout then sets the paint rectangle.
        printer.setPageOrientation(window.width() > window.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The painter ends when it goes out of scope, which finishes the print job.
        QPainter painter(&printer);
        paintWindow(window, printer, painter);
        return;
    }

    const std::string title(kApplicationTitle);
    // Without a chooser nothing is written and no message is shown.
    if (!choose)
        return;
    const auto chosen = choose(&window, kPdfFilter, QString::fromStdString(printFallbackFile(appFolder, window).string()));
    if (!chosen)
        return;
    QString file = *chosen;
    // A name without a suffix gets ".pdf", so "report" becomes "report.pdf"; a name that has any
    // suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += ".pdf";

    QSaveFile out(file);
    bool written = out.open(QIODevice::WriteOnly);
    if (written) {
        QPdfWriter pdf(&out);
        pdf.setTitle(window.windowTitle());
        pdf.setCreator("Kestrava");
        // The screen's resolution: the window's fonts and lines keep their proportions.
        pdf.setResolution(window.logicalDpiX());
        pdf.setPageOrientation(window.width() > window.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPainter painter;
        written = painter.begin(&pdf);
        if (written) {
            paintWindow(window, pdf, painter);
            written = painter.end();
        }
    }
    // The save file is committed only after the painter ends cleanly. Any failed step discards the
    // temporary file and leaves an earlier file untouched.
    if (!written || !out.commit()) {
        out.cancelWriting();
        frontend.showMessage({"The window could not be saved to " + file.toStdString() + " (" +
                                  out.errorString().toStdString() + ").",
                              title, Buttons::Ok, Icon::Warning});
        return;
    }
    frontend.showMessage({"No printer is installed. The window was saved as " + file.toStdString(), title,
                          Buttons::Ok, Icon::Information});
}

}  // namespace kestrava::ui
