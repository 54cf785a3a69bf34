// The report of the last run: what the windows show of it, gathered for RunReport.
#include "ui/DesktopApplication.h"
#include "ui/frmuncertainty.h"

#include "run/InputCheck.h"
#include "run/Units.h"
#include "ui/BatchResultsView.h"
#include "ui/PlumeFigureView.h"
#include "ui/ProfileChartView.h"
#include "ui/frmmain.h"
#include "ui/frmoutarea.h"
#include "ui/frmoutconc.h"
#include "ui/frmoutmult.h"
#include "ui/frmoutnum.h"
#include "ui/frmuncertainty.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#ifndef KESTRAVA_VERSION
// Without a defined version, the report names the version "unknown".
#define KESTRAVA_VERSION "unknown"
#endif

namespace kestrava::ui {

namespace {

// The named label's text, trimmed and with one trailing '=' removed, so "Area =" reads "Area";
// empty when the window has no such label.
QString labelText(const QWidget& window, const char* name)
{
    const auto* label = window.findChild<QLabel*>(name);
    if (!label)
        return {};
    QString text = label->text().trimmed();
    if (text.endsWith('='))
        text.chop(1);
    return text.trimmed();
}

}  // namespace

// Hands the main window's unit choice to the front end and to each view that converts units, then
// relabels the plume window's grid captions.
void DesktopApplication::applyUnits()
{
    const UnitChoice units = main_->unitChoice();
    frontend_.setUnits(units);
    outarea_->figure()->setUnits(units);
    outconc_->profile()->setUnits(units);
    uncertainty_->setUnits(units);
    // The plume window's captions name the unit of the grid spacings beside them.
    for (QLabel* caption : {outarea_->findChild<QLabel*>("label1"), outarea_->findChild<QLabel*>("Label2")}) {
        if (!caption)
            continue;
        // The first call stores each caption's own text under "usCaption", and every call relabels
        // from that stored text, so switching units back and forth never relabels an already
        // relabeled caption.
        if (!caption->property("usCaption").isValid())
            caption->setProperty("usCaption", caption->text());
        caption->setText(QString::fromStdString(
            relabel(caption->property("usCaption").toString().toStdString(), Quantity::Length, units)));
    }
}

// Takes a snapshot of what the main window showed for the run: inputs, run choices, units and the
// solution combo's text (empty without the combo). report() describes that run even if the window
// has changed since.
void DesktopApplication::rememberRunInputs()
{
    const auto* solution = main_->findChild<QComboBox*>("cboSolution");
    lastRun_ = RunInputs{main_->inputs(), main_->runChoices(), main_->unitChoice(),
                         solution ? solution->currentText() : QString()};
}

std::optional<RunReport> DesktopApplication::report()
{
    if (!lastRun_)
        return std::nullopt;
    const RunInputs& run = *lastRun_;
    const MainWindowInputs& in = run.shown;
    const std::int32_t mode = run.choices.RunMode;

    RunReport r;
    r.version = KESTRAVA_VERSION;
    r.written = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    r.units = QString(run.units.system == UnitSystem::SI ? "SI (m, m/d, m²" : "US (ft, ft/yr, sq ft") +
              "; concentrations in " + QString::fromUtf8(concentrationUnitName(run.units.concentration).data()) +
              "; times in years)";
    // A single run takes its tag from the numeric results window and a batch from the
    // multiple-datasets window; a window with no tag falls back to the run's description and start
    // time.
    OutputWindow& resultsWindow = in.optrunsingle ? static_cast<OutputWindow&>(*outnum_) : *outmult_;
    r.run = resultsWindow.runTag().isEmpty() ? runDescription_ + ", run " + runStarted_ : resultsWindow.runTag();

    if (in.optrunsingle) {
        // With chkDomenico set, the run is COC only, split by run mode into a point concentration
        // or a plume area; otherwise it is the ethanol two-zone run.
        r.options.emplace_back("Run", in.chkDomenico ? (mode == kRunCocOnlyConcentration
                                                            ? "COC only, concentration at a point"
                                                            : "COC only, plume area")
                                                     : "Single dataset, ethanol two-zone");
        r.options.emplace_back("State", in.opttrans ? "Transient" : "Steady state");
        if (!in.chkDomenico)
            r.options.emplace_back("Ethanol decay", in.ethFirstOrder ? "First order" : "Zero order");
        r.options.emplace_back("COC decay", in.cocFirstOrder ? "First order" : "Zero order");
        r.options.emplace_back("Decaying source", in.ChkDecaySr ? "Yes" : "No");
        r.options.emplace_back("Solution", run.solution);
    } else {
        r.options.emplace_back("Run", "Multiple datasets");
        // A batch reports only the decay orders from the run choices: an order of 1 reads as first
        // order, anything else as zero order.
        r.options.emplace_back("Ethanol decay", run.choices.EthOrder == 1 ? "First order" : "Zero order");
        r.options.emplace_back("COC decay", run.choices.CocOrder == 1.0f ? "First order" : "Zero order");
    }
    // The inputs the run computed with, from the table: a COC-only run reads no ethanol input, a
    // steady state no time (it runs 100 years), a batch only the domain length and its file.
    const ReadOptions readOptions = readOptionsOf(in, mode == kRunCocOnlyConcentration);
    for (const SiteInput& input : siteInputs()) {
        if (!usedByRun(input, readOptions))
            continue;
        // An input whose unit name is not empty gets it appended for the run's unit system, e.g.
        // "(ft)" under US units; otherwise the caption stays bare.
        const std::string_view unit = unitName(quantityOf(input.unit), run.units);
        QString caption = QString::fromUtf8(input.caption.data(), qsizetype(input.caption.size()));
        if (!unit.empty())
            caption += " (" + QString::fromUtf8(unit.data(), qsizetype(unit.size())) + ")";
        r.inputs.emplace_back(caption, QString::fromStdString(in[input.control]));
    }

    if (in.optrunsingle) {
        // Each pair names a caption label and its value label in the numeric results window. A
        // missing label gives an empty string and does not drop the row.
        for (const auto& [caption, value] : {std::pair{"lblareacap", "lblarea"}, {"lbl", "lblle"}, {"Label1", "lbllc"},
                                             {"Label2", "lblcl"}, {"Label3", "lblcv"}})
            r.results.emplace_back(labelText(*outnum_, caption), labelText(*outnum_, value));
        // The plume window adds its two grid spacing lines; label1 and Label2 are the captions
        // that applyUnits relabels.
        for (const auto& [caption, value] : {std::pair{"label1", "lblgrx"}, {"Label2", "lblgry"}})
            r.results.emplace_back(labelText(*outarea_, caption), labelText(*outarea_, value));
    } else if (QTableWidget* table = outmult_->results()->table()) {
        // The batch table is copied cell by cell with its headings. An absent header item or cell
        // becomes an empty string, so every row keeps the column count.
        RunReport::Table t{"Results of the datasets", {}, {}};
        for (int c = 0; c < table->columnCount(); ++c)
            t.columns << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
            t.rows.push_back(cells);
        }
        r.tables.push_back(std::move(t));
    }

    // The figures as their windows draw them, each with the run it belongs to.
    auto addFigure = [&](const QString& heading, OutputWindow& window, LinkedViewer& viewer) {
        // A viewer that was never linked to a file adds nothing. One whose load failed adds a
        // result line with its problem instead of the figure.
        if (viewer.linkedFile().empty())
            return;
        if (!viewer.problem().isEmpty()) {
            r.results.emplace_back(heading, "not drawn: " + viewer.problem());
            return;
        }
        r.figures.push_back({heading, viewer.content(), window.runTag()});
    };
    // Only single runs have figures; a batch report carries just its table.
    if (in.optrunsingle) {
        addFigure("Plume figure", *outarea_, *outarea_->figure());
        addFigure("Concentration along the centerline", *outconc_, *outconc_->profile());
    }
    return r;
}

bool DesktopApplication::saveReport()
{
    // Nothing is saved while a worker is running.
    if (worker_)
        return false;
    auto content = report();
    if (!content) {
        frontend_.showMessage({"There is nothing to report yet: press Run first.", "Save Report", Buttons::Ok,
                               Icon::Information});
        return false;
    }
    const QString suggested = QString::fromStdString(session_.file("Kestrava-report.pdf").string());
    auto file = hooks_.chooseSaveFile(main_.get(), kReportFilter, suggested);
    if (!file)
        return false;
    // A name typed without an extension gets ".pdf"; a name with any other extension is kept as
    // typed.
    if (QFileInfo(*file).suffix().isEmpty())
        *file += ".pdf";
    // writeRunReport returns problem text when it fails, and that text is shown as a warning; with
    // no problem the save counts as done.
    if (const auto problem = writeRunReport(*content, *file)) {
        frontend_.showMessage({problem->toStdString(), "Save Report", Buttons::Ok, Icon::Warning});
        return false;
    }
    return true;
}

}  // namespace kestrava::ui
