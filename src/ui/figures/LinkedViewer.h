// The viewer of an output window: bound to a file of the application folder, it re-reads the
// saved file and draws it, and a double-click opens the file in the desktop's application for
// it. While a spreadsheet program holds the file open (its lock file lies beside it) the
// window that shows the viewer refuses to close.
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>

class QLabel;
class QStackedLayout;

namespace kestrava::ui {

// True while a spreadsheet program has the file open: LibreOffice leaves ".~lock.NAME#" beside
// it, Excel "~$NAME". A stale LibreOffice lock (see staleOfficeLock) does not count.
bool spreadsheetHoldsOpen(const std::filesystem::path& file);

// A LibreOffice lock file left by a program that no longer runs: it names this machine
// (`thisHost`) and `officeRuns` says no office process runs here.
bool staleOfficeLock(const std::filesystem::path& lockFile, const std::string& thisHost,
                     const std::function<bool()>& officeRuns);

class LinkedViewer : public QWidget {
    Q_OBJECT
public:
    explicit LinkedViewer(QWidget* parent = nullptr);

    // Binds the viewer to a file and shows it.
    void link(const std::filesystem::path& file);
    // Re-reads the bound file.
    void update();

    const std::filesystem::path& linkedFile() const { return file_; }
    // The widget that draws the contents (what a figure export writes).
    QWidget* content() const { return content_; }
    bool appIsRunning() const { return !file_.empty() && spreadsheetHoldsOpen(file_); }
    // What the last read reported when the file could not be drawn; empty after a good read.
    const QString& problem() const { return problem_; }

    void setFileOpener(std::function<bool(const QString&)> opener) { opener_ = std::move(opener); }

signals:
    void openRequested(const QString& file);
    // The desktop has no application that opens the file.
    void openFailed(const QString& file);

protected:
    // Reads `file` and draws it; throws (RunError or std::exception) when it cannot be read.
    virtual void load(const std::filesystem::path& file) = 0;
    // The widget that draws the contents; the viewer catches double-clicks on it.
    void setContent(QWidget* content);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void openLinkedFile();

    std::filesystem::path file_;
    QString problem_;
    QStackedLayout* stack_;
    QLabel* message_;
    QWidget* content_ = nullptr;
    std::function<bool(const QString&)> opener_;
};

}  // namespace kestrava::ui
