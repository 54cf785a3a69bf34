// kestrava: the desktop program.
#include "app/ProgramHeap.h"
#include "ui/desktop/DesktopMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // This comes before QApplication is built, so the heap thresholds hold before anything in Qt
    // allocates.
    kestrava::keepFreedHeapMemory();
    QApplication app(argc, argv);
    return kestrava::ui::runDesktopProgram(app);
}
