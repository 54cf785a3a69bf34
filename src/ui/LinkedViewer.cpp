/*
 * Shows content read from a linked file, or a centred message naming the file and the problem when
 * reading fails, using a stacked layout to switch between the two. link stores the file and calls
 * update, which calls the subclass's load; subclasses pass their widget to setContent, as the
 * plume and profile views do in their constructors. A double click on the message, the content or
 * a scroll area's viewport opens the linked file: openRequested is emitted first, then the opener
 * is tried, and openFailed is emitted if the opener reports failure.
 */
#include "ui/LinkedViewer.h"

#include "core/RunError.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedLayout>

namespace kestrava::ui {

// Looks for the lock files that spreadsheet programs leave beside an open workbook,
// ".~lock.<name>#" and "~$<name>", e.g. "~$OutMult.xlsx". A file system error counts as not found.
bool spreadsheetHoldsOpen(const std::filesystem::path& file)
{
    const auto folder = file.parent_path();
    const auto name = file.filename().string();
    std::error_code ignored;
    return std::filesystem::exists(folder / (".~lock." + name + "#"), ignored)
        || std::filesystem::exists(folder / ("~$" + name), ignored);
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
    message_->installEventFilter(this);
    stack_->addWidget(message_);
    setAutoFillBackground(true);
}

void LinkedViewer::setContent(QWidget* content)
{
    content_ = content;
    stack_->addWidget(content);
    content->installEventFilter(this);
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
    // With no linked file, nothing loads and the current page stays.
    if (file_.empty())
        return;
    try {
        load(file_);
        problem_.clear();
        if (content_)
            stack_->setCurrentWidget(content_);
    } catch (const RunError& error) {
        problem_ = QString::fromStdString(error.description());
    } catch (const std::exception& error) {
        problem_ = QString::fromStdString(error.what());
    }
    // A successful load clears any earlier problem. On a failure the content widget stays in the
    // stack but the message page is shown.
    if (!problem_.isEmpty()) {
        message_->setText(QString("%1\n\n%2").arg(QString::fromStdString(file_.string()), problem_));
        stack_->setCurrentWidget(message_);
    }
}

bool LinkedViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Double clicks on any watched child are consumed, so they open the file and never reach the
    // child.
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
    emit openRequested(file);
    if (opener_ && !opener_(file))
        emit openFailed(file);
}

}  // namespace kestrava::ui
