/*
 * Builds the main input window, the rules that enable and disable its controls, and the signals
 * that hand runs and output windows to its owner. The constructor picks a small font, builds seven
 * frames whose text boxes are named as in MainWindowInputs::textBoxes, then the menus and the
 * rules. It also creates the COC-only and batch decay dialogs, which share choices_. The rules
 * toggle boxes and frames and write the decay orders and RunMode into choices_, and inputs() reads
 * every box back into a snapshot. setRunning locks the window during a run and then opens any
 * Output menu request that arrived meanwhile.
 */
#include "ui/windows/MainWindow.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "run/RunRequest.h"
#include "ui/desktop/WindowPrinter.h"
#include "ui/desktop/WindowStyle.h"
#include "ui/windows/CocOnlyDialog.h"
#include "ui/windows/BatchDecayDialog.h"
#include "ui/windows/SourceZonesDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileIconProvider>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include <functional>

namespace kestrava::ui {

namespace {

// The main window's Open icon (`OLE1`): the batch file shown as an icon; a double-click opens it.
class OpenIcon : public QLabel {
public:
    OpenIcon(QWidget* parent, std::function<void()> onDoubleClick)
        : QLabel(parent), onDoubleClick_(std::move(onDoubleClick))
    {
        setObjectName("OLE1");
        // 24 px: with its caption below it, as tall as the frame's two rows of options.
        setPixmap(QFileIconProvider().icon(QFileIconProvider::File).pixmap(24, 24));
        setAlignment(Qt::AlignCenter);
        setToolTip("Double-Click the Above Icon to Open the File");
    }

protected:
    // The double-click is accepted, so it goes no further up to the frame, and then runs the
    // callback.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept();
        onDoubleClick_();
    }

private:
    std::function<void()> onDoubleClick_;
};

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* textBox(QWidget* parent, const char* name)
{
    // A box whose name is in textBoxes() gets its default text; any other box stays empty. A name
    // listed twice ends with its last text.
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    for (const auto& [control, text] : MainWindowInputs::textBoxes()) {
        if (control != name)
            continue;
        // The default numbers are written with the decimal mark the inputs are read with.
        std::string local = text;
        // Every '.' becomes the decimal mark in use, e.g. "0.25" shows as "0,25" when the mark is
        // a comma.
        std::replace(local.begin(), local.end(), '.', decimalMark());
        box->setText(QString::fromStdString(local));
    }
    return box;
}

// A frame of the designed size, or larger when its captions need more in the window's font: the
// designed places hold the captions in the font the window asks for, and any other font the
// system gives it widens or lengthens the frames instead of cutting their captions.
class DesignedFrame : public QGroupBox {
public:
    DesignedFrame(const char* caption, QWidget* parent, QSize designed) : QGroupBox(caption, parent), designed_(designed) {}
    // The size is the larger of the designed size and Qt's computed hint in each dimension. For
    // example, designed 300x80 with a hint of 320x70 gives 320x80.
    QSize minimumSizeHint() const override { return designed_.expandedTo(QGroupBox::minimumSizeHint()); }
    // The preferred size equals the minimum, so layouts give a frame no more than its designed
    // size unless its captions need more.
    QSize sizeHint() const override { return minimumSizeHint(); }

private:
    QSize designed_;
};

QGroupBox* frame(QWidget* parent, const char* name, const char* caption, QSize designed)
{
    auto* f = new DesignedFrame(caption, parent, designed);
    f->setObjectName(name);
    // The selector names this frame only, so the bold title and its dark-blue colour while enabled
    // apply to no other group box.
    f->setStyleSheet(QString("QGroupBox#%1 { font-weight: bold; } QGroupBox#%1:enabled { color: #000080; }").arg(name));
    return f;
}

// Children of a frame keep the window's font at its normal weight and colours (the frame's bold
// title would pass its weight on). Set again whenever the window's font changes.
void normalChildren(QGroupBox* f, const QFont& windowFont)
{
    // Every descendant widget, not just direct children, gets a copy of the window font with bold
    // off.
    QFont normal = windowFont;
    normal.setBold(false);
    for (auto* child : f->findChildren<QWidget*>())
        child->setFont(normal);
}

QGridLayout* grid(QGroupBox* f)
{
    auto* g = new QGridLayout(f);
    g->setContentsMargins(6, 2, 6, 3);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    return g;
}

// The caption spans columns 0 to boxColumn−1. With boxColumn 4 the box lands in column 4, under
// the zero-order rate boxes of the order rows.
void addRow(QGridLayout* g, int row, QLabel* caption, QLineEdit* box, int boxColumn = 1)
{
    g->addWidget(caption, row, 0, 1, boxColumn);
    g->addWidget(box, row, boxColumn);
}

}  // namespace

QString qtFileFilter(const QString& dialogFilter)
{
    // "Description|pattern|..." pairs become "Description (patterns)" entries; "*.*" is every
    // file on this system, with or without an extension.
    const QStringList parts = dialogFilter.split('|');
    // "Text (*.txt)|*.txt|All (*.*)|*.*" becomes "Text (*.txt);;All (*)". A description without a
    // parenthesis gets its pattern appended: "CSV|*.csv" becomes "CSV (*.csv)".
    QStringList filters;
    // A trailing description without a pattern is dropped. An empty filter gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString pattern = parts[i + 1] == "*.*" ? "*" : parts[i + 1];
        description.replace("(*.*)", "(*)");
        filters << (description.contains('(') ? description : description + " (" + pattern + ")");
    }
    return filters.join(";;");
}

MainWindow::MainWindow(Session& session, DesktopHooks& hooks)
    : session_(session), hooks_(hooks)
{
    setObjectName("frmmain");
    setWindowTitle("Kestrava V1.0: A Screening Model for Estimating the Area of a Plume Produced from Gasoline "
                   "Containing Ethanol");
    // The condensed family is used only when the system has it; otherwise the default font is kept
    // at 8 points.
    if (QFontDatabase::families().contains("DejaVu Sans Condensed"))
        setFont(QFont("DejaVu Sans Condensed", 8));
    else {
        QFont small = font();
        small.setPointSize(8);
        setFont(small);
    }

    auto* central = new QWidget(this);
    central->setObjectName("frmmainClient");
    setCentralWidget(central);
    buildFrames(central);
    buildMenus();
    buildFileMenu();
    connectRules();

    // The dialogs come after buildFrames, because the OK callback focuses the Browse button that
    // buildFrames creates. Both dialogs get choices_ by reference, so their choices and the
    // window's land in the same RunChoices.
    cocOnlyDialog_ = new CocOnlyDialog(choices_, this);
    batchDecayDialog_ = new BatchDecayDialog(choices_, this);
    batchDecayDialog_->setAfterOk([this] { browseBatchFileButton_->setFocus(); });

    // The window takes the size its layout asks for and cannot be resized, so the frames' size
    // hints decide its size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildFrames(QWidget* central)
{
    // Input Options
    inputOptionsFrame_ = frame(central, "frainput", "Input Options", twipsSize(12615, 1095));
    singleSiteOption_ = new QRadioButton("Single Dataset [Input from screen]", inputOptionsFrame_);
    singleSiteOption_->setObjectName("optrunsingle");
    singleSiteOption_->setToolTip("Enter data in this screen");
    singleSiteOption_->setChecked(true);
    batchFileOption_ = new QRadioButton("Multiple Datasets [Input from file]", inputOptionsFrame_);
    batchFileOption_->setObjectName("optrunfile");
    batchFileOption_->setToolTip("Enter Data from the text file");
    auto* txtrunfile = textBox(inputOptionsFrame_, "txtrunfile");
    browseBatchFileButton_ = new QPushButton("&Browse", inputOptionsFrame_);
    browseBatchFileButton_->setObjectName("cmdrunbrowse");
    // Double-clicking the icon runs openRunFile on the file named in the box.
    auto* icon = new OpenIcon(inputOptionsFrame_, [this] { openRunFile(); });
    auto* label27 = label(inputOptionsFrame_, "Label27", "Open");
    label27->setAlignment(Qt::AlignHCenter);
    label27->setToolTip("Double-Click the Above Icon to Open the File");
    {
        auto* g = grid(inputOptionsFrame_);
        g->addWidget(singleSiteOption_, 0, 0);
        g->addWidget(batchFileOption_, 1, 0);
        g->addWidget(label(inputOptionsFrame_, "Label1", "Input File Name:"), 0, 1);
        g->addWidget(txtrunfile, 1, 1);
        g->addWidget(browseBatchFileButton_, 1, 2);
        g->addWidget(icon, 0, 3);
        g->addWidget(label27, 1, 3);
        g->setColumnStretch(1, 1);
        g->setColumnMinimumWidth(0, 220);
    }

    // Advection
    advectionFrame_ = frame(central, "fraadv", "Advection", twipsSize(5055, 1935));
    calculateVelocityButton_ = new QPushButton("&Calculate", advectionFrame_);
    calculateVelocityButton_->setObjectName("cmdcalcvel");
    {
        auto* g = grid(advectionFrame_);
        addRow(g, 0, label(advectionFrame_, "Label2", "Hydraulic Conductivity (ft/yr)"), textBox(advectionFrame_, "txtK"));
        addRow(g, 1, label(advectionFrame_, "Label3", "Hydraulic gradient (ft/ft)"), textBox(advectionFrame_, "txtgrad"));
        addRow(g, 2, label(advectionFrame_, "Label4", "Effective Porosity"), textBox(advectionFrame_, "txtn"));
        addRow(g, 3, label(advectionFrame_, "Label5", "Velocity (ft/yr)"), textBox(advectionFrame_, "txtvel"));
        g->addWidget(calculateVelocityButton_, 3, 2);
        g->setColumnStretch(0, 1);
    }

    // Dispersion
    dispersionFrame_ = frame(central, "fradisp", "Dispersion", twipsSize(5055, 1575));
    {
        auto* g = grid(dispersionFrame_);
        addRow(g, 0, label(dispersionFrame_, "Label9", "Longitudinal Dispersivity (ft)"), textBox(dispersionFrame_, "txtalfax"));
        addRow(g, 1, label(dispersionFrame_, "Label8", "Transverse Dispersivity (ft)"), textBox(dispersionFrame_, "txtalfay"));
        addRow(g, 2, label(dispersionFrame_, "Label7", "Vertical Dispersivity (ft)"), textBox(dispersionFrame_, "txtalfaz"));
        g->setColumnStretch(0, 1);
    }

    // General Inputs
    generalFrame_ = frame(central, "frageneral", "General Inputs", twipsSize(5055, 2055));
    {
        auto* g = grid(generalFrame_);
        addRow(g, 0, label(generalFrame_, "Label6", "Source Thickness in the Vertical Direction (ft)"),
               textBox(generalFrame_, "txtZs"));
        addRow(g, 1, label(generalFrame_, "Label10", "Source Width in the Lateral Direction (ft)"),
               textBox(generalFrame_, "txtYs"));
        auto* label25 = label(generalFrame_, "Label25", "Approximate Domain Length (ft)");
        label25->setToolTip("Distance of the Plume Front Edge from the Source (input a very large number)");
        addRow(g, 2, label25, textBox(generalFrame_, "txtLd"));
        // Both grid spacings share one row.
        auto* label11 = label(generalFrame_, "Label11", "Grid Spacing: Longitudinal (ft)");
        label11->setToolTip("Along the flow direction");
        auto* label26 = label(generalFrame_, "Label26", "Transverse (ft)");
        label26->setToolTip("Lateral to flow");
        auto* spacings = new QHBoxLayout;
        spacings->setSpacing(4);
        spacings->addWidget(label11);
        spacings->addWidget(textBox(generalFrame_, "txtcolsp"));
        spacings->addStretch();
        spacings->addWidget(label26);
        spacings->addWidget(textBox(generalFrame_, "txtrowsp"));
        // The shared row of the two spacings spans both columns of the frame.
        g->addLayout(spacings, 3, 0, 1, 2);
        g->setColumnStretch(0, 1);
    }

    // Ethanol/Oxygenate Source
    ethanolFrame_ = frame(central, "fraEth", "Ethanol/Oxygenate Source", twipsSize(7455, 1935));
    ethanolFirstOrderOption_ = new QRadioButton("1st Order (1/yr)", ethanolFrame_);
    ethanolFirstOrderOption_->setObjectName("optdecay_1");
    ethanolZeroOrderOption_ = new QRadioButton("Zero Order (mg/L/yr)", ethanolFrame_);
    ethanolZeroOrderOption_->setObjectName("optdecay_0");
    {
        auto* g = grid(ethanolFrame_);
        // Passing 4 aligns these single boxes with the zero-order rate box of the row below.
        addRow(g, 0, label(ethanolFrame_, "Label15", "Ethanol Concentration at Source (mg/L)"), textBox(ethanolFrame_, "txtEthConc"), 4);
        g->addWidget(label(ethanolFrame_, "Label13", "Biodegradation Rate"), 1, 0);
        g->addWidget(ethanolFirstOrderOption_, 1, 1);
        g->addWidget(textBox(ethanolFrame_, "txtEthlamda"), 1, 2);
        g->addWidget(ethanolZeroOrderOption_, 1, 3);
        g->addWidget(textBox(ethanolFrame_, "txtEthGamma"), 1, 4);
        addRow(g, 2, label(ethanolFrame_, "Label14", "Threshold Ethanol Concentration (mg/L)"), textBox(ethanolFrame_, "txtEthTh"), 4);
        addRow(g, 3, label(ethanolFrame_, "Label16", "Retardation Factor of Ethanol"), textBox(ethanolFrame_, "txtEthRF"), 4);
        g->setColumnStretch(0, 1);
    }

    // Benzene or Other Chemical Of Concern [COC]
    cocFrame_ = frame(central, "fraCOC", "Benzene or Other Chemical Of Concern [COC]", twipsSize(7455, 2295));
    ChkDecaySr_ = new QCheckBox("Decaying Source", cocFrame_);
    ChkDecaySr_->setObjectName("ChkDecaySr");
    ChkDecaySr_->setToolTip("Use if Source Concentration decreased  time");
    sourceDecayLabel_ = label(cocFrame_, "lbldecaysr", "Decay Rate (1/yr)");
    sourceMassLabel_ = label(cocFrame_, "lblsourcemass", "or Mass (kg)");
    sourceMassLabel_->setToolTip("Dissolvable COC mass left in the source: the decay rate is then Q·C0/M0, "
                               "Q = v·n·W·Z (blank: the rate as typed)");
    cocFirstOrderOption_ = new QRadioButton("1st Order (1/yr)", cocFrame_);
    cocFirstOrderOption_->setObjectName("OptDecayCOC_1");
    cocZeroOrderOption_ = new QRadioButton("Zero Order (mg/L/yr)", cocFrame_);
    cocZeroOrderOption_->setObjectName("OptDecayCOC_0");
    {
        auto* g = grid(cocFrame_);
        addRow(g, 0, label(cocFrame_, "Label18", "Concentration at Source (mg/L)"), textBox(cocFrame_, "txtCOCConc"), 4);
        // The rate, or the source mass it is derived from (k_s = Q·C0/M0; blank: the rate as typed).
        g->addWidget(ChkDecaySr_, 1, 0);
        g->addWidget(sourceDecayLabel_, 1, 1, Qt::AlignRight);
        g->addWidget(textBox(cocFrame_, "txtDecaySrCOC"), 1, 2);
        g->addWidget(sourceMassLabel_, 1, 3, Qt::AlignRight);
        g->addWidget(textBox(cocFrame_, "txtSourceMass"), 1, 4);
        g->addWidget(label(cocFrame_, "Label20", "Biodegradation Rate"), 2, 0);
        g->addWidget(cocFirstOrderOption_, 2, 1);
        g->addWidget(textBox(cocFrame_, "txtCOCLamda"), 2, 2);
        g->addWidget(cocZeroOrderOption_, 2, 3);
        g->addWidget(textBox(cocFrame_, "txtCOCGamma"), 2, 4);
        addRow(g, 3, label(cocFrame_, "Label19", "MCL or, Target Ground Water Conc. (mg/L)"), textBox(cocFrame_, "txtCOCMCL"), 4);
        addRow(g, 4, label(cocFrame_, "Label17", "Retardation Factor of COC"), textBox(cocFrame_, "txtCOCRF"), 4);
        sourceZonesButton_ = new QPushButton("Source &Zones...", cocFrame_);
        sourceZonesButton_->setObjectName("cmdzones");
        sourceZonesButton_->setToolTip("Up to five source zones of the COC-only model, inner to outer: width and concentration");
        sourceZonesLabel_ = label(cocFrame_, "lblzones", "One source (width and concentration above)");
        g->addWidget(sourceZonesButton_, 5, 0);
        g->addWidget(sourceZonesLabel_, 5, 1, 1, 4);
        g->setColumnStretch(0, 1);
    }

    // Run Options
    runFrame_ = frame(central, "frarun", "Run Options", twipsSize(7455, 1335));
    steadyOption_ = new QRadioButton("Steady State", runFrame_);
    steadyOption_->setObjectName("optsteady");
    steadyOption_->setToolTip("Simulation Time = 100 yrs");
    transientOption_ = new QRadioButton("Transient State", runFrame_);
    transientOption_->setObjectName("opttrans");
    cocOnlyCheck_ = new QCheckBox("COC Only [No Ethanol]", runFrame_);
    cocOnlyCheck_->setObjectName("chkDomenico");
    cocOnlyCheck_->setToolTip("Select to Run the Domenico Model for the COC Only (without ethanol)");
    runButton_ = new QPushButton("&Run ", runFrame_);
    runButton_->setObjectName("cmdrun");
    solutionChoice_ = new QComboBox(runFrame_);
    solutionChoice_->setObjectName("cboSolution");
    // solution() and setSolution rely on this order: index 0 is Domenico, 1 exact, 2 both.
    solutionChoice_->addItems({"Domenico (as published)", "exact", "both"});
    solutionChoice_->setToolTip("Solution of the single runs: Domenico's approximation as published, the exact "
                             "(numerically integrated) solution, or both side by side; zero order: Domenico's only");
    {
        auto* g = grid(runFrame_);
        g->addWidget(steadyOption_, 0, 0);
        g->addWidget(transientOption_, 0, 1, 1, 2);
        g->addWidget(label(runFrame_, "Label12", "Simulation Time (yr):"), 0, 3, 1, 3, Qt::AlignRight);
        g->addWidget(textBox(runFrame_, "txttime"), 0, 6);
        g->addWidget(cocOnlyCheck_, 1, 0);
        g->addWidget(label(runFrame_, "Label21", "Observation Point (ft):"), 2, 0);
        g->addWidget(label(runFrame_, "Label22", "X"), 2, 1, Qt::AlignRight);
        g->addWidget(textBox(runFrame_, "txtx"), 2, 2);
        g->addWidget(label(runFrame_, "Label24", "Y"), 2, 3, Qt::AlignRight);
        g->addWidget(textBox(runFrame_, "txty"), 2, 4);
        g->addWidget(label(runFrame_, "Label23", "Z"), 2, 5, Qt::AlignRight);
        g->addWidget(textBox(runFrame_, "txtz"), 2, 6);
        // The solution choice spans the columns of the observation point's boxes: squeezed into
        // the last three it took the width the captions of the first column need.
        g->addWidget(label(runFrame_, "lblSolution", "Solution:"), 1, 1, Qt::AlignRight);
        g->addWidget(solutionChoice_, 1, 2, 1, 4);
        g->addWidget(runButton_, 1, 6);
    }

    // normalChildren reaches only widgets that already exist, so it runs after every frame is
    // filled; changeEvent repeats it when the font changes.
    for (auto* f : {inputOptionsFrame_, advectionFrame_, dispersionFrame_, generalFrame_, ethanolFrame_, cocFrame_, runFrame_})
        normalChildren(f, font());
    // The designed places (12900 x 7290 twips): the input frame across the top, then two
    // columns of frames; margins and gaps as designed.
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(px(120), px(120), 11, 13);
    outer->setSpacing(px(105));
    outer->addWidget(inputOptionsFrame_);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(px(105));
    // Two columns of three frames each, below the input frame that spans the top.
    const std::array<std::array<QGroupBox*, 3>, 2> frameColumns{{{advectionFrame_, dispersionFrame_, generalFrame_},
                                                                  {ethanolFrame_, cocFrame_, runFrame_}}};
    for (const auto& column : frameColumns) {
        auto* frames = new QVBoxLayout;
        frames->setSpacing(px(105));
        for (QGroupBox* f : column)
            frames->addWidget(f);
        columns->addLayout(frames);
    }
    outer->addLayout(columns);

    // Heights are fixed for the font first; only widths are limited below.
    fitControlsToFont();
    for (QLineEdit* b : central->findChildren<QLineEdit*>()) {
        // The run-file box has no width limits, so it takes the stretch of its grid column.
        if (b->objectName() != "txtrunfile") {
            // The two spacing boxes share one row, so they get the narrower 40 to 56 range instead
            // of 56 to 80.
            const bool spacing = b->objectName() == "txtcolsp" || b->objectName() == "txtrowsp";
            b->setMinimumWidth(spacing ? 40 : 56);
            b->setMaximumWidth(spacing ? 56 : 80);
        }
    }

    // The dark-blue boxes and labels.
    for (const char* name : {"Label5", "txtvel", "lbldecaysr", "txtDecaySrCOC", "ChkDecaySr", "Label12", "txttime"})
        setTextColour(central->findChild<QWidget*>(name), kDarkBlue);

    // Disabled when the window is created.
    for (const char* name : {"txtEthGamma", "txtCOCGamma", "txttime", "txtx", "txty", "txtz"})
        box(name)->setEnabled(false);
    // The source-decay rate and mass boxes and their labels stay off until Decaying Source is
    // ticked.
    enableSourceDecayBoxes(false);

    // optrunsingle first in the focus order.
    singleSiteOption_->setFocus();
}

Solution MainWindow::solution() const
{
    // Any other index, including −1 for an empty box, reads as Domenico.
    switch (solutionChoice_->currentIndex()) {
    case 1: return Solution::Exact;
    case 2: return Solution::Both;
    default: break;
    }
    return Solution::Domenico;
}

void MainWindow::setSolution(Solution solution)
{
    solutionChoice_->setCurrentIndex(solution == Solution::Exact ? 1 : solution == Solution::Both ? 2 : 0);
}

void MainWindow::buildMenus()
{
    outputMenu_ = menuBar()->addMenu("&Output");
    outputMenu_->setObjectName("mnuout");
    outputMenu_->menuAction()->setObjectName("mnuoutAction");
    QMenu* numeric = outputMenu_->addMenu("&Numeric");
    numeric->setObjectName("mnuoutnum");
    // The menu actions open nothing themselves; they emit signals, with the wanted window's object
    // name where there is a choice.
    singleSiteAction_ = numeric->addAction("&Single Dataset", this, [this] { emit outputWindowRequested("frmoutnum"); });
    singleSiteAction_->setObjectName("mnusngdset");
    batchFileAction_ = numeric->addAction("&Multiple Datasets", this, [this] { emit outputWindowRequested("frmoutmult"); });
    batchFileAction_->setObjectName("mnumultdset");
    QMenu* graphic = outputMenu_->addMenu("&Graphic");
    graphic->setObjectName("mnugr");
    graphic->addAction("&Plume", this, [this] { emit plumeWindowRequested(); })->setObjectName("mnuplume");
    graphic->addAction("&Conc. Vs Distance", this, [this] { emit profileRequested(); })->setObjectName("mnubtc");
    outputMenu_->addAction("&Uncertainty...", this, [this] { emit uncertaintyWindowRequested(); })
        ->setObjectName("mnuuncertainty");
    outputMenu_->addAction("Plume over &Time...", this, [this] { emit timelineWindowRequested(); })
        ->setObjectName("mnutimeline");
    outputMenu_->addAction("&Calibrate...", this, [this] { emit calibrateWindowRequested(); })
        ->setObjectName("mnucalibrate");

    menuBar()->addAction("&Print Screen", this, [this] { printScreen(); })->setObjectName("mnuprint");
    // Exit asks confirmDiscard first, as closing the window does, and emits exitRequested only
    // when the user agrees.
    menuBar()->addAction("E&xit", this, [this] {
        if (confirmDiscard())
            emit exitRequested();
    })->setObjectName("mnuexit");

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuhelp");
    help->addAction("Help &Contents", this, [this] { emit helpRequested(); })->setObjectName("mnuhelptopics");
    help->addAction("&About", this, [this] { emit aboutRequested(); })->setObjectName("mnuabout");
}

void MainWindow::connectRules()
{
    // The rule runs only on toggled(true). Without that check, the option being unchecked would
    // also run its own rule at every switch.
    auto onSelect = [this](QRadioButton* option, auto rule) {
        connect(option, &QRadioButton::toggled, this, [this, rule](bool checked) {
            if (checked)
                (this->*rule)();
        });
    };
    onSelect(singleSiteOption_, &MainWindow::runSingleSelected);
    onSelect(batchFileOption_, &MainWindow::runFileSelected);
    onSelect(steadyOption_, &MainWindow::steadySelected);
    onSelect(transientOption_, &MainWindow::transientSelected);
    connect(ethanolFirstOrderOption_, &QRadioButton::toggled, this, [this](bool on) { if (on) ethOrderSelected(true); });
    connect(ethanolZeroOrderOption_, &QRadioButton::toggled, this, [this](bool on) { if (on) ethOrderSelected(false); });
    connect(cocFirstOrderOption_, &QRadioButton::toggled, this, [this](bool on) { if (on) cocOrderSelected(true); });
    connect(cocZeroOrderOption_, &QRadioButton::toggled, this, [this](bool on) { if (on) cocOrderSelected(false); });
    connect(ChkDecaySr_, &QCheckBox::toggled, this, &MainWindow::decayingSourceChanged);
    // Typing in the mass box re-applies the enabling with Decaying Source's current state, so the
    // rate box turns off as soon as the mass box is non-blank.
    connect(box("txtSourceMass"), &QLineEdit::textChanged, this,
            [this] { enableSourceDecayBoxes(ChkDecaySr_->isChecked()); });
    connect(cocOnlyCheck_, &QCheckBox::toggled, this, &MainWindow::cocOnlyChanged);

    connect(calculateVelocityButton_, &QPushButton::clicked, this, &MainWindow::calculateVelocity);
    connect(sourceZonesButton_, &QPushButton::clicked, this, &MainWindow::showSourceZones);
    connect(browseBatchFileButton_, &QPushButton::clicked, this, &MainWindow::browseRunFile);
    connect(runButton_, &QPushButton::clicked, this, [this] { emit runRequested(); });

    // The velocity follows conductivity, gradient and porosity; a velocity typed by hand stays
    // until one of them changes. A marked field loses its mark when it is edited.
    for (const char* name : {"txtK", "txtgrad", "txtn"})
        connect(box(name), &QLineEdit::textEdited, this, &MainWindow::recalculateVelocity);
    // textEdited fires only for typing, not for setText, so filling boxes from code neither
    // recomputes the velocity nor clears the mark.
    for (QLineEdit* b : centralWidget()->findChildren<QLineEdit*>())
        connect(b, &QLineEdit::textEdited, this, [this, b] {
            if (b->objectName() == markedField_)
                clearMark();
        });
}

QLineEdit* MainWindow::box(const char* name) const
{
    // The lookup searches the whole central widget by object name and yields nullptr for an
    // unknown name, which most callers dereference at once.
    return centralWidget()->findChild<QLineEdit*>(name);
}

// --- window load and start-up ---------------------------------------------------------------

void MainWindow::ensureLoaded()
{
    // loaded_ is set before the work, so this load happens once per window.
    if (loaded_)
        return;
    loaded_ = true;
    // Each rule is also called directly, because setChecked on an option that is already checked
    // emits no toggled signal, and the rule would not run.
    ethanolFirstOrderOption_->setChecked(true);
    ethOrderSelected(true);
    cocFirstOrderOption_->setChecked(true);
    cocOrderSelected(true);
    // The load's orders and RunMode are the run choices every run's snapshot carries; the rates
    // and Ks = 0 come from the boxes with every run. Here only the profile workbook's placeholder
    // is written, when the folder holds no profile.
    choices_.RunMode = kRunTwoZone;
    LoadMainWindowFiles(session_);
}

void MainWindow::selectSteadyState()
{
    ensureLoaded();
    // Called directly for the same reason: steadySelected must run even when Steady State was
    // already checked.
    steadyOption_->setChecked(true);
    steadySelected();
}

void MainWindow::setRunFile(const QString& path)
{
    box("txtrunfile")->setText(path);
}

void MainWindow::applyInitialFocus()
{
    singleSiteOption_->setFocus();
    singleSiteOption_->setChecked(true);
    // Called directly, since Single Dataset may already be checked and then its rule would not
    // run.
    runSingleSelected();
    setBaseline();
}

MainWindowInputs MainWindow::inputs() const
{
    // The snapshot starts from the defaults, so a field with no box keeps its default value. Each
    // box's text is copied as typed, with the window's decimal mark.
    MainWindowInputs snapshot = MainWindowInputs::defaults();
    for (const auto& [control, text] : MainWindowInputs::textBoxes())
        if (auto* b = box(control.c_str()))
            snapshot.set(control, b->text().toStdString());
    snapshot.optrunsingle = singleSiteOption_->isChecked();
    snapshot.optsteady = steadyOption_->isChecked();
    snapshot.opttrans = transientOption_->isChecked();
    snapshot.ChkDecaySr = ChkDecaySr_->isChecked();
    snapshot.chkDomenico = cocOnlyCheck_->isChecked();
    snapshot.ethFirstOrder = ethanolFirstOrderOption_->isChecked();
    snapshot.cocFirstOrder = cocFirstOrderOption_->isChecked();
    snapshot.sourceZones = sourceZones_;
    return snapshot;
}

void MainWindow::setControlText(const QString& control, const QString& text)
{
    // An unknown control name is ignored.
    if (auto* b = box(control.toUtf8().constData()))
        b->setText(text);
}

void MainWindow::focusControl(const QString& control)
{
    // This searches every child widget of the window, not only text boxes.
    if (auto* w = findChild<QWidget*>(control))
        w->setFocus();
}

// --- runs --------------------------------------------------------------------------------------

void MainWindow::setRunning(bool running)
{
    // A run disables the central widget, the menu bar and both dialogs. When the run ends, an
    // Output menu request made during it is carried out once.
    running_ = running;
    centralWidget()->setEnabled(!running);
    menuBar()->setEnabled(!running);
    cocOnlyDialog_->setEnabled(!running);
    batchDecayDialog_->setEnabled(!running);
    if (!running && outputMenuPending_) {
        outputMenuPending_ = false;
        openOutputMenu();
    }
}

void MainWindow::openOutputMenu()
{
    // A request made during a run is kept and carried out by setRunning(false).
    if (running_) {
        outputMenuPending_ = true;
        return;
    }
    activateWindow();
    // Making the Output menu's action active opens that menu as if its title had been clicked.
    menuBar()->setActiveAction(outputMenu_->menuAction());
}

void MainWindow::fitControlsToFont()
{
    // The minimums are 19 px for text boxes and 21 px for buttons. For example, a font 16 px high
    // gives boxes of 22 px and buttons of 24 px.
    for (QLineEdit* b : centralWidget()->findChildren<QLineEdit*>())
        b->setFixedHeight(std::max(19, b->fontMetrics().height() + 6));
    for (QPushButton* b : centralWidget()->findChildren<QPushButton*>())
        b->setFixedHeight(std::max(21, b->fontMetrics().height() + 8));
}

void MainWindow::changeEvent(QEvent* event)
{
    // The base class runs first. centralWidget() is tested because the constructor's setFont sends
    // a font change before the central widget exists.
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange && centralWidget()) {
        for (auto* f : {inputOptionsFrame_, advectionFrame_, dispersionFrame_, generalFrame_, ethanolFrame_, cocFrame_, runFrame_})
            normalChildren(f, font());
        fitControlsToFont();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the user declines to discard.
    if (!confirmDiscard()) {
        event->ignore();
        return;
    }
    event->accept();
    emit exitRequested();
}

// --- enabling rules ---------------------------------------------------------------------------

void MainWindow::setFramesEnabled(bool enabled)
{
    // The Input Options and Run Options frames are not touched, so their controls keep their own
    // rules.
    for (auto* f : {ethanolFrame_, cocFrame_, dispersionFrame_, advectionFrame_, generalFrame_})
        f->setEnabled(enabled);
}

void MainWindow::runSingleSelected()
{
    for (QWidget* w : {static_cast<QWidget*>(steadyOption_), static_cast<QWidget*>(transientOption_),
                       static_cast<QWidget*>(cocOnlyCheck_), static_cast<QWidget*>(box("txttime"))})
        w->setEnabled(true);
    // The Numeric menu offers only the output window that matches the chosen input option.
    batchFileAction_->setEnabled(false);
    singleSiteAction_->setEnabled(true);
    setFramesEnabled(true);
}

void MainWindow::runFileSelected()
{
    for (QWidget* w : {static_cast<QWidget*>(steadyOption_), static_cast<QWidget*>(transientOption_),
                       static_cast<QWidget*>(box("txttime"))})
        w->setEnabled(false);
    // Choosing a batch file disables the steady, transient and time controls. It then shows the
    // format notice, opens the batch decay dialog and disables the five input frames.
    batchFileAction_->setEnabled(true);
    singleSiteAction_->setEnabled(false);
    session_.ui.showMessage(
        {"Multiple datasets are used to simulate more than one dataset at once. The Input file format must be "
         "identical to the default file <input.csv>. Users can add rows, if more datasets are needed for the "
         "simulation; however, the 1st cell in the input file MUST BE UPDATED to show the number of simulations "
         "(rows) to be run.",
         "Simulation for Multiple Datasets", Buttons::Ok, Icon::Information});
    batchDecayDialog_->showDialog();
    setFramesEnabled(false);
}

void MainWindow::steadySelected()
{
    box("txttime")->setEnabled(false);
}

void MainWindow::transientSelected()
{
    // The time box gets the focus, ready for typing.
    box("txttime")->setEnabled(true);
    box("txttime")->setFocus();
}

void MainWindow::ethOrderSelected(bool firstOrder)
{
    box("txtEthlamda")->setEnabled(firstOrder);
    box("txtEthGamma")->setEnabled(!firstOrder);
    // The ethanol order goes into choices_ as 1 or 0, as the batch dialog writes it.
    choices_.EthOrder = firstOrder ? 1 : 0;
}

void MainWindow::cocOrderSelected(bool firstOrder)
{
    box("txtCOCLamda")->setEnabled(firstOrder);
    box("txtCOCGamma")->setEnabled(!firstOrder);
    // The COC order is stored as a float, 1.0f or 0.0f.
    choices_.CocOrder = firstOrder ? 1.0f : 0.0f;
}

void MainWindow::decayingSourceChanged(bool checked)
{
    enableSourceDecayBoxes(checked);
    // A decaying source forces the transient state. Steady is disabled and the time box enabled,
    // and Transient is selected only when it is itself enabled, which it is not in batch mode.
    if (checked) {
        steadyOption_->setEnabled(false);
        box("txttime")->setEnabled(true);
        if (transientOption_->isEnabled()) {
            // Giving the option the focus selects it, and its own rule runs.
            transientOption_->setFocus();
            // An option already checked emits nothing, so its rule is called directly; otherwise
            // setChecked triggers it through onSelect.
            if (transientOption_->isChecked())
                transientSelected();
            else
                transientOption_->setChecked(true);
        }
    } else {
        // Unticking gives Steady State back and selects it the same way, so the time box ends
        // disabled.
        steadyOption_->setEnabled(true);
        steadyOption_->setFocus();
        if (steadyOption_->isChecked())
            steadySelected();
        else
            steadyOption_->setChecked(true);
        // Ks = 0 reaches the run with the snapshot: an unticked box reads as a source that does
        // not decay.
    }
}

void MainWindow::enableSourceDecayBoxes(bool decaying)
{
    // A source mass given replaces the rate box, which the run then does not read.
    const bool massGiven = !box("txtSourceMass")->text().trimmed().isEmpty();
    // With the box ticked and a mass of, say, "12", the rate box and its label are off while the
    // mass box stays on. With the box unticked, all four are off.
    sourceDecayLabel_->setEnabled(decaying && !massGiven);
    box("txtDecaySrCOC")->setEnabled(decaying && !massGiven);
    sourceMassLabel_->setEnabled(decaying);
    box("txtSourceMass")->setEnabled(decaying);
}

void MainWindow::cocOnlyChanged(bool checked)
{
    // The observation point is needed only by a COC-only run, and the ethanol inputs are unused by
    // one.
    for (const char* name : {"txtx", "txty", "txtz"})
        box(name)->setEnabled(checked);
    ethanolFrame_->setEnabled(!checked);
    if (checked) {
        cocOnlyDialog_->show();
        cocOnlyDialog_->raise();
        cocOnlyDialog_->activateWindow();
    } else {
        // Unticking puts RunMode back to the two-zone run. Ticking leaves RunMode alone until the
        // dialog's choice.
        choices_.RunMode = kRunTwoZone;
    }
    // CONCENTRATION is offered only when the batch option is not checked.
    cocOnlyDialog_->setConcentrationEnabled(!batchFileOption_->isChecked());
}

// --- commands -----------------------------------------------------------------------------------

void MainWindow::calculateVelocity()
{
    // Only a RunError is caught and shown as a warning; any other exception passes on to the
    // caller.
    try {
        showVelocity(CalculateVelocity(inputsInModelUnits()));
    } catch (const RunError& error) {
        session_.ui.showMessage({failureMessage(error), "Error", Buttons::Ok, Icon::Warning});
    }
}

void MainWindow::showSourceZones()
{
    // An existing dialog with the object name "frmzones" is reused, so the accepted connection is
    // made only once, when the dialog is created.
    auto* dialog = findChild<SourceZonesDialog*>("frmzones");
    if (!dialog) {
        dialog = new SourceZonesDialog(this);
        connect(dialog, &SourceZonesDialog::accepted, this, [this, dialog] { setSourceZones(dialog->zones()); });
    }
    // The current zones and unit names are passed at every showing, so the dialog always reflects
    // the window's state and units.
    dialog->setZones(sourceZones_, QString::fromUtf8(unitName(Quantity::Length, unitChoice()).data()),
                     QString::fromUtf8(unitName(Quantity::Concentration, unitChoice()).data()));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::setSourceZones(const SourceZoneTexts& zones)
{
    sourceZones_ = zones;
    // Non-empty zones make the width and concentration boxes read-only, filled from the last
    // zone's width and the first zone's concentration. Empty zones make both boxes editable again
    // and leave their text as it was.
    const bool given = !zones.empty();
    // The zones define the source: its boxes show the outer width and the inner concentration.
    for (const char* name : {"txtYs", "txtCOCConc"}) {
        QLineEdit* b = box(name);
        b->setReadOnly(given);
        b->setToolTip(given ? "Set by the source zones (Source Zones...)" : QString());
    }
    if (given) {
        box("txtYs")->setText(QString::fromStdString(zones.back().width));
        box("txtCOCConc")->setText(QString::fromStdString(zones.front().concentration));
    }
    const QString length = QString::fromUtf8(unitName(Quantity::Length, unitChoice()).data());
    const QString concentration = QString::fromUtf8(unitName(Quantity::Concentration, unitChoice()).data());
    QStringList parts;
    for (const SourceZoneText& z : zones)
        parts << QString::fromStdString(z.width) + " " + length + ": " + QString::fromStdString(z.concentration) +
                     " " + concentration;
    // For example, two zones show as "2 zones (first; second)", each part being the width and its
    // unit, a colon, then the concentration and its unit. One zone shows "1 zone (...)".
    sourceZonesLabel_->setText(given ? QString("%1 zone%2 (%3)").arg(zones.size()).arg(zones.size() == 1 ? "" : "s").arg(parts.join("; "))
                             : QString("One source (width and concentration above)"));
}

void MainWindow::browseRunFile()
{
    auto* txtrunfile = box("txtrunfile");
    // A cancelled dialog leaves the box as the user left it.
    if (const auto chosen = hooks_.chooseFile(this, qtFileFilter(kBatchFileFilter)))
        txtrunfile->setText(*chosen);
    // The box gets the focus back whether or not a file was chosen.
    txtrunfile->setFocus();
}

void MainWindow::openRunFile()
{
    const QString file = box("txtrunfile")->text();
    // Only a truly empty box gets this notice. A box of spaces is checked as a file name and fails
    // there.
    if (file.isEmpty()) {
        session_.ui.showMessage({"File name box is empty. Type/Browse the correct file name.",
                                 std::string(kApplicationTitle), Buttons::Ok, Icon::None});
        return;
    }
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(std::filesystem::path(file.toStdString()), ignored)) {
        session_.ui.showMessage({"Please input the correct file name.", "Error", Buttons::Ok, Icon::Warning});
        return;
    }
    // The name is right: a failure to open is the desktop's, and said so.
    if (!hooks_.openFile(file))
        session_.ui.showMessage({noApplicationMessage(file), "Open File", Buttons::Ok, Icon::Information});
}

void MainWindow::printScreen()
{
    // The capture uses the application folder, the session's message interface and the desktop's
    // save-file chooser.
    printWindow(*this, session_.appFolder, session_.ui, hooks_.chooseSaveFile);
}

}  // namespace kestrava::ui
