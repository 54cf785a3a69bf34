// The main input window: every model input in its framed group, the Run button and the menu
// bar. Its handlers keep the controls consistent with the chosen options (the enabling rules),
// keep the run choices (decay orders, RunMode) that travel with each run's snapshot, calculate
// the velocity, choose and open the batch file, and pass the menu commands on. The window never
// writes the run state: the runs do, on their thread, from the snapshot.
//
// Option groups that are one indexed array in the designed window are named with the index
// after an underscore: optdecay_1 (first order) and optdecay_0 (zero order), OptDecayCOC_1 and
// OptDecayCOC_0.
#pragma once

#include "core/MainWindowInputs.h"
#include "core/Session.h"
#include "run/SolutionChoice.h"
#include "run/ProjectFile.h"
#include "run/Units.h"
#include "ui/desktop/DesktopHooks.h"

#include <QMainWindow>

#include <filesystem>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kestrava::ui {

class CocOnlyDialog;
class BatchDecayDialog;

// The file-open dialog's filter list as the window defines it, and the same list in Qt's form.
inline constexpr const char* kBatchFileFilter =
    "All Files (*.*)|*.*|MS Excel Files (*.xls)|*.xls|MS Excel (Comma Dilimited) (*.csv)|*.csv|"
    "MS Word Files (*.doc)|*.doc|Text Files (*.txt)|*.txt|";
QString qtFileFilter(const QString& dialogFilter);

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session& session, DesktopHooks& hooks);
    ~MainWindow() override;

    // The window's load: runs once, the first time the window is used.
    void ensureLoaded();
    // Start-up selects Steady State, names the batch file and links the Open icon.
    void selectSteadyState();
    void setRunFile(const QString& path);

    // The initial focus on optrunsingle, which selects it and applies its rule.
    void applyInitialFocus();

    // The boxes as typed (in the window's units) and the options.
    MainWindowInputs inputs() const;
    // "Solution: Domenico (as published) / exact / both" (`cboSolution`).
    Solution solution() const;
    void setSolution(Solution solution);
    // The snapshot a run is given: the boxes in feet and years, with the window's run choices.
    MainWindowInputs inputsInModelUnits() const;
    // The dialogs' and options' choices as the next run will apply them.
    const RunChoices& runChoices() const { return choices_; }
    // Texts and options into the window, with the enabling rules' effect on the controls but
    // without their messages and dialogs.
    void setInputs(const MainWindowInputs& inputs);

    // --- project files (File menu) ---
    Project project() const;
    void applyProject(const Project& project);
    const QString& projectFile() const { return projectFile_; }
    // The uncertainty window's settings, kept in the project's uncertainty section, in the
    // window's units (given in the window's units; kept as given, so a switch of units and back
    // gives them back exactly).
    std::optional<UncertaintySettings> uncertainty() const;
    void setUncertainty(std::optional<UncertaintySettings> settings);
    // The site's name, who prepared the work and notes, for the report; the name is also in the
    // window's title.
    const SiteDetails& site() const { return site_; }
    void setSite(const SiteDetails& site);
    void showSiteDetails();
    bool isModified() const;
    // File > New, Open..., Save, Save As..., Restore defaults; false when cancelled or failed.
    bool newProject();
    bool openProject(const QString& file);
    bool openProjectDialog();
    bool saveProject();
    bool saveProjectAs();
    bool restoreDefaults();
    // Asks before a changed project is replaced or the program ends; false: keep it.
    bool confirmDiscard();
    QMenu* recentMenu() const { return recentMenu_; }

    // --- units ---
    UnitSystem units() const { return units_; }
    void setUnits(UnitSystem units);
    // Concentrations (and zero-order rates) in mg/L or µg/L, beside the system.
    ConcentrationUnit concentrationUnit() const { return concentration_; }
    void setConcentrationUnit(ConcentrationUnit unit);
    UnitChoice unitChoice() const { return {units_, concentration_}; }

    // The checks before a single run: a problem is shown naming the field, which gets the focus
    // and a red frame until it is edited. False when the run must not start.
    bool checkBeforeRun();
    // The field marked by the last check ("" when none).
    QString markedField() const { return markedField_; }
    void setControlText(const QString& control, const QString& text);
    void focusControl(const QString& control);

    // While a run goes on, input is disabled; the Output menu the run asks for opens after it.
    void setRunning(bool running);
    void openOutputMenu();

    CocOnlyDialog* cocDialog() const { return cocOnlyDialog_; }
    BatchDecayDialog* decayDialog() const { return batchDecayDialog_; }
    QMenu* outputMenu() const { return outputMenu_; }

signals:
    void unitsChanged(UnitSystem units);
    void concentrationUnitChanged(ConcentrationUnit unit);
    void runRequested();
    void reportRequested();
    void profileRequested();
    void outputWindowRequested(const QString& window);
    void plumeWindowRequested();
    void uncertaintyWindowRequested();
    void timelineWindowRequested();
    void calibrateWindowRequested();
    void helpRequested();
    void aboutRequested();
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFrames(QWidget* central);
    // Boxes and buttons as tall as the window's font needs (never below the designed heights).
    void fitControlsToFont();
    void buildMenus();
    void connectRules();

    // The enabling rules.
    void runSingleSelected();
    void runFileSelected();
    void steadySelected();
    void transientSelected();
    void ethOrderSelected(bool firstOrder);
    void cocOrderSelected(bool firstOrder);
    void decayingSourceChanged(bool checked);
    void enableSourceDecayBoxes(bool decaying);
    void cocOnlyChanged(bool checked);
    void setFramesEnabled(bool enabled);

    // The commands.
    void calculateVelocity();
    // Source Zones...: the zones' dialog; its zones (texts in the window's units) define the
    // source width and concentration, whose boxes then show them and are read-only.
    void showSourceZones();
    void setSourceZones(const SourceZoneTexts& zones);
    void browseRunFile();
    void openRunFile();
    void printScreen();

    QLineEdit* box(const char* name) const;
    void buildFileMenu();
    void rememberRecent(const QString& file);
    void fillRecentMenu();
    void markField(const QString& box);
    void clearMark();
    void recalculateVelocity();
    void showVelocity(float velocity);  // ft/yr, shown in the window's units
    void setBaseline();
    bool saveTo(const QString& file);

    Session& session_;
    DesktopHooks& hooks_;
    bool loaded_ = false;
    bool running_ = false;
    bool outputMenuPending_ = false;

    QGroupBox *inputOptionsFrame_, *advectionFrame_, *dispersionFrame_, *generalFrame_, *ethanolFrame_, *cocFrame_, *runFrame_;
    QRadioButton *singleSiteOption_, *batchFileOption_, *steadyOption_, *transientOption_;
    QRadioButton *ethanolFirstOrderOption_, *ethanolZeroOrderOption_, *cocFirstOrderOption_, *cocZeroOrderOption_;
    QCheckBox *ChkDecaySr_, *cocOnlyCheck_;
    QLabel* sourceDecayLabel_;
    QLabel* sourceMassLabel_;
    QPushButton *browseBatchFileButton_, *calculateVelocityButton_, *runButton_, *sourceZonesButton_;
    QLabel* sourceZonesLabel_;
    SourceZoneTexts sourceZones_;  // as typed, in the window's units and decimal mark
    QComboBox* solutionChoice_;
    QMenu* outputMenu_;
    QAction *singleSiteAction_, *batchFileAction_;
    RunChoices choices_;  // written on this thread only; runs get a copy in their snapshot
    CocOnlyDialog* cocOnlyDialog_;
    BatchDecayDialog* batchDecayDialog_;

    UnitSystem units_ = UnitSystem::US;
    QAction *usUnitsAction_ = nullptr, *siUnitsAction_ = nullptr;
    ConcentrationUnit concentration_ = ConcentrationUnit::MgPerL;
    QAction *milligramsAction_ = nullptr, *microgramsAction_ = nullptr;
    void relabelCaptions();
    void convertBoxes(UnitChoice from, UnitChoice to);
    QMenu* recentMenu_ = nullptr;
    QString projectFile_;
    std::optional<UncertaintySettings> uncertainty_;
    UnitChoice uncertaintyUnits_;  // the units uncertainty_ was given in
    SiteDetails site_;
    QString baseTitle_;
    Project baseline_;  // what New, Open or Save last left: a change from it asks before discarding
    QString markedField_;
};

}  // namespace kestrava::ui
