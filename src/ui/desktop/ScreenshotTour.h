// `kestrava --screenshots DIR`: starts the program as a user would, runs the default plume,
// and saves pictures of the main window and the output windows into DIR, then ends. The
// README's pictures are made this way (scripts/screenshots.sh), so they can be remade after a
// change to the windows.
#pragma once

#include <QString>

namespace kestrava::ui {

class DesktopApplication;

void startScreenshotTour(DesktopApplication& desktop, const QString& folder);

}  // namespace kestrava::ui
