/*
 * Shows an HTML document in a text browser inside a LinkedViewer; load checks that the file exists
 * and then makes it the browser's source.
 */
#include "ui/windows/DocumentView.h"

#include "core/RunError.h"

#include <QTextBrowser>
#include <QUrl>

namespace kestrava::ui {

DocumentView::DocumentView(QWidget* parent)
    : LinkedViewer(parent), browser_(new QTextBrowser(this))
{
    browser_->setObjectName("conceptualModel");
    // Clicked links only emit anchorClicked; the browser itself does not navigate.
    browser_->setOpenLinks(false);
    setContent(browser_);
}

void DocumentView::load(const std::filesystem::path& file)
{
    // A missing file raises a RunError instead of leaving an empty page.
    if (!std::filesystem::exists(file))
        throw RunError(ErrorNumber::FileNotFound, "File not found: " + file.string());
    browser_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

}  // namespace kestrava::ui
