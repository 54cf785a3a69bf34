// The desktop program from its command line to its end: `kestrava [--workdir DIR]`.
#pragma once

class QApplication;

namespace kestrava::ui {

int runDesktopProgram(QApplication& app);

}  // namespace kestrava::ui
