/*
 * Prints a snapshot of a window. The window is grabbed as a pixmap and painted into the default
 * printer's printable area. With no default printer it goes into a one-page PDF in the application
 * folder instead, turned to follow the picture's shape. Only the PDF route reports back:
 * afterwards the frontend tells the user where the file is, or that it could not be saved.
 */
#include "ui/WindowPrinter.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace kestrava::ui {

namespace {

// Draws the picture as large as the page allows, keeping its proportions.
void paintScaled(QPaintDevice& device, const QRect& page, const QPixmap& image)
{
    QPainter painter(&device);
    // KeepAspectRatio gives the largest size that fits the page with the picture's proportions,
    // drawn from the page's top-left corner. For example, an 800x600 grab on a 4000x5000 page
    // scales by min(5, 8.33) = 5 to 4000x3000.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
}

}  // namespace

std::filesystem::path printFallbackFile(const std::filesystem::path& appFolder, const QWidget& window)
{
    return appFolder / (window.objectName().toStdString() + ".pdf");
}

void printWindowImage(QWidget& window, const std::filesystem::path& appFolder, Frontend& frontend)
{
    const QPixmap image = window.grab();
    // A null QPrinterInfo means no default printer is set, and only then is the PDF route taken.
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull()) {
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        printer.setDocName(window.windowTitle());
        paintScaled(printer, printer.pageLayout().paintRectPixels(printer.resolution()), image);
        return;
    }

    const auto file = printFallbackFile(appFolder, window);
    QPdfWriter pdf(QString::fromStdString(file.string()));
    pdf.setTitle(window.windowTitle());
    // A picture wider than tall gets a landscape page. A square or tall one gets portrait.
    pdf.setPageOrientation(image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    paintScaled(pdf, pdf.pageLayout().paintRectPixels(pdf.resolution()), image);
    // The painter in paintScaled has ended by now. Whether the file exists is the only test made
    // of whether the PDF was written.
    if (!std::filesystem::exists(file)) {
        frontend.showMessage({"The picture of the window could not be saved to " + file.string() + ".",
                              std::string(kApplicationTitle), Buttons::Ok, Icon::Warning});
        return;
    }
    frontend.showMessage({"No printer is installed. The picture of the window was saved as " + file.string(),
                          std::string(kApplicationTitle), Buttons::Ok, Icon::Information});
}

}  // namespace kestrava::ui
