// Print Screen and the output windows' Print: the window's content drawn on the default printer
// as vectors (text stays text, lines stay lines). Without a printer the user is asked where to
// save it as a PDF.
#pragma once

#include "core/Frontend.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace kestrava::ui {

inline constexpr const char* kPdfFilter = "PDF document (*.pdf)";

// The PDF suggested when no printer is installed: application folder + window name + ".pdf".
std::filesystem::path printFallbackFile(const std::filesystem::path& appFolder, const QWidget& window);

// The file-save dialog: the chosen file, or nothing after Cancel.
using SaveFileChooser =
    std::function<std::optional<QString>(QWidget* parent, const QString& filter, const QString& suggested)>;

// Paints the window with its children, scaled to fit the device's page, on `painter` (begun on
// `device`).
void paintWindow(QWidget& window, QPagedPaintDevice& device, QPainter& painter);

// Prints the window; without a printer asks with `choose` where to save the PDF (Cancel: nothing
// is written) and writes it whole or not at all.
void printWindow(QWidget& window, const std::filesystem::path& appFolder, Frontend& frontend,
                 const SaveFileChooser& choose);

}  // namespace kestrava::ui
