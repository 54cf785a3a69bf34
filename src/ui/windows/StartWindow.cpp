/*
 * Shows a fixed-size start-up window with the product name, a picture and a Next >> button. Next
 * marks the window as passed, hides it and emits nextPressed. Closing the window any other way
 * before that emits closedBeforeNext. Enter or Return act as a click on Next.
 */
#include "ui/windows/StartWindow.h"

#include "ui/desktop/WindowStyle.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kestrava::ui {

namespace {

// A bold, condensed font at a fractional point size. If "Arial Narrow" is not installed, Qt's font
// matching picks a substitute.
QFont narrow(double points)
{
    QFont font("Arial Narrow");
    font.setStretch(QFont::Condensed);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

StartWindow::StartWindow()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName("frmkestrava");
    setWindowTitle("Kestrava V1.0");
    setFixedSize(twipsSize(8385, 4215));

    auto* label1 = new QLabel("KESTRAVA", this);
    label1->setObjectName("Label1");
    label1->setFont(narrow(36));
    setTextColour(label1, kMagenta);
    label1->setAlignment(Qt::AlignCenter);
    // The full-width labels rely on setFixedSize having run first, so width() already has its
    // final value.
    label1->setGeometry(0, px(120), width(), px(900));

    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName("Picture1");
    pictureLabel_->setAlignment(Qt::AlignCenter);
    // The picture is centred horizontally: its left edge is (window width − px(2175)) / 2.
    pictureLabel_->setGeometry(QRect((width() - px(2175)) / 2, px(1080), px(2175), px(2055)));

    auto* label2 = new QLabel("Version 1.0", this);
    label2->setObjectName("Label2");
    label2->setFont(narrow(15.75));
    setTextColour(label2, kBlue);
    label2->setAlignment(Qt::AlignCenter);
    label2->setGeometry(0, px(3150), width(), px(450));

    okButton_ = new QPushButton("&Next >>", this);
    okButton_->setObjectName("cmdok");
    okButton_->setDefault(true);
    okButton_->setAutoDefault(true);
    okButton_->setGeometry(twipsRect(6600, 3480, 1440, 420));

    connect(okButton_, &QPushButton::clicked, this, [this] {
        // passed_ is set before hide() and the signal, so handlers of nextPressed already see
        // passed() as true.
        passed_ = true;
        hide();
        emit nextPressed();
    });
}

void StartWindow::loadPicture(const std::filesystem::path& file)
{
    QPixmap picture(QString::fromStdString(file.string()));
    // A file that fails to load gives a null pixmap, which leaves the label blank. A loaded
    // picture is scaled to fit the label's size set in the constructor, keeping its aspect ratio.
    if (!picture.isNull())
        picture = picture.scaled(pictureLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pictureLabel_->setPixmap(picture);
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; only a close before Next emits closedBeforeNext.
    event->accept();
    if (!passed_)
        emit closedBeforeNext();
}

void StartWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked, so Enter runs the same handler as a mouse press on Next.
        okButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kestrava::ui
