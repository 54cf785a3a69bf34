/*
 * Shows the content of a linked file through a subclass's load(). When loading throws, it shows a
 * message with the file's path and the reason instead. A stacked layout switches between the
 * message label and the content widget, which is registered with setContent. Double-clicks on the
 * viewer, the message, the content or a scroll area's viewport all go to openLinkedFile. That
 * emits openRequested and, if an opener was set and returns false, openFailed.
 * spreadsheetHoldsOpen reports whether another program holds a file open, judged by its lock
 * files.
 */
#include "ui/figures/LinkedViewer.h"

#include "core/RunError.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedLayout>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kestrava::ui {

namespace {

// True while a process of the office suite runs on this machine (/proc/PID/comm).
bool officeSuiteRuns()
{
    std::error_code ec;
    // The error_code form ends the scan quietly when /proc cannot be read, which counts as no
    // office process running.
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream comm(it->path() / "comm");
        std::string name;
        if (std::getline(comm, name) && (name == "soffice.bin" || name == "soffice" || name == "oosplash"))
            return true;
    }
    return false;
}

}  // namespace

bool staleOfficeLock(const std::filesystem::path& lockFile, const std::string& thisHost,
                     const std::function<bool()>& officeRuns)
{
    // ".~lock.NAME#" holds one line "user name,system user,host,time,profile;". A lock of this
    // machine while no office process runs here was left by a program that crashed; a lock of
    // another machine (a shared folder) or one that cannot be read counts as live.
    std::ifstream in(lockFile);
    std::string line;
    if (!std::getline(in, line))
        return false;
    std::vector<std::string> fields;
    std::stringstream fieldsOf(line);
    for (std::string field; std::getline(fieldsOf, field, ',');)
        fields.push_back(field);
    // A line split into at least four fields, whose third field equals this machine's non-empty
    // host name, is stale only when officeRuns() returns false. A shorter line, another host, or
    // an empty host name counts as live.
    return fields.size() >= 4 && !thisHost.empty() && fields[2] == thisHost && !officeRuns();
}

bool spreadsheetHoldsOpen(const std::filesystem::path& file)
{
    const auto folder = file.parent_path();
    const auto name = file.filename().string();
    std::error_code ignored;
    const auto officeLock = folder / (".~lock." + name + "#");
    if (std::filesystem::exists(officeLock, ignored)) {
        // The buffer is zeroed, and at most 255 bytes are written into it, so the name stays
        // terminated even when gethostname truncates it.
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        if (!staleOfficeLock(officeLock, host, officeSuiteRuns))
            return true;
    }
    // A "~$" owner file beside the spreadsheet also counts as open, whether or not an office lock
    // exists.
    return std::filesystem::exists(folder / ("~$" + name), ignored);
}

LinkedViewer::LinkedViewer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("OLE1");
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // The filter catches double-clicks on the message label, so the file can be opened even while
    // it fails to load.
    message_->installEventFilter(this);
    stack_->addWidget(message_);
    setAutoFillBackground(true);
}

void LinkedViewer::setContent(QWidget* content)
{
    content_ = content;
    stack_->addWidget(content);
    content->installEventFilter(this);
    // A scroll area receives mouse events on its viewport, not on itself, so the viewport is
    // filtered too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(content))
        area->viewport()->installEventFilter(this);
}

void LinkedViewer::link(const std::filesystem::path& file)
{
    file_ = file;
    update();
}

void LinkedViewer::update()
{
    // Before link() has set a file there is nothing to load.
    if (file_.empty())
        return;
    try {
        // problem_ is cleared and the content shown only after load() returns. A throw skips both,
        // and the message below replaces the content.
        load(file_);
        problem_.clear();
        if (content_)
            stack_->setCurrentWidget(content_);
    } catch (const RunError& error) {
        problem_ = QString::fromStdString(error.description());
    } catch (const std::exception& error) {
        problem_ = QString::fromStdString(error.what());
    }
    if (!problem_.isEmpty()) {
        message_->setText(QString("%1\n\n%2").arg(QString::fromStdString(file_.string()), problem_));
        stack_->setCurrentWidget(message_);
    }
}

bool LinkedViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Every double-click on a watched child opens the file and is consumed; all other events go on
    // as usual.
    if (event->type() == QEvent::MouseButtonDblClick) {
        openLinkedFile();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LinkedViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    openLinkedFile();
    event->accept();
}

void LinkedViewer::openLinkedFile()
{
    if (file_.empty())
        return;
    const QString file = QString::fromStdString(file_.string());
    // openRequested is emitted on every request. openFailed is emitted only when an opener is set
    // and returns false.
    emit openRequested(file);
    if (opener_ && !opener_(file))
        emit openFailed(file);
}

}  // namespace kestrava::ui
