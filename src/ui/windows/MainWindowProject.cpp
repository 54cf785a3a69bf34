// The main window's project files, units, checks before a run and velocity that follows its
// inputs. The file format and the conversions are the run layer's; this unit only moves texts
// and options between the window and a Project.
#include "ui/windows/MainWindow.h"

#include "core/NumberFormat.h"
#include "core/RunError.h"
#include "core/TextToNumber.h"
#include "run/InputCheck.h"
#include "run/RunRequest.h"
#include "run/Wells.h"
#include "ui/windows/CocOnlyDialog.h"
#include "ui/windows/SiteDetailsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>

namespace kestrava::ui {

namespace {

constexpr int kRecentProjects = 6;
constexpr const char* kRecentKey = "recentProjects";
constexpr const char* kProjectFilter = "Kestrava projects (*.kestrava.json);;JSON files (*.json);;All Files (*)";

// The units a box's text is in, as one number for the box's properties.
int unitsKey(UnitChoice u) { return int(u.system) * 2 + int(u.concentration); }

QStringList recentProjects()
{
    return QSettings("Kestrava", "Kestrava").value(kRecentKey).toStringList();
}

}  // namespace

void MainWindow::buildFileMenu()
{
    QMenu* file = new QMenu("&File", this);
    file->setObjectName("mnufile");
    menuBar()->insertMenu(menuBar()->actions().value(0), file);
    file->addAction("&New", QKeySequence::New, this, [this] { newProject(); })->setObjectName("mnunew");
    file->addAction("&Open...", QKeySequence::Open, this, [this] { openProjectDialog(); })->setObjectName("mnuopen");
    recentMenu_ = file->addMenu("Open &Recent");
    recentMenu_->setObjectName("mnurecent");
    file->addAction("&Save", QKeySequence::Save, this, [this] { saveProject(); })->setObjectName("mnusave");
    file->addAction("Save &As...", QKeySequence::SaveAs, this, [this] { saveProjectAs(); })->setObjectName("mnusaveas");
    file->addSeparator();
    file->addAction("Site &Details...", this, [this] { showSiteDetails(); })->setObjectName("mnusite");
    file->addAction("Save &Report...", this, [this] { emit reportRequested(); })->setObjectName("mnureport");
    file->addSeparator();
    file->addAction("Restore &Defaults", this, [this] { restoreDefaults(); })->setObjectName("mnudefaults");
    fillRecentMenu();

    QMenu* unitsMenu = new QMenu("&Units", this);
    unitsMenu->setObjectName("mnuunits");
    menuBar()->insertMenu(menuBar()->actions().value(2), unitsMenu);
    usUnitsAction_ = unitsMenu->addAction("&US (ft, ft/yr, sq ft)", this, [this] { setUnits(UnitSystem::US); });
    usUnitsAction_->setObjectName("mnuunitsus");
    siUnitsAction_ = unitsMenu->addAction("&SI (m, m/d, m²)", this, [this] { setUnits(UnitSystem::SI); });
    siUnitsAction_->setObjectName("mnuunitssi");
    unitsMenu->addSeparator();
    milligramsAction_ = unitsMenu->addAction("Concentrations in &mg/L", this,
                                      [this] { setConcentrationUnit(ConcentrationUnit::MgPerL); });
    milligramsAction_->setObjectName("mnuconcmg");
    microgramsAction_ = unitsMenu->addAction("Concentrations in &µg/L", this,
                                      [this] { setConcentrationUnit(ConcentrationUnit::UgPerL); });
    microgramsAction_->setObjectName("mnuconcug");
    for (QAction* a : {usUnitsAction_, siUnitsAction_, milligramsAction_, microgramsAction_})
        a->setCheckable(true);
    usUnitsAction_->setChecked(true);
    milligramsAction_->setChecked(true);
}

// --- inputs -------------------------------------------------------------------------------------

MainWindowInputs MainWindow::inputsInModelUnits() const
{
    MainWindowInputs in = kestrava::inputsInModelUnits(inputs(), unitChoice(), decimalMark());
    in.choices = choices_;
    return in;
}

void MainWindow::setInputs(const MainWindowInputs& in)
{
    for (const auto& [control, text] : in.text)
        if (auto* b = box(control.c_str()))
            b->setText(QString::fromStdString(text));
    setSourceZones(in.sourceZones);
    {
        const QSignalBlocker b1(singleSiteOption_), b2(batchFileOption_), b3(steadyOption_), b4(transientOption_), b5(ethanolFirstOrderOption_),
            b6(ethanolZeroOrderOption_), b7(cocFirstOrderOption_), b8(cocZeroOrderOption_), b9(ChkDecaySr_), b10(cocOnlyCheck_);
        (in.optrunsingle ? singleSiteOption_ : batchFileOption_)->setChecked(true);
        (in.opttrans ? transientOption_ : steadyOption_)->setChecked(true);
        (in.ethFirstOrder ? ethanolFirstOrderOption_ : ethanolZeroOrderOption_)->setChecked(true);
        (in.cocFirstOrder ? cocFirstOrderOption_ : cocZeroOrderOption_)->setChecked(true);
        ChkDecaySr_->setChecked(in.ChkDecaySr);
        cocOnlyCheck_->setChecked(in.chkDomenico);
    }
    // The rules' effect on the controls, without the messages and dialogs of a click.
    if (in.optrunsingle) {
        runSingleSelected();
    } else {
        for (QWidget* w : {static_cast<QWidget*>(steadyOption_), static_cast<QWidget*>(transientOption_),
                           static_cast<QWidget*>(box("txttime"))})
            w->setEnabled(false);
        batchFileAction_->setEnabled(true);
        singleSiteAction_->setEnabled(false);
        setFramesEnabled(false);
    }
    if (in.optrunsingle)
        box("txttime")->setEnabled(in.opttrans || in.ChkDecaySr);
    ethOrderSelected(in.ethFirstOrder);
    cocOrderSelected(in.cocFirstOrder);
    enableSourceDecayBoxes(in.ChkDecaySr);
    if (in.ChkDecaySr)
        steadyOption_->setEnabled(false);
    for (const char* name : {"txtx", "txty", "txtz"})
        box(name)->setEnabled(in.chkDomenico);
    if (in.optrunsingle)
        ethanolFrame_->setEnabled(!in.chkDomenico);
    if (!in.chkDomenico)
        choices_.RunMode = kRunTwoZone;
    cocOnlyDialog_->setConcentrationEnabled(in.optrunsingle);
    clearMark();
}

// --- project files ------------------------------------------------------------------------------

Project MainWindow::project() const
{
    Project p;
    p.units = units_;
    p.concentration = concentration_;
    p.inputs = withPeriodMark(inputs(), decimalMark());
    const std::int32_t mode = choices_.RunMode;
    if (p.inputs.chkDomenico && (mode == kRunCocOnlyArea || mode == kRunCocOnlyConcentration))
        p.cocOnlyRunMode = mode;
    p.uncertainty = uncertainty();
    p.solution = solution();
    p.site = site_;
    p.otherSections = baseline_.otherSections;
    rewriteWellsInProjectUnits(p, baseline_.unitChoice());
    return p;
}

void MainWindow::applyProject(const Project& p)
{
    units_ = p.units;
    concentration_ = p.concentration;
    usUnitsAction_->setChecked(units_ == UnitSystem::US);
    siUnitsAction_->setChecked(units_ == UnitSystem::SI);
    setUnits(units_);  // captions only: the texts are in the project's units already
    setInputs(withWindowMark(p.inputs, decimalMark()));
    if (p.inputs.chkDomenico && p.cocOnlyRunMode)
        choices_.RunMode = *p.cocOnlyRunMode;
    uncertainty_ = p.uncertainty;
    uncertaintyUnits_ = p.unitChoice();
    setSolution(p.solution);
    setSite(p.site);
    emit unitsChanged(units_);
    emit concentrationUnitChanged(concentration_);
}

void MainWindow::setBaseline()
{
    baseline_ = project();
}

bool MainWindow::isModified() const
{
    return project() != baseline_;
}

bool MainWindow::confirmDiscard()
{
    if (!isModified())
        return true;
    const QString name = projectFile_.isEmpty() ? QString("The inputs") : "The project " + projectFile_;
    switch (hooks_.askToSave(this, name + " have changed. Save the changes first?")) {
    case SaveAnswer::Save: return saveProject();
    case SaveAnswer::Discard: return true;
    case SaveAnswer::Cancel: break;
    }
    return false;
}

bool MainWindow::newProject()
{
    if (!confirmDiscard())
        return false;
    Project fresh;
    fresh.inputs.set("txtrunfile", session_.file("input.csv").string());
    baseline_ = Project{};
    applyProject(fresh);
    projectFile_.clear();
    setBaseline();
    return true;
}

bool MainWindow::restoreDefaults()
{
    Project defaults;
    defaults.units = units_;
    defaults.concentration = concentration_;
    for (auto& [control, text] : defaults.inputs.text)
        text = convertText(text, boxQuantity(control), UnitSystem::US, unitChoice(), '.');
    defaults.inputs.set("txtrunfile", session_.file("input.csv").string());
    defaults.otherSections = baseline_.otherSections;
    defaults.site = site_;  // the site is the same; its inputs go back to the defaults

    // Changes not saved are asked about as before any replacement; a saved site that is not the
    // defaults is replaced only when the user says so (its file stays as saved).
    if (isModified()) {
        if (!confirmDiscard())
            return false;
    } else if (Project shown = project(); shown.inputs != defaults.inputs || shown.uncertainty != defaults.uncertainty) {
        const std::string site = projectFile_.isEmpty() ? "the site" : "the site of " + projectFile_.toStdString();
        const Message question{"Restore Defaults replaces every input of " + site +
                                   " with the program's defaults (a saved project file keeps its values).",
                               "Restore Defaults", Buttons::OkCancel, Icon::Warning};
        if (!hooks_.messages->ask(question, "Restore Defaults", this))
            return false;
    }
    applyProject(defaults);
    return true;
}

bool MainWindow::openProjectDialog()
{
    if (!confirmDiscard())
        return false;
    const auto file = hooks_.chooseFile(this, kProjectFilter);
    return file && openProject(*file);
}

bool MainWindow::openProject(const QString& file)
{
    Project loaded;
    try {
        loaded = loadProject(file.toStdString());
    } catch (const RunError& e) {
        // Nothing of the window changes.
        session_.ui.showMessage({e.description(), "Open Project", Buttons::Ok, Icon::Warning});
        return false;
    }
    // A batch file named relative to the project is found beside it.
    const std::filesystem::path batch = loaded.inputs["txtrunfile"];
    if (!batch.empty() && batch.is_relative())
        loaded.inputs.set("txtrunfile", (std::filesystem::path(file.toStdString()).parent_path() / batch).string());
    baseline_ = loaded;
    applyProject(loaded);
    projectFile_ = file;
    setBaseline();
    rememberRecent(file);
    return true;
}

bool MainWindow::saveTo(const QString& file)
{
    try {
        kestrava::saveProject(project(), file.toStdString());
    } catch (const RunError& e) {
        session_.ui.showMessage({e.description(), "Save Project", Buttons::Ok, Icon::Warning});
        return false;
    }
    projectFile_ = file;
    setBaseline();
    rememberRecent(file);
    return true;
}

bool MainWindow::saveProject()
{
    return projectFile_.isEmpty() ? saveProjectAs() : saveTo(projectFile_);
}

bool MainWindow::saveProjectAs()
{
    const QString suggested = projectFile_.isEmpty() ? QString("site") + QString::fromUtf8(kProjectExtension.data())
                                                     : projectFile_;
    auto file = hooks_.chooseSaveFile(this, kProjectFilter, suggested);
    if (!file)
        return false;
    if (!file->endsWith(".json"))
        *file += QString::fromUtf8(kProjectExtension.data());
    return saveTo(*file);
}

void MainWindow::rememberRecent(const QString& file)
{
    QStringList recent = recentProjects();
    recent.removeAll(file);
    recent.prepend(file);
    while (recent.size() > kRecentProjects)
        recent.removeLast();
    QSettings("Kestrava", "Kestrava").setValue(kRecentKey, recent);
    fillRecentMenu();
}

void MainWindow::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = recentProjects();
    for (int i = 0; i < recent.size(); ++i) {
        const QString file = recent[i];
        recentMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(file), this, [this, file] {
            if (confirmDiscard())
                openProject(file);
        })->setObjectName(QString("mnurecent%1").arg(i));
    }
    if (recent.isEmpty())
        recentMenu_->addAction("(none)")->setEnabled(false);
}

std::optional<UncertaintySettings> MainWindow::uncertainty() const
{
    if (!uncertainty_)
        return std::nullopt;
    return convertUncertainty(*uncertainty_, uncertaintyUnits_, unitChoice());
}

void MainWindow::setUncertainty(std::optional<UncertaintySettings> settings)
{
    uncertainty_ = std::move(settings);
    uncertaintyUnits_ = unitChoice();
}

void MainWindow::setSite(const SiteDetails& site)
{
    site_ = site;
    if (baseTitle_.isEmpty())
        baseTitle_ = windowTitle();
    setWindowTitle(site_.name.empty() ? baseTitle_ : QString::fromStdString(site_.name) + " - " + baseTitle_);
}

void MainWindow::showSiteDetails()
{
    auto* dialog = findChild<SiteDetailsDialog*>("frmsite");
    if (!dialog) {
        dialog = new SiteDetailsDialog(this);
        connect(dialog, &SiteDetailsDialog::accepted, this, [this, dialog] { setSite(dialog->details()); });
    }
    dialog->setDetails(site_);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// --- units --------------------------------------------------------------------------------------

void MainWindow::setUnits(UnitSystem units)
{
    if (units != units_) {
        convertBoxes(unitChoice(), UnitChoice{units, concentration_});
        units_ = units;
        emit unitsChanged(units_);
    }
    usUnitsAction_->setChecked(units_ == UnitSystem::US);
    siUnitsAction_->setChecked(units_ == UnitSystem::SI);
    relabelCaptions();
}

void MainWindow::setConcentrationUnit(ConcentrationUnit unit)
{
    if (unit != concentration_) {
        convertBoxes(unitChoice(), UnitChoice{units_, unit});
        concentration_ = unit;
        emit concentrationUnitChanged(concentration_);
    }
    relabelCaptions();
}

void MainWindow::convertBoxes(UnitChoice from, UnitChoice to)
{
    // A box converted and not edited since keeps the text as typed and its units: converted from
    // that text each time, and given back as typed in its own units ("3.0" mg/L -> 3000 µg/L ->
    // "3.0" mg/L), which a conversion of the converted text would not always do. A value the
    // window wrote itself (the calculated velocity) is written anew from the value in each unit,
    // with the digits it has.
    for (const auto& [control, defaultText] : MainWindowInputs::textBoxes()) {
        QLineEdit* b = box(control.c_str());
        if (!b || boxQuantity(control) == Quantity::None)
            continue;
        // (A project opened since sets texts in its own units: a text shown in other units is typed.)
        const bool untouched = b->property("convertedText").isValid() && b->text() == b->property("convertedText") &&
                               b->property("convertedUnits").toInt() == unitsKey(from);
        if (!untouched) {
            b->setProperty("typedText", b->text());
            b->setProperty("typedUnits", unitsKey(from));
            b->setProperty("modelValue", QVariant());
        }
        const QString typed = b->property("typedText").toString();
        const int typedKey = b->property("typedUnits").toInt();
        const UnitChoice typedUnits{UnitSystem(typedKey / 2), ConcentrationUnit(typedKey % 2)};
        const QVariant written = b->property("modelValue");
        const QString shown =
            written.isValid()
                ? QString::fromStdString(boxText(written.toFloat(), boxQuantity(control), to, decimalMark()))
            : typedKey == unitsKey(to)
                ? typed
                : QString::fromStdString(
                      convertText(typed.toStdString(), boxQuantity(control), typedUnits, to, decimalMark()));
        b->setText(shown);
        b->setCursorPosition(0);  // the leading digits in view when the text is longer than the box
        b->setProperty("convertedText", shown);
        b->setProperty("convertedUnits", unitsKey(to));
    }
    // The zones with the boxes; shown again with their captions (relabelCaptions).
    sourceZones_ = convertSourceZones(sourceZones_, from, to, decimalMark());
}

void MainWindow::relabelCaptions()
{
    milligramsAction_->setChecked(concentration_ == ConcentrationUnit::MgPerL);
    microgramsAction_->setChecked(concentration_ == ConcentrationUnit::UgPerL);
    // Captions (and the zero-order options) name the unit of their box; the US caption in mg/L
    // is kept to relabel from.
    auto relabelled = [this](QWidget* w, const QString& text) {
        if (!w->property("usCaption").isValid())
            w->setProperty("usCaption", text);
        const std::string us = w->property("usCaption").toString().toStdString();
        const Quantity q = us.find("(ft/yr)") != std::string::npos     ? Quantity::Speed
                           : us.find("(ft)") != std::string::npos      ? Quantity::Length
                           : us.find("(mg/L/yr)") != std::string::npos ? Quantity::ZeroOrderRate
                           : us.find("(mg/L)") != std::string::npos    ? Quantity::Concentration
                                                                       : Quantity::None;
        QString shown = QString::fromStdString(relabel(us, q, unitChoice()));
        if (units_ == UnitSystem::SI)  // the gradient: a length over a length
            shown.replace("(ft/ft)", "(m/m)");
        return shown;
    };
    for (QLabel* l : centralWidget()->findChildren<QLabel*>())
        if (l != sourceZonesLabel_)
            l->setText(relabelled(l, l->text()));
    for (QRadioButton* r : centralWidget()->findChildren<QRadioButton*>())
        r->setText(relabelled(r, r->text()));
    setSourceZones(sourceZones_);
}

// --- checks and velocity ------------------------------------------------------------------------

bool MainWindow::checkBeforeRun()
{
    clearMark();
    const auto problem =
        checkInputs(inputs(), choices_.RunMode == kRunCocOnlyConcentration, decimalMark());
    if (!problem)
        return true;
    session_.ui.showMessage({problem->message, "Input Error", Buttons::Ok, Icon::Warning});
    markField(QString::fromStdString(problem->box));
    return false;
}

void MainWindow::markField(const QString& name)
{
    QLineEdit* b = box(name.toUtf8().constData());
    if (!b)
        return;
    markedField_ = name;
    b->setStyleSheet("QLineEdit { border: 2px solid #c00000; background: #fff0f0; }");
    b->setToolTip("Correct this value: " + QString::fromStdString(fieldName(name.toStdString())));
    b->setFocus();
    b->selectAll();
}

void MainWindow::clearMark()
{
    if (markedField_.isEmpty())
        return;
    if (QLineEdit* b = box(markedField_.toUtf8().constData())) {
        b->setStyleSheet({});
        b->setToolTip({});
    }
    markedField_.clear();
}

void MainWindow::showVelocity(float velocity)
{
    // Every digit the single-precision velocity has, and no more: the run reads back exactly the
    // velocity calculated, in either system of units (a rounded text moved the plume).
    QLineEdit* b = box("txtvel");
    const QString text = QString::fromStdString(boxText(velocity, Quantity::Speed, unitChoice(), decimalMark()));
    b->setText(text);
    b->setCursorPosition(0);
    b->setProperty("modelValue", velocity);
    b->setProperty("convertedText", text);
    b->setProperty("convertedUnits", unitsKey(unitChoice()));
}

void MainWindow::recalculateVelocity()
{
    // As Calculate does, but while typing: a box that is not (yet) a number, or a porosity of 0,
    // leaves the velocity as it is; the check before the run names such a box.
    const MainWindowInputs in = inputsInModelUnits();
    const char mark = decimalMark();
    const auto n = parseNumber(in["txtn"], mark);
    if (!parseNumber(in["txtK"], mark) || !parseNumber(in["txtgrad"], mark) || !n || *n == 0)
        return;
    try {
        showVelocity(CalculateVelocity(in));
    } catch (const RunError&) {
        // Beyond the single-precision range: left for the check before the run.
    }
}

}  // namespace kestrava::ui
