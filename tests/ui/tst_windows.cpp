// Start-up, the main window's commands, the output windows (viewers read from the saved
// workbooks, Print, Close against a spreadsheet's lock file, double-click) and help and about.
#include "UiTestSupport.h"
#include "core/MainWindowInputs.h"
#include "export/Workbook.h"
#include "ui/figures/BatchResultsView.h"
#include "ui/windows/HelpWindow.h"
#include "ui/figures/LinkedViewer.h"
#include "ui/figures/PlumeFigureView.h"
#include "ui/figures/ProfileChartView.h"
#include "ui/desktop/WindowPrinter.h"
#include "ui/windows/AboutWindow.h"
#include "ui/windows/StartWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/PlumeAreaWindow.h"
#include "ui/windows/ProfileWindow.h"
#include "ui/windows/BatchResultsWindow.h"
#include "ui/windows/NumericResultsWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <fstream>

using kestrava::Icon;
using kestrava::testing::TestDesktop;

namespace {

// title() and prompt() turn a Message's std::string fields into QString, so QCOMPARE compares them
// against QString literals of the same type.
QString title(const kestrava::Message& m) { return QString::fromStdString(m.title); }
QString prompt(const kestrava::Message& m) { return QString::fromStdString(m.prompt); }

// The stream is a temporary, so the file is created or truncated, written and closed within this
// statement, before any window looks for it; the Close tests only need it to exist.
void touch(const std::filesystem::path& file) { std::ofstream(file) << "lock"; }

}  // namespace

// QTest runs each private slot as a test function, and each slot builds its own TestDesktop, so no
// window state carries from one test to the next; a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class Windows : public QObject {
    Q_OBJECT
private slots:
    // Only the "Loading" progress window is up while start-up works; then the start-up window;
    // Next >> leads to the main window with the default batch file named.
    void startUp()
    {
        TestDesktop d;
        auto& progress = d.app().progressWindow();
        // The spy is connected before start() so that every caption the progress window takes
        // during start-up is recorded, in order.
        QSignalSpy captions(&progress, &QWidget::windowTitleChanged);
        d.app().start();
        // Exactly two title changes are allowed, the loading caption and then the running caption;
        // a third caption or a missing one fails here.
        QCOMPARE(captions.size(), 2);
        QCOMPARE(captions.at(0).at(0).toString(), QString("Loading................."));
        QCOMPARE(captions.at(1).at(0).toString(), QString("Program is Running ......."));
        QVERIFY(!progress.isVisible());
        // The bar stands at its maximum of 4, so start-up drove it to the end before the window
        // was hidden.
        QCOMPARE(progress.bar()->value(), 4);
        QCOMPARE(progress.bar()->maximum(), 4);

        auto& startup = d.app().startupWindow();
        QVERIFY(startup.isVisible());
        QVERIFY(!d.main().isVisible());
        QCOMPARE(startup.windowTitle(), QString("Kestrava V1.0"));
        QCOMPARE(startup.nextButton()->text(), QString("&Next >>"));
        // A non-null pixmap proves the start-up picture was actually loaded into the label, not
        // just that the label exists.
        QVERIFY(!startup.findChild<QLabel*>("Picture1")->pixmap().isNull());

        startup.nextButton()->click();
        QVERIFY(!startup.isVisible());
        QVERIFY(d.main().isVisible());
        // The expected path is joined from d.folder() the same way, so the check holds wherever
        // the desktop puts its folder.
        QCOMPARE(d.control<QLineEdit>("txtrunfile")->text(), QString::fromStdString((d.folder() / "input.csv").string()));
    }

    // 12900 x 7290 twips at 15 twips a pixel, and the frames where the window places them.
    void mainWindowGeometryAndTexts()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        // In the font the window asks for, every frame has its designed place; in another font
        // (the font not installed) the frames only grow.
        const bool designedFont = d.main().font().family() == "DejaVu Sans Condensed";
        const QSize client = d.main().centralWidget()->size();
        if (designedFont)
            QCOMPARE(client, QSize(860, 486));
        else
            QVERIFY(client.width() >= 860 && client.height() >= 486);
        QCOMPARE(d.main().windowTitle(),
                 QString("Kestrava V1.0: A Screening Model for Estimating the Area of a Plume Produced from Gasoline "
                         "Containing Ethanol"));
        // Each rectangle is x, y, width and height in pixels inside the central widget.
        const std::pair<const char*, QRect> frames[] = {
            {"frainput", {8, 8, 841, 73}},   {"fraadv", {8, 88, 337, 129}},  {"fradisp", {8, 224, 337, 105}},
            {"frageneral", {8, 336, 337, 137}}, {"fraEth", {352, 88, 497, 129}}, {"fraCOC", {352, 224, 497, 153}},
            {"frarun", {352, 384, 497, 89}},
        };
        for (const auto& [name, place] : frames) {
            const QRect shown = d.control<QGroupBox>(name)->geometry();
            // In another font only width and height are bounded below, since grown frames push
            // their neighbours and their positions shift.
            if (designedFont)
                QCOMPARE(shown, place);
            else
                QVERIFY(shown.width() >= place.width() && shown.height() >= place.height());
        }

        // txtrunfile is skipped because startUp shows it holding the path of input.csv in the
        // desktop's folder rather than a fixed default text.
        for (const auto& [name, text] : kestrava::MainWindowInputs::textBoxes())
            if (name != "txtrunfile")
                QCOMPARE(d.control<QLineEdit>(name.c_str())->text(), QString::fromStdString(text));

        // Tooltips are compared character for character, so any change to the spacing or wording
        // of these texts fails the test.
        const std::pair<const char*, const char*> tooltips[] = {
            {"optrunsingle", "Enter data in this screen"},
            {"optrunfile", "Enter Data from the text file"},
            {"Label27", "Double-Click the Above Icon to Open the File"},
            {"Label25", "Distance of the Plume Front Edge from the Source (input a very large number)"},
            {"Label11", "Along the flow direction"},
            {"Label26", "Lateral to flow"},
            {"ChkDecaySr", "Use if Source Concentration decreased  time"},
            {"optsteady", "Simulation Time = 100 yrs"},
            {"chkDomenico", "Select to Run the Domenico Model for the COC Only (without ethanol)"},
        };
        for (const auto& [name, tip] : tooltips)
            QCOMPARE(d.control(name)->toolTip(), QString(tip));

        const std::pair<const char*, const char*> menus[] = {
            {"mnusngdset", "&Single Dataset"}, {"mnumultdset", "&Multiple Datasets"}, {"mnuplume", "&Plume"},
            {"mnubtc", "&Conc. Vs Distance"},  {"mnuprint", "&Print Screen"},         {"mnuexit", "E&xit"},
            {"mnuhelptopics", "Help &Contents"}, {"mnuabout", "&About"},
        };
        // Menu commands are QActions found by object name, and each caption keeps its & so the
        // mnemonic letter is checked as well.
        for (const auto& [name, caption] : menus)
            QCOMPARE(d.main().findChild<QAction*>(name)->text(), QString(caption));
        QCOMPARE(d.main().outputMenu()->title(), QString("&Output"));
        QCOMPARE(d.control<QPushButton>("cmdrun")->text(), QString("&Run "));
    }

    // At the window's size every caption of the frames shows in full: no label, option or check
    // box narrower than its text needs, in the font the window asks for and in whatever font it
    // gets instead (a wider family, a larger size): the frames grow with their captions.
    void mainWindowCaptionsShowInFull_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        // An empty family with 0 points means the window keeps its own font and setFont is not
        // called.
        QTest::newRow("the window's own font") << QString() << 0;
        QTest::newRow("a wide fallback font") << QString("DejaVu Sans") << 11;
        QTest::newRow("a serif font") << QString("DejaVu Serif") << 10;
    }
    void mainWindowCaptionsShowInFull()
    {
        QFETCH(QString, family);
        QFETCH(int, points);
        TestDesktop d;
        d.startAndEnterMainWindow();
        if (!family.isEmpty()) {
            // A missing family fails the row with its name in the message instead of silently
            // testing the window's own font.
            QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family + " is not installed"));
            d.main().setFont(QFont(family, points));
        }
        // The window must be exposed, pending LayoutRequest events delivered and the layout
        // activated, so that widths reflect the new font before they are read; otherwise the sizes
        // could still be those of the old font.
        QVERIFY(QTest::qWaitForWindowExposed(&d.main()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        d.main().layout()->activate();
        QWidget* central = d.main().centralWidget();
        if (!family.isEmpty())
            QVERIFY(central->width() > 860);  // the wider font widened the window
        int checked = 0;
        // Only labels, radio buttons and check boxes are measured, and hidden widgets and labels
        // with no text are skipped because their size hint says nothing about a caption.
        for (QWidget* w : central->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w))
                continue;
            if (!w->isVisible() || (qobject_cast<QLabel*>(w) && qobject_cast<QLabel*>(w)->text().isEmpty()))
                continue;
            if (!family.isEmpty() && qobject_cast<QLabel*>(w))
                QCOMPARE(w->font().family(), family);  // the captions follow the window's font
            // A widget narrower than its sizeHint would clip its text; the message names the
            // widget and both widths, for example "Label11: 80 of 95 px".
            QVERIFY2(w->width() >= w->sizeHint().width(),
                     qPrintable(w->objectName() + QString(": %1 of %2 px").arg(w->width()).arg(w->sizeHint().width())));
            ++checked;
        }
        // More than 30 measured captions guards against the loop passing with nothing found, for
        // instance if the frames had no children yet.
        QVERIFY(checked > 30);
        // Each line edit must be at least one text line plus 4 pixels tall, so a larger font does
        // not cut off the digits typed in it.
        for (QLineEdit* box : central->findChildren<QLineEdit*>())
            QVERIFY2(box->height() >= box->fontMetrics().height() + 4, qPrintable(box->objectName()));
    }

    // No caption, title or button of any window carries the old misspellings.
    void captionsAreSpelledRight()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        QStringList texts;
        // QApplication::topLevelWidgets() lists hidden top-level windows too, so the texts of
        // output windows not shown yet are checked as well.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            texts << top->windowTitle();
            for (QLabel* l : top->findChildren<QLabel*>())
                texts << l->text();
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                texts << b->text();
            for (QGroupBox* g : top->findChildren<QGroupBox*>())
                texts << g->title();
        }
        // The size check and the three correctly spelled texts prove the collection worked, so the
        // loop over misspellings cannot pass because nothing was gathered.
        QVERIFY(texts.size() > 100);
        QVERIFY(texts.contains("Hydraulic Conductivity (ft/yr)"));
        QVERIFY(texts.contains("Concentration Vs. Distance Along the Centerline of the Plume"));
        QVERIFY(texts.contains("Decay Conditions for Multiple Simulations"));
        for (const QString& text : texts)
            for (const char* typo : {"Hydarulic", "PLume", "Mutiple"})
                QVERIFY2(!text.contains(typo), qPrintable(text));
    }

    // With txtn set to 0.25 and every other input at its default, clicking cmdcalcvel must write
    // the exact text "73" into txtvel.
    void calculateVelocity()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.control<QLineEdit>("txtn")->setText("0.25");
        d.control<QPushButton>("cmdcalcvel")->click();
        QCOMPARE(d.control<QLineEdit>("txtvel")->text(), QString("73"));
    }

    // A cancelled dialog keeps what the user typed (the box used to be emptied).
    void browseKeepsTheTypedNameOnCancel()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        auto* box = d.control<QLineEdit>("txtrunfile");
        box->setText("/data/typed-by-hand.csv");
        // An empty nextChosenFile makes the file dialog return as cancelled; a path makes it
        // return that file.
        d.nextChosenFile.reset();
        d.control<QPushButton>("cmdrunbrowse")->click();
        QCOMPARE(box->text(), QString("/data/typed-by-hand.csv"));
        // After a cancel the focus is back in the name box, so the user can go on typing.
        QCOMPARE(d.main().focusWidget(), static_cast<QWidget*>(box));

        d.nextChosenFile = "/data/chosen.csv";
        d.control<QPushButton>("cmdrunbrowse")->click();
        QCOMPARE(box->text(), QString("/data/chosen.csv"));
        // The filter list is turned into Qt's ";;"-separated form with "All Files (*)" first, and
        // its text is compared verbatim.
        QCOMPARE(kestrava::ui::qtFileFilter(kestrava::ui::kBatchFileFilter),
                 QString("All Files (*);;MS Excel Files (*.xls);;MS Excel (Comma Dilimited) (*.csv);;"
                         "MS Word Files (*.doc);;Text Files (*.txt)"));
    }

    // Three double-clicks on the icon cover an empty name box, a name with no file behind it and
    // an existing file.
    void openIconMessages()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        auto* box = d.control<QLineEdit>("txtrunfile");
        auto* icon = d.control("OLE1");

        box->clear();
        QTest::mouseDClick(icon, Qt::LeftButton);
        // The empty-box case raises a titled notice; take() removes that message so the next case
        // starts with none pending.
        auto empty = d.messages().take();
        QCOMPARE(prompt(empty), QString("File name box is empty. Type/Browse the correct file name."));
        QCOMPARE(title(empty), QString("Kestrava"));

        box->setText(QString::fromStdString((d.folder() / "no-such-file.csv").string()));
        QTest::mouseDClick(icon, Qt::LeftButton);
        auto wrong = d.messages().take();
        QCOMPARE(prompt(wrong), QString("Please input the correct file name."));
        QCOMPARE(title(wrong), QString("Error"));
        QVERIFY(wrong.icon == Icon::Warning);

        box->setText(QString::fromStdString((d.folder() / "input.csv").string()));
        QTest::mouseDClick(icon, Qt::LeftButton);
        // Only the existing file is handed on to be opened; the two earlier clicks opened nothing,
        // so the list holds this one path.
        QCOMPARE(d.openedFiles, QStringList{box->text()});
    }

    void numericWindowBeforeAnyRunShowsPlaceholders()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        // The numeric window opens even with no run behind it, and shows placeholders instead of
        // numbers.
        d.main().findChild<QAction*>("mnusngdset")->trigger();
        auto& window = d.app().numericWindow();
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QString("Output: Numeric Output from a Single Run"));
        const std::pair<const char*, const char*> placeholders[] = {
            {"lblarea", "N/A sft"}, {"lblle", "N/A ft"}, {"lbllc", "N/A ft"}, {"lblcl", "N/A mg/L"}, {"lblcv", "N/A mg/L"}};
        for (const auto& [name, text] : placeholders)
            QCOMPARE(window.findChild<QLabel*>(name)->text(), QString(text));
        // The title bar offers no close button, so the window is not closed from its frame.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // After start-up the profile workbook holds its reset layout: 101 samples at 99999.
    void profileViewerReadsTheSavedWorkbook()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        // The samples come from the profile workbook written at start-up, not from a run.
        const auto& samples = d.app().profileWindow().profile()->samples();
        QCOMPARE(int(samples.size()), 101);
        // Sample k has x equal to k for k from 0 to 100, and every y is 99999.
        for (int k = 0; k <= 100; ++k) {
            QCOMPARE(samples[k].x(), double(k));
            QCOMPARE(samples[k].y(), 99999.0);
        }
    }

    void plumeAndBatchViewersReadWhatTheFileHolds()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        {
            // A 91 x 91 mask with two marked cells on the centerline row (47) and its labels.
            kestrava::WorkbookWriter writer(d.folder() / "OutArea-1.xlsx");
            for (int i = 1; i <= 91; ++i)
                writer.setNumber(1, i + 1, 5 + 10.0 * (i - 1));
            for (int j = 1; j <= 46; ++j) {
                writer.setNumber(48 - j, 1, 2.0 * (j - 1));
                writer.setNumber(46 + j, 1, -2.0 * (j - 1));
            }
            for (int row = 2; row <= 92; ++row)
                for (int column = 2; column <= 92; ++column)
                    writer.setNumber(row, column, (row == 47 && column <= 3) ? 0.005 : 0);
            writer.save();
        }
        // refreshViewer reads the workbook again, so the figure shows what was just saved.
        d.app().frontend().refreshViewer(kestrava::OutputView::PlumeGrid);
        const auto& grid = d.app().plumeWindow().figure()->grid();
        QCOMPARE(grid.markedCount(), 2);
        // Workbook row 47, columns 2 and 3, land at grid index [45][0] and [45][1], an offset of 2
        // on both axes that matches y.front() coming from row 2 and x[90] from column 92.
        QVERIFY(grid.marked[45][0] && grid.marked[45][1] && !grid.marked[45][2]);
        QCOMPARE(grid.x[90], 905.0);
        QCOMPARE(grid.y.front(), 90.0);
        QCOMPARE(grid.y.back(), -90.0);

        {
            kestrava::WorkbookWriter writer(d.folder() / "OutMult.xlsx");
            writer.setText(1, 1, "Label");
            // Rows 2 to 201 are blanked first, so only the two rows written below hold content and
            // the table must show exactly two rows.
            for (int row = 2; row <= 201; ++row)
                for (int column = 1; column <= 4; ++column)
                    writer.setText(row, column, "");
            writer.setText(2, 1, "Site A");
            writer.setNumber(2, 2, 54450);
            writer.setText(2, 3, "1.25");
            writer.setText(2, 4, "OK");
            writer.setNumber(3, 1, 7);
            writer.setNumber(3, 2, 43560);
            writer.setText(3, 3, "1.00");
            writer.setText(3, 4, "Source Decay Rate has been changed to 1.35E-01");
            writer.save();
        }
        d.app().frontend().refreshViewer(kestrava::OutputView::BatchResults);
        QTableWidget* table = d.app().batchWindow().results()->table();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Label"));
        QCOMPARE(table->item(0, 0)->text(), QString("Site A"));
        // The sheet's column 2 appears in table column 3 and its column 4 in table column 5, so
        // the viewer does not lay out columns one to one with the workbook; this pins that
        // mapping.
        QCOMPARE(table->item(0, 3)->text(), QString("54450"));
        QCOMPARE(table->item(1, 0)->text(), QString("7"));
        QCOMPARE(table->item(1, 5)->text(), QString("Source Decay Rate has been changed to 1.35E-01"));
    }

    // A LibreOffice lock left by a crash (this machine, no office process) does not trap the
    // window; a lock of another machine, of a running office or that cannot be read still counts.
    void staleOfficeLocks_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<bool>("officeRuns");
        QTest::addColumn<bool>("stale");
        // These rows differ from AnotherMachine in the host field; a lock of this host counts as
        // stale only when no office process runs.
        const QString here = ",Ann,this-host,15.12.2026 07:00,file:///home/ann/.config/libreoffice/4;";
        QTest::newRow("ThisMachineNoOffice") << here << false << true;
        QTest::newRow("ThisMachineOfficeRuns") << here << true << false;
        QTest::newRow("AnotherMachine") << ",Ann,other-host,15.12.2026 07:00,file:///x;" << false << false;
        // "lock" is what touch() writes, so a lock file of that kind counts as live, not stale.
        QTest::newRow("Unreadable") << "lock" << false << false;
        QTest::newRow("Empty") << "" << false << false;
    }

    void staleOfficeLocks()
    {
        QFETCH(QString, contents);
        QFETCH(bool, officeRuns);
        QFETCH(bool, stale);
        QTemporaryDir folder;
        const auto lock = std::filesystem::path(folder.path().toStdString()) / ".~lock.OutArea-1.xlsx#";
        std::ofstream(lock) << contents.toStdString();
        // The third argument is asked whether an office process runs; returning the row's flag
        // keeps the result independent of what runs on the test machine.
        QCOMPARE(kestrava::ui::staleOfficeLock(lock, "this-host", [&] { return officeRuns; }), stale);
    }

    // Close refuses while a spreadsheet program holds the workbook (its lock file beside it),
    // unless the user picks "Close anyway": a stale lock never traps the window.
    void closeRefusesWhileTheWorkbookIsOpen_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::addColumn<bool>("closeAnyway");
        // The two lock-file name forms sit beside OutArea-1.xlsx, and each is tried with and
        // without "Close anyway".
        QTest::newRow("LibreOffice") << ".~lock.OutArea-1.xlsx#" << false;
        QTest::newRow("Excel") << "~$OutArea-1.xlsx" << false;
        QTest::newRow("LibreOfficeCloseAnyway") << ".~lock.OutArea-1.xlsx#" << true;
        QTest::newRow("ExcelCloseAnyway") << "~$OutArea-1.xlsx" << true;
    }

    void closeRefusesWhileTheWorkbookIsOpen()
    {
        QFETCH(QString, lockFile);
        QFETCH(bool, closeAnyway);
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnuplume")->trigger();
        auto& window = d.app().plumeWindow();
        QVERIFY(window.isVisible());

        // Double-clicking the figure opens the plume workbook, which is the file the lock below is
        // made for.
        QTest::mouseDClick(window.figure()->findChild<QWidget*>("plumeFigure"), Qt::LeftButton);
        QCOMPARE(d.openedFiles, QStringList{QString::fromStdString((d.folder() / "OutArea-1.xlsx").string())});

        const auto lock = d.folder() / lockFile.toStdString();
        touch(lock);
        // acceptNext decides whether the refusal dialog is answered with "Close anyway" or
        // dismissed.
        d.messages().acceptNext = closeAnyway;
        window.findChild<QPushButton*>("cmdclose")->click();
        auto refusal = d.messages().take();
        QCOMPARE(prompt(refusal),
                 QString("The Output file is open. Close the output file and then click Close to close this window"));
        QCOMPARE(title(refusal), QString("ERROR: Excel file is Open"));
        QVERIFY(refusal.icon == Icon::Error);
        // lastChoice reads "Close anyway" in every row, whether or not that choice was accepted.
        QCOMPARE(d.messages().lastChoice, QString("Close anyway"));
        QCOMPARE(window.isVisible(), !closeAnyway);
        if (closeAnyway) {
            // After "Close anyway" no further message is waiting, so the window closed on that
            // answer alone.
            QCOMPARE(d.messages().pending(), std::size_t(0));
            return;
        }

        // With the lock gone, Close hides the window without raising another message.
        std::filesystem::remove(lock);
        window.findChild<QPushButton*>("cmdclose")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(d.messages().pending(), std::size_t(0));
    }

    // Without a printer the window goes into the PDF the user chose (here the suggested one in
    // the application folder), and the user is told where.
    void printWithoutAPrinterSavesAPdf()
    {
        // The case is skipped on a machine with a default printer, since there printing would not
        // fall back to a PDF.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here; this case needs a machine without one");
        TestDesktop d;
        d.startAndEnterMainWindow();
        const auto mainPdf = d.folder() / "frmmain.pdf";
        d.nextSaveFile = QString::fromStdString(mainPdf.string());
        d.main().findChild<QAction*>("mnuprint")->trigger();
        // A non-empty file proves the PDF was written, and the message ends with its full path.
        QVERIFY(std::filesystem::file_size(mainPdf) > 0);
        QVERIFY(prompt(d.messages().take()).endsWith(QString::fromStdString(mainPdf.string())));

        d.main().findChild<QAction*>("mnusngdset")->trigger();
        d.nextSaveFile = QString::fromStdString((d.folder() / "frmoutnum.pdf").string());
        // The numeric window's own Print button takes the same route and writes to the file chosen
        // for it.
        d.app().numericWindow().findChild<QPushButton*>("cmdprint")->click();
        QVERIFY(std::filesystem::exists(d.folder() / "frmoutnum.pdf"));
        QVERIFY(prompt(d.messages().take()).startsWith("No printer is installed."));
    }

    void helpContents()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnuhelptopics")->trigger();
        auto& help = d.app().helpWindow();
        QVERIFY(help.isVisible());
        // The browser's source must be the help HTML file, and its plain text must carry each
        // listed topic heading.
        QCOMPARE(help.browser()->source().fileName(), QString("Kestrava1.0Help.html"));
        const QString text = help.browser()->toPlainText();
        for (const char* topic : {"What Kestrava does", "Inputs of the main window", "Outputs",
                                  "Multiple datasets: the batch input file", "Messages and what to do"})
            QVERIFY2(text.contains(topic), topic);
    }

    void aboutAndSystemInfo()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnuabout")->trigger();
        auto& about = d.app().aboutWindow();
        QVERIFY(about.isVisible());
        QCOMPARE(about.windowTitle(), QString("About Kestrava"));
        QVERIFY(!about.findChild<QLabel*>("Picture1")->pixmap().isNull());
        QVERIFY(!about.findChild<QLabel*>("picIcon")->pixmap().isNull());
        QVERIFY(about.findChild<QLabel*>("Label3")->text().contains("without guarantee or warranty"));

        about.findChild<QPushButton*>("cmdSysInfo")->click();
        // With the default hooks, System Info finds no program to start and reports that it is
        // unavailable.
        auto unavailable = d.messages().take();
        QCOMPARE(prompt(unavailable), QString("System Information Is Unavailable At This Time"));
        QCOMPARE(title(unavailable), QString("Kestrava"));

        // The programs are tried in order: the first does not exist and "sh" is found, so exactly
        // one program starts and its recorded path ends in "/sh".
        d.app().hooks().systemInfoPrograms = {"no-such-program", "sh"};
        about.findChild<QPushButton*>("cmdSysInfo")->click();
        QCOMPARE(d.startedPrograms.size(), 1);
        QVERIFY(d.startedPrograms.front().endsWith("/sh"));

        about.findChild<QPushButton*>("cmdOK")->click();
        QVERIFY(!about.isVisible());
    }

    void exitAndClosingTheMainWindowEndTheProgram()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        // The Exit command and closing the main window each emit exitRequested once, so two
        // signals are expected.
        QSignalSpy exits(&d.app(), &kestrava::ui::DesktopApplication::exitRequested);
        d.main().findChild<QAction*>("mnuexit")->trigger();
        d.main().close();
        QCOMPARE(exits.size(), 2);
    }

    void profileBeforeAnyRunAsksForARun()
    {
        TestDesktop d;
        d.startAndEnterMainWindow();
        d.main().findChild<QAction*>("mnubtc")->trigger();
        // waitForRun must return true before the message is taken, so the notice is read only
        // after the requested run has been handled.
        QVERIFY(d.waitForRun());
        auto first = d.messages().take();
        QCOMPARE(prompt(first), QString("Run the model first before Using this option!"));
        QCOMPARE(title(first), QString("Error"));
    }
};

QTEST_MAIN(Windows)
#include "tst_windows.moc"
