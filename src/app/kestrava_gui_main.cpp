// kestrava: the desktop program.
#include "ui/DesktopMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return kestrava::ui::runDesktopProgram(app);
}
