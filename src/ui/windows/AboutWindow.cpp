/*
 * Builds a fixed-size, non-modal About dialog and loads its two logos from the application folder
 * only when asked. loaded_ records whether the pictures are in place: showAbout loads them only
 * when it is false, and both OK and a rejection set it back to false, so the next showAbout reads
 * the files again. System Info tries the hooks' program names in order and falls back to a message
 * through the Frontend.
 */
#include "ui/windows/AboutWindow.h"

#include "ui/desktop/WindowStyle.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kestrava::ui {

namespace {

// Returns a word-wrapped label with the given object name, parented to the dialog.
QLabel* text(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QFrame* line(QWidget* parent, const char* name, QFrame::Shadow shadow)
{
    auto* l = new QFrame(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(shadow);
    return l;
}

}  // namespace

AboutWindow::AboutWindow(Frontend& frontend, DesktopHooks& hooks)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , frontend_(frontend)
    , hooks_(hooks)
{
    setObjectName("frmAbout");
    setWindowTitle("About Kestrava");
    setModal(false);
    setFixedSize(twipsSize(8730, 5280));

    iconLabel_ = new QLabel(this);
    iconLabel_->setObjectName("picIcon");
    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName("Picture1");

    auto* lblTitle = text(this, "lblTitle", "Kestrava ");
    setPointSize(lblTitle, 13.5, true);
    setTextColour(lblTitle, kDarkBlue);
    auto* lblVersion = text(this, "lblVersion", "Version 1.0");
    setPointSize(lblVersion, 12, true);
    setTextColour(lblVersion, kDarkBlue);

    auto* lbldeveloper = text(this, "lbldeveloper",
        "Developed by the Kestrava ground-water modelling team as a screening tool for plumes of benzene "
        "and other chemicals of concern released with ethanol-blended gasoline.");
    auto* label1 = text(this, "Label1",
        "Transport solution: the Domenico closed-form solution for a continuous rectangular source, "
        "extended by a no-biodegradation zone where ethanol stays above its threshold.");
    auto* label2 = text(this, "Label2", "Reviewed and supported by the Kestrava project contributors.");

    auto* lblDisclaimer = text(this, "lblDisclaimer", "Disclaimer:");
    setPointSize(lblDisclaimer, 9.75);
    setTextColour(lblDisclaimer, kDarkBlue);
    auto* label3 = text(this, "Label3",
        "This program and its documents are supplied as they are, without guarantee or warranty of any kind, "
        "express or implied. Neither the sponsor nor the authors accept any liability arising from its use.");

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    auto* cmdSysInfo = new QPushButton("&System Info...", this);
    cmdSysInfo->setObjectName("cmdSysInfo");

    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel_, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblTitle);
    titles->addWidget(lblVersion);
    titles->addStretch();
    top->addLayout(titles, 1);
    top->addWidget(pictureLabel_, 0, Qt::AlignTop);

    // The etched separator: a white line under a grey one.
    auto* separator = new QVBoxLayout;
    // Zero spacing keeps the two lines touching, so they read as one etched rule.
    separator->setSpacing(0);
    separator->addWidget(line(this, "Line1_1", QFrame::Sunken));
    separator->addWidget(line(this, "Line1_0", QFrame::Plain));

    auto* bottom = new QGridLayout;
    bottom->addWidget(lblDisclaimer, 0, 0);
    // The disclaimer text spans rows 1 and 2 beside OK and System Info. Stretching column 0 gives
    // it the spare width and keeps the buttons narrow.
    bottom->addWidget(label3, 1, 0, 2, 1);
    bottom->addWidget(cmdOK, 1, 1);
    bottom->addWidget(cmdSysInfo, 2, 1);
    bottom->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbldeveloper);
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addStretch();
    layout->addLayout(separator);
    layout->addLayout(bottom);

    // OK is the default and the cancel button: Enter and Esc both close the window.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // OK hides the dialog rather than deleting it, so showAbout shows the same dialog again.
        loaded_ = false;
        hide();
    });
    // Esc and the title-bar close button both go through reject, so they clear loaded_ as well.
    connect(this, &QDialog::rejected, this, [this] { loaded_ = false; });
    connect(cmdSysInfo, &QPushButton::clicked, this, &AboutWindow::startSystemInfo);
}

void AboutWindow::loadPictures(const std::filesystem::path& appFolder)
{
    const auto load = [&](QLabel* target, const char* name) {
        // A missing or unreadable file gives a null pixmap. The label is then fixed at 0×0, so it
        // takes no space in its row.
        QPixmap picture(QString::fromStdString((appFolder / name).string()));
        target->setPixmap(picture);
        target->setFixedSize(picture.isNull() ? QSize(0, 0) : picture.size());
    };
    load(pictureLabel_, kLogoJpeg);
    load(iconLabel_, kLogoGif);
    loaded_ = true;
}

void AboutWindow::showAbout(const std::filesystem::path& appFolder)
{
    if (!loaded_)
        loadPictures(appFolder);
    show();
    raise();
    activateWindow();
}

void AboutWindow::startSystemInfo()
{
    // Names are tried in the order the hooks list them. A name not found on the search path, or a
    // program that fails to start, moves on to the next, and the first program that starts ends
    // the search.
    for (const QString& name : hooks_.systemInfoPrograms) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && hooks_.startProgram(program))
            return;
    }
    // Reached only when no listed program started, which includes an empty list.
    frontend_.showMessage({"System Information Is Unavailable At This Time", std::string(kApplicationTitle),
                           Buttons::Ok, Icon::None});
}

}  // namespace kestrava::ui
