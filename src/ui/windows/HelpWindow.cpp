/*
 * Builds a top-level help window: a text browser with Contents, Back and Close buttons.
 * showContents opens the file given by setHelpFile at its "contents" anchor and shows the window.
 * When no file is set or the path is not a regular file, it returns false and shows nothing. Back
 * walks the browser's history and is enabled only while backwardAvailable reports a page to go
 * back to.
 */
#include "ui/windows/HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kestrava::ui {

HelpWindow::HelpWindow()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName("HelpWindow");
    setWindowTitle("Kestrava Help");
    resize(760, 620);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    // Links that leave the help file open in the desktop's own handler.
    browser_->setOpenExternalLinks(true);

    auto* contents = new QPushButton("&Contents", this);
    contents->setObjectName("cmdContents");
    auto* back = new QPushButton("&Back", this);
    back->setObjectName("cmdBack");
    auto* close = new QPushButton("C&lose", this);
    close->setObjectName("cmdCloseHelp");
    connect(contents, &QPushButton::clicked, this, [this] { showContents(); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // Close only hides the window, so the browser and its history are still there at the next
    // showing.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    back->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
}

bool HelpWindow::showContents()
{
    std::error_code ignored;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (file_.empty() || !std::filesystem::is_regular_file(file_, ignored))
        return false;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file_.string()));
    url.setFragment("contents");
    browser_->setSource(url);
    browser_->scrollToAnchor("contents");
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace kestrava::ui
