/*
 * Base of the output windows: a top-level window sized in twips, with a row of Print and Close
 * buttons that a derived window places in its layout. A derived window may register a viewer, a
 * figure to export and a zoom reset, and a run tag is added on first use. Closing only hides the
 * window, and it is refused while the viewer reports its application running.
 */
#include "ui/windows/OutputWindow.h"

#include "ui/figures/FigureExport.h"
#include "ui/figures/LinkedViewer.h"
#include "ui/desktop/WindowPrinter.h"
#include "ui/desktop/WindowStyle.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kestrava::ui {

// There is no close-button hint, so the title bar shows no close box and closing goes through the
// Close button.
OutputWindow::OutputWindow(const OutputWindowDesign& design, Frontend& frontend, std::filesystem::path appFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
    , frontend_(frontend)
    , appFolder_(std::move(appFolder))
{
    setObjectName(design.name);
    setWindowTitle(design.caption);
    resize(twipsSize(design.widthTwips, design.heightTwips));

    buttons_ = new QWidget(this);
    auto* print = new QPushButton("&Print", buttons_);
    print->setObjectName(design.printButton);
    auto* close = new QPushButton("&Close", buttons_);
    close->setObjectName(design.closeButton);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(print);
    row->addWidget(close);

    connect(print, &QPushButton::clicked, this, &OutputWindow::print);
    connect(close, &QPushButton::clicked, this, &OutputWindow::closeWindow);
}

void OutputWindow::refreshViewer()
{
    if (!viewer_)
        return;
    // The first refresh links a viewer that has no file yet to the link target; after that a
    // refresh only updates the viewer.
    if (viewer_->linkedFile().empty() && !linkTarget_.empty())
        viewer_->link(linkTarget_);
    else
        viewer_->update();
}

void OutputWindow::setRunTag(const QString& text, bool current)
{
    // Made on first use; it is placed at the top only when the layout is a box layout, and is
    // otherwise a child outside the layout.
    if (!runTag_) {
        runTag_ = new QLabel(this);
        runTag_->setObjectName("lblruntag");
        runTag_->setWordWrap(true);
        if (auto* box = qobject_cast<QBoxLayout*>(layout()))
            box->insertWidget(0, runTag_);
    }
    runTagCurrent_ = current;
    runTag_->setText(text);
    // A run tag that is not current is shown in red.
    setTextColour(runTag_, current ? kDarkBlue : kRed);
    runTag_->show();
}

QString OutputWindow::runTag() const
{
    return runTag_ ? runTag_->text() : QString();
}

void OutputWindow::print()
{
    printWindow(*this, appFolder_, frontend_, chooseSaveFile_);
}

void OutputWindow::closeWindow()
{
    if (viewer_ && viewer_->appIsRunning()) {
        const Message refusal{"The Output file is open. Close the output file and then click Close to close this window",
                              "ERROR: Excel file is Open", Buttons::Ok, Icon::Error};
        // With no hook to ask, the window shows the refusal and stays open; with a hook, it closes
        // only if the hook returns true.
        if (!askCloseAnyway_) {
            frontend_.showMessage(refusal);
            return;
        }
        if (!askCloseAnyway_(this, refusal))
            return;
    }
    // Hidden, not deleted, so the window and its contents remain for the next run.
    hide();
}

void OutputWindow::addFigureExport(QWidget* figure, const QString& baseName)
{
    figure_ = figure;
    figureBaseName_ = baseName;
    auto* button = new QPushButton("&Export Figure...", buttons_);
    button->setObjectName("cmdexport");
    auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
    row->insertWidget(1, button);  // after the stretch, before Print
    connect(button, &QPushButton::clicked, this, &OutputWindow::exportFigure);
}

void OutputWindow::addZoomReset(std::function<void()> reset)
{
    // Each of these two optional buttons is inserted at index 1, so the one added later sits
    // nearer the stretch.
    auto* button = new QPushButton("Reset &Zoom", buttons_);
    button->setObjectName("cmdzoomreset");
    button->setToolTip("Show the whole figure again (the wheel and a dragged rectangle zoom)");
    static_cast<QHBoxLayout*>(buttons_->layout())->insertWidget(1, button);  // after the stretch
    connect(button, &QPushButton::clicked, this, std::move(reset));
}

bool OutputWindow::exportFigure()
{
    // With no figure or no save-file hook, export fails quietly without a message.
    if (!figure_ || !chooseSaveFile_)
        return false;
    // A non-empty problem from the viewer means no figure is drawn.
    if (viewer_ && !viewer_->problem().isEmpty()) {
        frontend_.showMessage({"There is no figure to export: " + viewer_->problem().toStdString(), "Export Figure",
                               Buttons::Ok, Icon::Warning});
        return false;
    }
    const QString suggested = QString::fromStdString((appFolder_ / (figureBaseName_.toStdString() + ".png")).string());
    auto file = chooseSaveFile_(this, kFigureFilter, suggested);
    if (!file)
        return false;
    // Only a name with no suffix gets ".png"; any suffix the user typed is kept.
    if (QFileInfo(*file).suffix().isEmpty())
        *file += ".png";
    // A returned problem text means the export failed; it is shown and the result is false.
    if (const auto problem = kestrava::ui::exportFigure(*figure_, *file)) {
        frontend_.showMessage({problem->toStdString(), "Export Figure", Buttons::Ok, Icon::Warning});
        return false;
    }
    return true;
}

void OutputWindow::closeEvent(QCloseEvent* event)
{
    // The title bar has no close box; a close from the window manager takes the Close button's path.
    event->ignore();
    closeWindow();
}

}  // namespace kestrava::ui
