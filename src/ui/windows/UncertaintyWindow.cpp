/*
 * Edits an uncertainty plan and shows its results. The distributions table has one row per input:
 * combo boxes pick the input and the distribution kind, and text cells hold the parameters in the
 * window's units. setSettings fills the table. settings() reads and checks it into an
 * UncertaintySettings, throwing std::invalid_argument with the row and field. setUnits converts
 * the typed numbers in place when the units change. showResults stores the results;
 * showPercentiles and showCharts draw them from the stored copy, so a unit change redraws them
 * without a new run.
 */
#include "ui/windows/UncertaintyWindow.h"

#include "ui/figures/ChartViews.h"

#include "core/MainWindowInputs.h"
#include "core/SiteInputs.h"
#include "core/NumberFormat.h"
#include "core/TextToNumber.h"
#include "run/InputCheck.h"
#include "run/Units.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kestrava::ui {

namespace {

// The parameter columns of the distributions table, after the input and its distribution.
enum Column { kInput, kKind, kValue, kMin, kMode, kMax, kMean, kSd, kColumns };
// The kind combo boxes list these in this order; settings() and setUnits index this array with a
// combo box's currentIndex, so addRow must add the kinds in the same order.
constexpr DistributionKind kKinds[] = {DistributionKind::Fixed,  DistributionKind::Uniform,   DistributionKind::LogUniform,
                                       DistributionKind::Normal, DistributionKind::LogNormal, DistributionKind::Triangular};

// A number as the window shows it: the shortest text that reads back the same, the desktop's mark.
QString numberText(double value) { return QString::fromStdString(formatShortest(value)); }

// A percentile as the window shows it: "> domain" among the plumes beyond the domain.
QString resultText(double value)
{
    // NaN is shown as a dash. An infinite value marks a plume beyond the domain, so a percentile
    // that falls among those plumes reads "> domain".
    if (std::isnan(value))
        return QString("–");
    if (std::isinf(value))
        return QString("> domain");
    return QString::fromStdString(formatFixed(value));
}

// Pairs a display name with a pointer to the UncertaintyResults member that holds that result's
// per-realisation values, and with its quantity; showCharts reads results_.*values for the entry
// chosen in the quantity combo box.
struct ResultQuantity {
    const char* name;
    std::vector<double> UncertaintyResults::*values;
    kestrava::Quantity quantity;
};
// The quantity combo box's items map to these entries by index. relabel takes entries 1, 0, 2 for
// the percentile rows, matching the row order in showPercentiles: Le, plume length, area.
constexpr ResultQuantity kQuantities[] = {{"Plume length", &UncertaintyResults::PlumeLenValues, kestrava::Quantity::Length},
                                          {"Le", &UncertaintyResults::LeValues, kestrava::Quantity::Length},
                                          {"Plume area", &UncertaintyResults::PlumeAreaValues, kestrava::Quantity::Area}};

// Used for the fourth percentile row: an area shown in sq ft or m² is divided by these, so 87120
// sq ft gives 2 acres and 25000 m² gives 2.5 ha.
constexpr double kSquareFeetPerAcre = 43560;
constexpr double kSquareMetresPerHectare = 10000;

QString unitText(kestrava::Quantity quantity, UnitChoice units)
{
    const std::string_view unit = unitName(quantity, units);
    return QString::fromUtf8(unit.data(), qsizetype(unit.size()));
}

// "Le (m)", "Plume area (sq ft)": a result's name with the unit it is shown in.
QString resultName(const ResultQuantity& r, UnitChoice units)
{
    // In US units an area is always labelled "sq ft"; every other case uses unitName's text.
    const QString unit = r.quantity == kestrava::Quantity::Area && units.system == UnitSystem::US
                             ? QString("sq ft")
                             : unitText(r.quantity, units);
    return QString::fromUtf8(r.name) + " (" + unit + ")";
}

// The largest step of 1, 2 or 5 times a power of ten that puts at most `ticks` whole-number
// intervals below `highest` (at least 1): a count axis labelled in whole numbers.
int countStep(int highest, int ticks)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on, and returns the first step whose ticks count of
    // intervals reaches highest. For highest 37 and ticks 8: 8 and 16 fall short and 40 reaches
    // it, so the step is 5. A highest of 0 gives 1.
    for (int power = 1;; power *= 10)
        for (int m : {1, 2, 5})
            if (m * power * ticks >= highest)
                return m * power;
}


}  // namespace

UncertaintyWindow::UncertaintyWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmuncertainty");
    setWindowTitle("Uncertainty");
    auto* layout = new QVBoxLayout(this);

    auto* inputs = new QGroupBox("Distributions of the main window's inputs (in the window's units)", this);
    auto* inputsLayout = new QVBoxLayout(inputs);
    distributions_ = new QTableWidget(0, kColumns, inputs);
    distributions_->setObjectName("tblDistributions");
    distributions_->setHorizontalHeaderLabels(
        {"Input", "Distribution", "Value", "Min", "Mode", "Max", "Mean / mu", "SD / sigma"});
    distributions_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // At least five rows in view (the combo boxes in the rows set their height).
    distributions_->verticalHeader()->setDefaultSectionSize(
        std::max(distributions_->verticalHeader()->defaultSectionSize(), QComboBox().sizeHint().height()));
    // The minimum height is the header, five rows, the frame on both edges and 2 spare pixels.
    distributions_->setMinimumHeight(distributions_->horizontalHeader()->sizeHint().height() +
                                     5 * distributions_->verticalHeader()->defaultSectionSize() +
                                     2 * distributions_->frameWidth() + 2);
    inputsLayout->addWidget(distributions_);
    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton("&Add Input", inputs);
    add->setObjectName("cmdAddInput");
    auto* remove = new QPushButton("&Remove Input", inputs);
    remove->setObjectName("cmdRemoveInput");
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();
    inputsLayout->addLayout(rowButtons);
    layout->addWidget(inputs);
    // A new row starts as the control name "txtK" with a default distribution. addRow maps the
    // name through readableName, and an unknown name falls back to the first input.
    connect(add, &QPushButton::clicked, this, [this] { addRow({"txtK", {}}); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when no row is current, and then nothing is removed.
        if (distributions_->currentRow() >= 0)
            distributions_->removeRow(distributions_->currentRow());
    });

    auto* plan = new QGroupBox("Realisations", this);
    auto* form = new QFormLayout(plan);
    runs_ = new QSpinBox(plan);
    runs_->setObjectName("spnRuns");
    // setSettings relies on setValue clamping into this range, so a stored count outside
    // 1..kMaxRealisations shows as the nearest bound.
    runs_->setRange(1, kMaxRealisations);
    form->addRow("Number of realisations (N):", runs_);
    auto* sampling = new QHBoxLayout;
    monteCarlo_ = new QRadioButton("Monte Carlo", plan);
    monteCarlo_->setObjectName("optMonteCarlo");
    latinHypercube_ = new QRadioButton("Latin hypercube", plan);
    latinHypercube_->setObjectName("optLatinHypercube");
    sampling->addWidget(monteCarlo_);
    sampling->addWidget(latinHypercube_);
    form->addRow("Sampling:", sampling);
    seed_ = new QLineEdit(plan);
    seed_->setObjectName("txtSeed");
    form->addRow("Seed:", seed_);
    receptor_ = new QLineEdit(plan);
    receptor_->setObjectName("txtReceptor");
    receptorCaption_ = new QLabel(plan);
    receptorCaption_->setObjectName("lblReceptorCaption");
    form->addRow(receptorCaption_, receptor_);
    solution_ = new QComboBox(plan);
    solution_->setObjectName("cboUncertaintySolution");
    // Index 0 is the published solution and index 1 the exact one; setSettings and settings() map
    // exactSolution to and from index 1.
    solution_->addItems({"Domenico (as published)", "Exact"});
    form->addRow("Solution:", solution_);
    run_ = new QPushButton("R&un", plan);
    run_->setObjectName("cmdRunUncertainty");
    form->addRow(run_);
    layout->addWidget(plan);
    connect(run_, &QPushButton::clicked, this, &UncertaintyWindow::runRequested);

    auto* results = new QGroupBox("Results", this);
    auto* resultsLayout = new QVBoxLayout(results);
    counts_ = new QLabel(results);
    counts_->setObjectName("lblCounts");
    receptorResult_ = new QLabel(results);
    receptorResult_->setObjectName("lblReceptor");
    files_ = new QLabel(results);
    files_->setObjectName("lblFiles");
    files_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Four fixed rows: Le, plume length, plume area, and the area in hectares or acres; relabel
    // writes their labels.
    percentiles_ = new QTableWidget(4, 6, results);
    percentiles_->setObjectName("tblPercentiles");
    percentiles_->setHorizontalHeaderLabels({"P5", "P10", "P50", "P90", "P95", "Mean"});
    percentiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    percentiles_->setMaximumHeight(160);
    notCompleted_ = new QTableWidget(0, 3, results);
    notCompleted_->setObjectName("tblNotCompleted");
    notCompleted_->setHorizontalHeaderLabels({"Realisation", "Status", "Reason"});
    notCompleted_->horizontalHeader()->setStretchLastSection(true);
    notCompleted_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    notCompleted_->setMaximumHeight(130);
    quantity_ = new QComboBox(results);
    quantity_->setObjectName("cboQuantity");
    // Blank placeholder items, one per kQuantities entry; relabel writes their texts, and
    // currentIndex picks the entry.
    for (std::size_t i = 0; i < std::size(kQuantities); ++i)
        quantity_->addItem(QString());
    histogram_ = namedChartView("histogramChart", 220);
    exceedance_ = namedChartView("exceedanceChart", 220);
    auto* charts = new QHBoxLayout;
    charts->addWidget(histogram_);
    charts->addWidget(exceedance_);
    for (QWidget* w : std::initializer_list<QWidget*>{counts_, receptorResult_, percentiles_,
                                                      new QLabel("Realisations that did not complete:", results),
                                                      notCompleted_, quantity_})
        resultsLayout->addWidget(w);
    resultsLayout->addLayout(charts);
    resultsLayout->addWidget(files_);
    layout->addWidget(results);

    // Close (or Escape) hides the window; a run in progress goes on and shows its results here.
    auto* closeRow = new QHBoxLayout;
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("cmdCloseUncertainty");
    closeRow->addStretch();
    closeRow->addWidget(close);
    layout->addLayout(closeRow);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The signal is connected only after the items were added, so the first addItem's change of
    // index does not draw charts before any results exist. A later change redraws the charts only,
    // not the percentiles.
    connect(quantity_, &QComboBox::currentIndexChanged, this, [this] { showCharts(); });

    // With no settings the table gets the default plan of UncertaintySettings. relabel then writes
    // every caption that depends on the units.
    setSettings(std::nullopt);
    relabel();
    resize(900, 900);
}

void UncertaintyWindow::addRow(const UncertainInput& input)
{
    const int row = distributions_->rowCount();
    distributions_->insertRow(row);
    // The inputs by their captions and units; the readable name travels as the item's data.
    auto* name = new QComboBox;
    // Inputs whose unit is a file name are not offered. Each item shows the caption with its unit,
    // and its data holds the readable name that settings() stores as input.name.
    for (const SiteInput& site : siteInputs())
        if (site.unit != UnitKind::FileName)
            name->addItem(inputCaption(std::string(site.name)), QString::fromUtf8(site.name.data(), qsizetype(site.name.size())));
    const std::string_view readable = readableName(input.name);  // a control name read from an older file
    // findData gives -1 for a name not in the list, and max turns that into the first input rather
    // than leaving the box unset.
    name->setCurrentIndex(std::max(0, name->findData(QString::fromUtf8(readable.data(), qsizetype(readable.size())))));
    distributions_->setCellWidget(row, kInput, name);
    auto* kind = new QComboBox;
    for (DistributionKind k : kKinds)
        kind->addItem(toString(k));
    // The kind combo box's texts are toString of each kind, so the distribution's kind name
    // selects its entry.
    kind->setCurrentText(toString(input.distribution.kind));
    distributions_->setCellWidget(row, kKind, kind);
    const Distribution& d = input.distribution;
    // A parameter is written only for kinds that use it and only when finite; every other cell is
    // left empty. So loading a Fixed input leaves Min through SD blank, whatever the struct holds.
    auto cell = [&](int column, double value, bool shown) {
        distributions_->setItem(row, column, new QTableWidgetItem(shown && std::isfinite(value) ? numberText(value) : QString()));
    };
    const DistributionKind k = d.kind;
    // Every kind but Fixed shows Min and Max, so a Normal or LogNormal row's optional bounds come
    // back too.
    const bool bounded = k != DistributionKind::Fixed;
    cell(kValue, d.value, k == DistributionKind::Fixed);
    cell(kMin, d.min, bounded);
    cell(kMode, d.mode, k == DistributionKind::Triangular);
    cell(kMax, d.max, bounded);
    cell(kMean, d.mean, k == DistributionKind::Normal || k == DistributionKind::LogNormal);
    cell(kSd, d.sd, k == DistributionKind::Normal || k == DistributionKind::LogNormal);
}

void UncertaintyWindow::setSettings(const std::optional<UncertaintySettings>& settings)
{
    const UncertaintySettings s = settings.value_or(UncertaintySettings{});
    // All rows and their combo boxes are dropped before the plan's rows are added again.
    distributions_->setRowCount(0);
    for (const UncertainInput& input : s.plan.inputs)
        addRow(input);
    runs_->setValue(s.plan.runs);
    seed_->setText(QString::number(s.plan.seed));
    (s.plan.latinHypercube ? latinHypercube_ : monteCarlo_)->setChecked(true);
    // The stored distance is converted into units_ for display, so the units must be set before
    // this call for the right number to show.
    receptor_->setText(s.receptorDistance ? numberText(fromModel(*s.receptorDistance, kestrava::Quantity::Length, units_))
                                          : QString());
    solution_->setCurrentIndex(s.exactSolution ? 1 : 0);
}

UncertaintySettings UncertaintyWindow::settings() const
{
    UncertaintySettings s;
    const char mark = decimalMark();
    for (int row = 0; row < distributions_->rowCount(); ++row) {
        UncertainInput input;
        // The casts rely on addRow having put combo boxes in the Input and Distribution cells of
        // every row.
        input.name = static_cast<QComboBox*>(distributions_->cellWidget(row, kInput))->currentData().toString().toStdString();
        Distribution& d = input.distribution;
        d.kind = kKinds[static_cast<QComboBox*>(distributions_->cellWidget(row, kKind))->currentIndex()];
        // Rows are numbered from 1 in messages, e.g. "Row 2 (<caption>): ".
        const std::string where = "Row " + std::to_string(row + 1) + " (" + inputCaption(input.name).toStdString() + "): ";
        // An empty cell is a parameter not given; a given one must be a number.
        auto number = [&](int column, const char* field) -> std::optional<double> {
            const QTableWidgetItem* item = distributions_->item(row, column);
            const std::string text = item ? item->text().trimmed().toStdString() : std::string();
            if (text.empty())
                return std::nullopt;
            const auto value = parseNumber(text, mark);
            if (!value)
                throw std::invalid_argument(where + field + " '" + text + "' is not a number");
            return value;
        };
        // A missing cell that the kind needs gives, e.g., "Row 1 (<caption>): the Uniform
        // distribution needs Max".
        auto required = [&](int column, const char* field) {
            const auto value = number(column, field);
            if (!value)
                throw std::invalid_argument(where + "the " + toString(d.kind) + " distribution needs " + field);
            return *value;
        };
        // Only the cells a kind uses are read; text left in other cells, such as Mode in a Uniform
        // row, is ignored and raises nothing. For Normal and LogNormal, Min and Max are optional
        // but must be numbers when given.
        switch (d.kind) {
        case DistributionKind::Fixed: d.value = required(kValue, "Value"); break;
        case DistributionKind::Uniform:
        case DistributionKind::LogUniform:
            d.min = required(kMin, "Min");
            d.max = required(kMax, "Max");
            break;
        case DistributionKind::Triangular:
            d.min = required(kMin, "Min");
            d.mode = required(kMode, "Mode");
            d.max = required(kMax, "Max");
            break;
        case DistributionKind::Normal:
        case DistributionKind::LogNormal:
            d.mean = required(kMean, "Mean / mu");
            d.sd = required(kSd, "SD / sigma");
            if (const auto min = number(kMin, "Min"))
                d.min = *min;
            if (const auto max = number(kMax, "Max"))
                d.max = *max;
            break;
        }
        try {
            // The check's own message is thrown again behind the row prefix, so the user sees
            // which row failed.
            checkUncertainInput(input);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(where + e.what());
        }
        // A second row for the same input is rejected, and the message names the later row.
        for (const UncertainInput& earlier : s.plan.inputs)
            if (earlier.name == input.name)
                throw std::invalid_argument(where + "the input has a distribution in an earlier row");
        s.plan.inputs.push_back(input);
    }
    // An empty table is refused; a plan needs at least one distribution.
    if (s.plan.inputs.empty())
        throw std::invalid_argument("Give at least one input a distribution (Add Input).");
    // The same order as a project file's (by name), so a saved project draws the same values.
    sortInDrawOrder(s.plan.inputs);
    s.plan.runs = runs_->value();
    bool ok = false;
    // Empty or non-integer text leaves ok false. The seed is read as a plain integer, without the
    // decimal mark.
    s.plan.seed = seed_->text().trimmed().toULongLong(&ok);
    if (!ok)
        throw std::invalid_argument("Seed '" + seed_->text().toStdString() + "' is not a whole number of 0 or more");
    s.plan.latinHypercube = latinHypercube_->isChecked();
    const std::string receptor = receptor_->text().trimmed().toStdString();
    if (!receptor.empty()) {
        const auto distance = parseNumber(receptor, mark);
        const std::string unit(unitName(kestrava::Quantity::Length, units_));
        // !(*distance >= 0) also refuses NaN, which a plain *distance < 0 would let through.
        if (!distance || !(*distance >= 0))
            throw std::invalid_argument("Receptor distance '" + receptor + "' is not a distance of 0 " + unit + " or more");
        // The distance typed in the window's units is converted to model units here.
        s.receptorDistance = toModel(*distance, kestrava::Quantity::Length, units_);  // the section holds feet
    }
    s.exactSolution = solution_->currentIndex() == 1;
    return s;
}

void UncertaintyWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape with no modifier closes, that is hides, the window; Escape with a modifier and all
    // other keys go to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UncertaintyWindow::setRunning(bool running)
{
    run_->setEnabled(!running);
}

QString UncertaintyWindow::inputCaption(const std::string& box) const
{
    // The caption is the field name plus the unit of the box's quantity in brackets, or the bare
    // field name when that unit is empty.
    const std::string_view unit = unitName(boxQuantity(box), units_);
    return QString::fromStdString(fieldName(box)) +
           (unit.empty() ? QString() : " (" + QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size())) + ")");
}

void UncertaintyWindow::setUnits(UnitChoice units)
{
    const char mark = decimalMark();
    // The old units are kept so that every typed number converts from them to the new ones.
    const UnitChoice from = units_;
    units_ = units;
    for (int row = 0; row < distributions_->rowCount(); ++row) {
        auto* name = static_cast<QComboBox*>(distributions_->cellWidget(row, kInput));
        // Every item of every row's input list is relabelled, even when the units did not change.
        for (int i = 0; i < name->count(); ++i)
            name->setItemText(i, inputCaption(name->itemData(i).toString().toStdString()));
        // Same units: only the captions change; the numbers stay as typed.
        if (units == from)
            continue;
        // Each number typed converts with its input's box; a log-normal's mu (of the natural
        // logarithm) shifts by ln of the factor and its sigma stays.
        const kestrava::Quantity quantity = boxQuantity(name->currentData().toString().toStdString());
        const bool logNormal =
            kKinds[static_cast<QComboBox*>(distributions_->cellWidget(row, kKind))->currentIndex()] ==
            DistributionKind::LogNormal;
        for (int column = kValue; column < kColumns; ++column) {
            QTableWidgetItem* item = distributions_->item(row, column);
            // Empty cells are skipped. A log-normal's sigma is skipped too, because scaling X by c
            // only adds ln c to ln X and leaves its spread alone.
            if (!item || item->text().trimmed().isEmpty() || (logNormal && column == kSd))
                continue;
            const std::string text = item->text().trimmed().toStdString();
            if (logNormal && column == kMean) {
                if (const auto mu = parseNumber(text, mark)) {
                    // The factor is one old unit expressed in the new units: from metres to feet
                    // it is about 3.28084, so mu rises by about 1.188. A mu that does not parse is
                    // left as typed.
                    const double factor = fromModel(toModel(1.0, quantity, from), quantity, units);
                    // 12 digits, as a converted box: the shift there and back gives the typed mu again.
                    item->setText(QString::number(*mu + std::log(factor), 'g', 12).replace('.', QChar(mark)));
                }
                continue;
            }
            // Every other number converts with the row's quantity from the old units to the new.
            item->setText(QString::fromStdString(convertText(text, quantity, from, units, mark)));
        }
    }
    if (units == from)
        return;
    // The receptor distance converts as a length, like the table's cells.
    receptor_->setText(QString::fromStdString(
        convertText(receptor_->text().trimmed().toStdString(), kestrava::Quantity::Length, from, units, mark)));
    relabel();
    // The stored results are drawn again in the new units; showPercentiles does nothing before the
    // first run.
    showPercentiles();
    showCharts();
}

void UncertaintyWindow::relabel()
{
    // The unit in the caption follows units_, so relabel must run after units_ changes.
    receptorCaption_->setText("Receptor distance (" + unitText(kestrava::Quantity::Length, units_) + ", empty: none):");
    // The label order matches the rows array in showPercentiles; the fourth row is the area in
    // hectares or acres.
    percentiles_->setVerticalHeaderLabels({resultName(kQuantities[1], units_), resultName(kQuantities[0], units_),
                                           resultName(kQuantities[2], units_),
                                           units_.system == UnitSystem::SI ? "Plume area (ha)" : "Plume area (acres)"});
    for (int i = 0; i < int(std::size(kQuantities)); ++i)
        quantity_->setItemText(i, resultName(kQuantities[i], units_));
}

void UncertaintyWindow::showResults(const UncertaintyResults& results, bool twoZone,
                                 std::optional<double> receptorDistance, const QString& files)
{
    results_ = results;
    twoZone_ = twoZone;
    const QString beyond = results.beyondDomain > 0 ? QString(", %1 beyond the domain").arg(results.beyondDomain) : QString();
    // E.g. "100 realisations: 90 completed, 3 beyond the domain, 5 stopped, 2 failed, 0
    // cancelled"; the part about the domain appears only when some plumes lie beyond it.
    QString counts = QString("%1 realisations: %2 completed%3, %4 stopped, %5 failed, %6 cancelled")
                         .arg(results.runs)
                         .arg(results.completed)
                         .arg(beyond)
                         .arg(results.stopped)
                         .arg(results.failed)
                         .arg(results.cancelled);
    if (results.beyondDomain > 0)
        counts += QString("\nA plume beyond the %1-ft domain counts as longer than it; a percentile among them reads "
                          "\"> domain\", a mean over them is a lower bound (≥).")
                      .arg(QString::fromStdString(formatGeneral(results.domainLength)));
    counts_->setText(counts);
    // Set before showPercentiles, which reads it for the receptor line.
    receptorDistance_ = receptorDistance;
    showPercentiles();
    // The table is emptied and filled again from this result's list of realisations that did not
    // complete.
    notCompleted_->setRowCount(0);
    for (const NotCompleted& r : results.notCompleted) {
        const int row = notCompleted_->rowCount();
        notCompleted_->insertRow(row);
        notCompleted_->setItem(row, 0, new QTableWidgetItem(QString::number(r.index)));
        notCompleted_->setItem(row, 1, new QTableWidgetItem(toString(r.status)));
        notCompleted_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(r.reason)));
    }
    // An empty file list is taken to mean a cancelled run.
    files_->setText(files.isEmpty() ? QString("Nothing written: the run was cancelled.") : "Every realisation: " + files);
    showCharts();
}

// The percentiles (areas also in acres, or hectares in SI) and the probability at the receptor,
// in the window's units.
void UncertaintyWindow::showPercentiles()
{
    // runs is 0 until a first result arrives, and setUnits can call this before any run.
    if (results_.runs == 0)  // no run yet
        return;
    const UncertaintyResults& results = results_;
    const bool si = units_.system == UnitSystem::SI;
    struct Row {
        const Percentiles* p;
        kestrava::Quantity quantity;
        double scale;
    };
    // The fourth row reuses the area percentiles with a scale: 43560 sq ft shows as 1 in acres,
    // and 10000 m² as 1 in hectares.
    const Row rows[] = {{&results.Le, kestrava::Quantity::Length, 1},
                        {&results.PlumeLen, kestrava::Quantity::Length, 1},
                        {&results.PlumeArea, kestrava::Quantity::Area, 1},
                        {&results.PlumeArea, kestrava::Quantity::Area,
                         si ? 1 / kSquareMetresPerHectare : 1 / kSquareFeetPerAcre}};
    for (int r = 0; r < 4; ++r) {
        const Percentiles& p = *rows[r].p;
        const bool shown = r != 0 || twoZone_;  // a COC-only run has no Le
        const double values[] = {p.P5, p.P10, p.P50, p.P90, p.P95, p.mean};
        for (int c = 0; c < 6; ++c) {
            QString text = shown ? resultText(fromModel(values[c], rows[r].quantity, units_) * rows[r].scale)
                                 : QString("–");
            // The "≥" goes only on the mean, and only when some realisations were censored and the
            // mean is a number.
            if (shown && c == 5 && p.censored > 0 && !std::isnan(p.mean))
                text = "≥ " + text;  // a mean over plumes beyond the domain is a lower bound
            percentiles_->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    if (receptorDistance_) {
        // Two decimals, and the count it comes from: more digits than the realisations carry
        // would only look precise.
        const double p = ExceedanceProbability(results, *receptorDistance_);
        const auto counted = static_cast<long>(results.PlumeLenValues.size());  // completed or beyond the domain
        // The count shown is p times the realisations counted, rounded: p = 0.25 of 80 gives 20. A
        // NaN p gives 0, which the text does not use.
        const long reaching = std::isnan(p) ? 0 : std::lround(p * static_cast<double>(counted));
        const QString distance =
            QString::fromStdString(formatGeneral(fromModel(*receptorDistance_, kestrava::Quantity::Length, units_))) +
            " " + unitText(kestrava::Quantity::Length, units_);
        receptorResult_->setText(
            std::isnan(p) ? QString("Probability that the plume reaches %1: not known (no realisation with a length, "
                                    "or the distance lies beyond the domain)")
                                  .arg(distance)
                          : QString("Probability that the plume reaches %1: %2 (%3 of %4 %5)")
                                  .arg(distance, QString::fromStdString(formatFixed(p)))
                                  .arg(reaching)
                                  .arg(counted)
                                  .arg(results.beyondDomain > 0 ? "realisations: completed or beyond the domain"
                                                                : "completed realisations"));
    } else {
        receptorResult_->setText("No receptor distance given.");
    }
}

// The histogram (counts in about √N bins, at most 40) and the exceedance curve P(X >= x) of the
// chosen result over the realisations that have it; plumes beyond the domain are counted in the
// curve's probabilities (they exceed every length within it) but have no bar.
void UncertaintyWindow::showCharts()
{
    // max(0, …) turns a currentIndex of -1 into the first quantity.
    const ResultQuantity& q = kQuantities[std::max(0, quantity_->currentIndex())];
    const QString name = resultName(q, units_);
    std::vector<double> values;
    const bool isLe = q.values == &UncertaintyResults::LeValues;
    std::size_t beyond = 0;
    // Le values are drawn only for two-zone runs; otherwise values stays empty and both charts
    // show only their titles.
    if (!isLe || twoZone_) {
        // Infinite values, plumes beyond the domain, are counted but not drawn as bars.
        for (double v : results_.*q.values) {
            if (std::isinf(v))
                ++beyond;
            else
                values.push_back(fromModel(v, q.quantity, units_));
        }
    }
    // Sorting puts the extremes at the ends for the bin range and orders the points of the
    // exceedance curve.
    std::sort(values.begin(), values.end());

    auto* histogram = new QChart;
    histogram->setTitle("Histogram: " + name);
    histogram->legend()->hide();
    auto* exceedance = new QChart;
    exceedance->setTitle("Exceedance: " + name);
    exceedance->legend()->hide();
    if (!values.empty()) {
        const double lo = values.front(), hi = values.back();
        // ceil(√n) bins, from 1 to 40: 50 values give 8 bins and 2000 give 40. When all values are
        // equal there is one bin of width 1.
        const int bins = hi > lo ? std::clamp(static_cast<int>(std::ceil(std::sqrt(double(values.size())))), 1, 40) : 1;
        const double width = hi > lo ? (hi - lo) / bins : 1;
        std::vector<int> counts(bins, 0);
        for (double v : values)
            ++counts[std::min(bins - 1, static_cast<int>((v - lo) / width))];
        // The bars are drawn as one line that traces each bin's outline: up the left edge, across
        // the top, down the right edge.
        auto* bars = new QLineSeries;
        bars->setObjectName("histogramSeries");
        int highest = 0;
        for (int b = 0; b < bins; ++b) {
            const double left = lo + b * width, right = left + width;
            bars->append(left, 0);
            bars->append(left, counts[b]);
            bars->append(right, counts[b]);
            bars->append(right, 0);
            highest = std::max(highest, counts[b]);
        }
        histogram->addSeries(bars);
        histogram->createDefaultAxes();
        // Counts are whole numbers: whole-number ticks, labelled without decimals.
        auto* countAxis = qobject_cast<QValueAxis*>(histogram->axes(Qt::Vertical).front());
        const int step = countStep(highest, 8);
        // For highest 37 and step 5 the range is 0 to 40. For highest 40 an extra step makes it 0
        // to 45, so the tallest bar ends below the top. For highest 0 it is 0 to 1.
        countAxis->setRange(0, step * ((highest + step - 1) / step + (highest % step == 0 ? 1 : 0)));
        countAxis->setTickType(QValueAxis::TicksDynamic);
        // Anchor 0 with the step as interval puts the ticks at 0, step, 2·step and so on.
        countAxis->setTickAnchor(0);
        countAxis->setTickInterval(step);
        countAxis->setLabelFormat("%d");
        countAxis->setTitleText("Realisations");
        histogram->axes(Qt::Horizontal).front()->setTitleText(name);

        auto* curve = new QLineSeries;
        curve->setObjectName("exceedanceSeries");
        const double n = static_cast<double>(values.size() + beyond);
        for (std::size_t i = 0; i < values.size(); ++i)
            curve->append(values[i], (n - static_cast<double>(i)) / n);
        exceedance->addSeries(curve);
        exceedance->createDefaultAxes();
        // The probability axis is fixed at 0 to 1 rather than fitted to the data.
        exceedance->axes(Qt::Vertical).front()->setRange(0, 1);
        exceedance->axes(Qt::Vertical).front()->setTitleText("Probability of reaching or exceeding");
        exceedance->axes(Qt::Horizontal).front()->setTitleText(name);
    }
    // Charts with no data still replace the old ones, so curves from an earlier result do not
    // linger.
    replaceChart(histogram_, histogram);
    replaceChart(exceedance_, exceedance);
}

}  // namespace kestrava::ui
