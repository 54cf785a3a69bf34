/*
 * A fixed-size top-level splash window showing the program's name, a picture and its version, with
 * a Next button. Clicking Next or pressing Enter marks the window as passed, hides it and emits
 * nextPressed. A close before that emits closedBeforeNext, which lets the caller tell leaving from
 * moving on. loadPicture fills the picture area once it has been laid out.
 */
#include "ui/windows/frmkestrava.h"

#include "ui/desktop/WindowStyle.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kestrava::ui {

namespace {

// Builds the bold, condensed font used by both captions, at the given point size.
QFont narrow(double points)
{
    QFont font("Arial Narrow");
    font.setStretch(QFont::Condensed);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

frmkestrava::frmkestrava()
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
    // width() here is the fixed size set above, so setFixedSize must come before these geometries.
    label1->setGeometry(0, px(120), width(), px(900));

    picture1_ = new QLabel(this);
    picture1_->setObjectName("Picture1");
    picture1_->setAlignment(Qt::AlignCenter);
    // Centres the picture horizontally, with x equal to (window width − picture width) / 2.
    picture1_->setGeometry(QRect((width() - px(2175)) / 2, px(1080), px(2175), px(2055)));

    auto* label2 = new QLabel("Version 1.0", this);
    label2->setObjectName("Label2");
    label2->setFont(narrow(15.75));
    setTextColour(label2, kBlue);
    label2->setAlignment(Qt::AlignCenter);
    label2->setGeometry(0, px(3150), width(), px(450));

    cmdok_ = new QPushButton("&Next >>", this);
    cmdok_->setObjectName("cmdok");
    cmdok_->setDefault(true);
    cmdok_->setAutoDefault(true);
    cmdok_->setGeometry(twipsRect(6600, 3480, 1440, 420));

    connect(cmdok_, &QPushButton::clicked, this, [this] {
        // passed_ is set before hiding, so any later close of this window does not report
        // closedBeforeNext.
        passed_ = true;
        hide();
        emit nextPressed();
    });
}

void frmkestrava::loadPicture(const std::filesystem::path& file)
{
    QPixmap picture(QString::fromStdString(file.string()));
    if (!picture.isNull())
        picture = picture.scaled(picture1_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture1_->setPixmap(picture);
}

void frmkestrava::closeEvent(QCloseEvent* event)
{
    // The close is always accepted; only the signal depends on whether Next was pressed.
    event->accept();
    if (!passed_)
        emit closedBeforeNext();
}

void frmkestrava::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() runs the same handler as a mouse click, including setting passed_ and emitting
        // nextPressed.
        cmdok_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace kestrava::ui
