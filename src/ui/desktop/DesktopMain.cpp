#include "ui/desktop/DesktopMain.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "run/ApplicationFolder.h"
#include "ui/desktop/DesktopApplication.h"
#include "ui/desktop/ScreenshotTour.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>

#include <cstdlib>
#include <optional>

namespace kestrava::ui {

int runDesktopProgram(QApplication& app)
{
    QApplication::setApplicationName("Kestrava");
    QApplication::setApplicationVersion("1.0");
    QApplication::setQuitOnLastWindowClosed(false);  // windows are hidden, never closed

    QCommandLineParser parser;
    parser.setApplicationDescription("Kestrava: a screening model for benzene plumes from gasoline with ethanol");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption workdir("workdir", "The application folder (input.csv, workbooks, output.txt).", "DIR");
    parser.addOption(workdir);
    QCommandLineOption screenshots("screenshots", "Run the default plume and save pictures of the windows into DIR.",
                                   "DIR");
    parser.addOption(screenshots);
    parser.process(app);

    // Messages and labels use the decimal mark of the user's locale.
    const QString mark = QLocale().decimalPoint();
    if (mark.size() == 1 && mark[0].unicode() < 128)
        setDecimalMark(static_cast<char>(mark[0].unicode()));

    std::filesystem::path folder = parser.isSet(workdir) ? std::filesystem::path(parser.value(workdir).toStdString())
                                                         : defaultApplicationFolder();
    std::optional<FolderLock> lock;  // held while the program runs: one writer per folder
    try {
        prepareApplicationFolder(folder);
        lock.emplace(folder);
    } catch (const RunError& error) {
        QMessageBox::critical(nullptr, "Kestrava", QString::fromStdString(failureMessage(error)));
        return 1;
    }

    DesktopApplication desktop(folder);
    QObject::connect(&desktop, &DesktopApplication::exitRequested, &app, [&desktop] {
        // Exit ends the program at once; a run still going is cut short, and its workbooks are
        // written whole or not at all.
        if (desktop.runInProgress())
            std::_Exit(0);
        // exit, not quit: quit asks every window to close, and the output windows refuse.
        QCoreApplication::exit(0);
    });
    desktop.start();
    if (parser.isSet(screenshots))
        startScreenshotTour(desktop, parser.value(screenshots));
    return QApplication::exec();
}

}  // namespace kestrava::ui
