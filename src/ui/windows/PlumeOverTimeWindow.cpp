/*
 * Collects the Plume over Time inputs and shows one computed series. Run only emits runRequested;
 * the inputs are read when times() and receptor() are called, and those parse the text boxes then,
 * throwing std::invalid_argument on text that is no number. showResults keeps the results and
 * workbook path in shown_ and workbook_, so setUnits can redraw the same series in the new units
 * without a new run. setRunning only turns the Run button off and on.
 */
#include "ui/windows/PlumeOverTimeWindow.h"

#include "ui/figures/ChartViews.h"
#include "ui/figures/TimelineFigures.h"

#include "core/NumberFormat.h"
#include "core/TextToNumber.h"

#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrava::ui {

PlumeOverTimeWindow::PlumeOverTimeWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmtimeline");
    setWindowTitle("Plume over Time");

    times_ = new QLineEdit;
    times_->setObjectName("txttimes");
    times_->setPlaceholderText("a month to the domain's travel time");
    times_->setToolTip("Times in years, separated by commas, e.g. 1, 2, 5, 10");
    receptor_ = new QLineEdit;
    receptor_->setObjectName("txtreceptor");
    receptor_->setPlaceholderText("the observation point's distance");
    receptor_->setToolTip("Distance of the receptor (a well field or a stream) from the source, in the window's "
                          "length unit");
    run_ = new QPushButton("&Run");
    run_->setObjectName("cmdtimeline");
    // The signal carries no data: its handler has to read times() and receptor() itself.
    connect(run_, &QPushButton::clicked, this, &PlumeOverTimeWindow::runRequested);

    auto* form = new QFormLayout;
    form->addRow("Times (yr):", times_);
    form->addRow("Receptor distance:", receptor_);

    verdict_ = new QLabel;
    verdict_->setObjectName("lblverdict");
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    files_ = new QLabel;
    files_->setObjectName("lbltimelinefiles");

    steps_ = new QTableWidget(0, 0);
    steps_->setObjectName("tblsteps");
    steps_->horizontalHeader()->setStretchLastSection(true);
    steps_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    steps_->verticalHeader()->setVisible(false);

    // Both charts start empty; showResults swaps in new charts each time.
    extent_ = namedChartView("chtextent", 240);
    discharge_ = namedChartView("chtdischarge", 240);

    auto* charts = new QHBoxLayout;
    charts->addWidget(extent_, 1);
    charts->addWidget(discharge_, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(run_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(verdict_);
    // Of the spare height the charts take two thirds and the steps table one third; the other rows
    // keep their natural heights.
    layout->addLayout(charts, 2);
    layout->addWidget(steps_, 1);
    layout->addWidget(files_);
    resize(980, 720);
}

std::vector<double> PlumeOverTimeWindow::times() const
{
    std::vector<double> times;
    // Any run of commas, semicolons or whitespace separates times and empty pieces are dropped, so
    // "1, 2;;5  10" gives 1, 2, 5 and 10, and a blank box gives an empty vector.
    const QStringList parts = times_->text().split(QRegularExpression("[,;\\s]+"), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Each piece is read with the desktop's decimal mark; the first piece that is no number
        // stops the parse, and the exception quotes that piece.
        const auto t = parseNumber(part.toStdString(), decimalMark());
        if (!t)
            throw std::invalid_argument("Times: '" + part.toStdString() + "' is no number of years");
        times.push_back(*t);
    }
    return times;
}

std::optional<double> PlumeOverTimeWindow::receptor() const
{
    const std::string typed = receptor_->text().trimmed().toStdString();
    // Blank text after trimming means no receptor given, which is not the same as text that fails
    // to parse and throws.
    if (typed.empty())
        return std::nullopt;
    const auto x = parseNumber(typed, decimalMark());
    if (!x)
        throw std::invalid_argument("Receptor distance: '" + typed + "' is no number");
    return *x;
}

void PlumeOverTimeWindow::setRunning(bool running) { run_->setEnabled(!running); }

void PlumeOverTimeWindow::setUnits(UnitChoice units)
{
    units_ = units;
    receptor_->setToolTip(QString("Distance of the receptor (a well field or a stream) from the source, in %1")
                              .arg(units.system == UnitSystem::SI ? "metres" : "feet"));
    // Only showResults sets shown_, so before the first result a unit change just updates the
    // tooltip. The copy is passed because showResults assigns shown_ from its argument, and a
    // reference into shown_ would make that a self-assignment.
    if (shown_)
        showResults(TimelineResults(*shown_), workbook_);
}

void PlumeOverTimeWindow::showResults(const TimelineResults& r, const QString& workbook)
{
    shown_ = r;
    workbook_ = workbook;
    // The findings are HTML-escaped before the bold tags and line breaks are added, so a "<" in a
    // finding shows as text while the inserted markup is still read as rich text.
    QStringList findings = timelineFindings(r, units_);
    for (QString& f : findings)
        f = f.toHtmlEscaped();
    // Every occurrence of the upper-cased trend name in the first finding is made bold; the other
    // findings are left as they are.
    if (!findings.isEmpty())  // the verdict's word stands out
        findings.front().replace(QString(toString(r.verdict.trend)).toUpper(),
                                 "<b>" + QString(toString(r.verdict.trend)).toUpper() + "</b>");
    verdict_->setText(findings.join("<br>"));
    // An empty workbook path clears the line.
    files_->setText(workbook.isEmpty() ? QString() : "Written: " + workbook);

    const QStringList columns = timelineColumns(r, units_);
    const std::vector<QStringList> rows = timelineRows(r, units_);
    // clear() removes both items and header labels; the row and column counts are then set from
    // this result, so a shorter series leaves no stale rows.
    steps_->clear();
    steps_->setColumnCount(static_cast<int>(columns.size()));
    steps_->setHorizontalHeaderLabels(columns);
    steps_->setRowCount(static_cast<int>(rows.size()));
    // Each row fills only as many cells as it has texts, so a short row leaves its trailing cells
    // empty.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            steps_->setItem(row, column, new QTableWidgetItem(rows[row][column]));

    // Both charts are rebuilt from r on every call, including a call made for a unit change.
    replaceChart(extent_, timelineExtentChart(r, units_));
    replaceChart(discharge_, timelineDischargeChart(r, units_));
}

}  // namespace kestrava::ui
