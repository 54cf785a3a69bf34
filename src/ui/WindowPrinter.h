// Print Screen and the output windows' Print: an image of the window on the default printer.
// Without a printer the image goes into a PDF in the application folder and the user is told
// where it is.
#pragma once

#include "core/Frontend.h"

#include <filesystem>

class QWidget;

namespace kestrava::ui {

// The PDF written when no printer is installed: application folder + window name + ".pdf".
std::filesystem::path printFallbackFile(const std::filesystem::path& appFolder, const QWidget& window);

void printWindowImage(QWidget& window, const std::filesystem::path& appFolder, Frontend& frontend);

}  // namespace kestrava::ui
