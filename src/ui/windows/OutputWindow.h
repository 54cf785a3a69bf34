// What the four output windows share: a viewer of a file in the application folder, a Print and
// a Close button, no close box in the title bar. Close hides the window, except while a
// spreadsheet program holds the viewer's file open.
#pragma once

#include "core/Frontend.h"
#include "ui/desktop/WindowPrinter.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrava::ui {

class LinkedViewer;

struct OutputWindowDesign {
    const char* name;
    const char* caption;
    int widthTwips;
    int heightTwips;
    const char* printButton;  // "cmdprint" or "Command1"
    const char* closeButton;  // "cmdclose" or "Command2"
};

class OutputWindow : public QWidget {
    Q_OBJECT
public:
    OutputWindow(const OutputWindowDesign& design, Frontend& frontend, std::filesystem::path appFolder);

    LinkedViewer* viewer() const { return viewer_; }

    // The file the first refresh links the viewer to, when start-up has not linked it (the batch
    // results window is linked by the first batch).
    void setLinkTarget(std::filesystem::path file) { linkTarget_ = std::move(file); }
    // Re-reads the viewer's file, linking it first when needed.
    void refreshViewer();

    // The line at the top that says which run the window's content belongs to: the current run
    // in dark blue, content a later run replaced or left incomplete in red (`lblruntag`).
    void setRunTag(const QString& text, bool current);
    QString runTag() const;
    bool runTagIsCurrent() const { return runTagCurrent_; }

    void print();

    // The file-save dialog the figure export and Print (without a printer) ask: the chosen file, or nothing after Cancel.
    using SaveFileChooser = kestrava::ui::SaveFileChooser;
    void setSaveFileChooser(SaveFileChooser chooser) { chooseSaveFile_ = std::move(chooser); }
    // "Export Figure...": asks for a PNG or SVG file and writes the figure to it. False after
    // Cancel, and when nothing was written (the user has been told why).
    bool exportFigure();
    // Asks the user, over `parent`, whether to close although the message says the file is open:
    // true for "Close anyway".
    using CloseAnywayAsker = std::function<bool(QWidget* parent, const Message& refusal)>;
    void setCloseAnywayAsker(CloseAnywayAsker asker) { askCloseAnyway_ = std::move(asker); }
    // Hides the window unless the viewer's file is open in a spreadsheet program and the user
    // does not choose "Close anyway" (a lock left by a crashed program cannot always be told
    // from a live one).
    void closeWindow();

protected:
    // The derived window puts its viewer, labels and the button row (buttonRow()) in place.
    void setViewer(LinkedViewer* viewer) { viewer_ = viewer; }
    QWidget* buttonRow() const { return buttons_; }
    // Puts "Export Figure..." (`cmdexport`) before Print for the figure the viewer draws; the
    // suggested file is `baseName`.png in the application folder.
    void addFigureExport(QWidget* figure, const QString& baseName);
    // Puts "Reset &Zoom" (`cmdzoomreset`) first in the button row.
    void addZoomReset(std::function<void()> reset);
    void closeEvent(QCloseEvent* event) override;

private:
    Frontend& frontend_;
    std::filesystem::path appFolder_;
    LinkedViewer* viewer_ = nullptr;
    QWidget* buttons_;
    std::filesystem::path linkTarget_;
    QLabel* runTag_ = nullptr;
    bool runTagCurrent_ = false;
    QWidget* figure_ = nullptr;
    QString figureBaseName_;
    SaveFileChooser chooseSaveFile_;
    CloseAnywayAsker askCloseAnyway_;
};

}  // namespace kestrava::ui
