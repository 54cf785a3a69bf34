/*
 * Edits up to kMaxSourceZones source zones as a table with a fixed number of rows of width and
 * concentration texts. setZones fills the cells and puts the units into the column captions.
 * zones() reads the rows that are not blank back as texts. accept() checks them with
 * sourceZonesProblem and, on a problem, shows its text in red and keeps the dialog open, so OK
 * only closes it once the zones pass. Clear empties the cells but keeps the captions.
 */
#include "ui/windows/SourceZonesDialog.h"

#include "core/NumberFormat.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrava::ui {

SourceZonesDialog::SourceZonesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmzones");
    setWindowTitle("Source Zones");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "Up to five zones about the centre line, inner to outer: each zone's full width and the "
        "concentration inside it. The outer width is the source width, the inner concentration the "
        "source concentration. Leave the table empty for one source from the main window.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The table always has kMaxSourceZones rows; none are added or removed, only their cells
    // change.
    table_ = new QTableWidget(kMaxSourceZones, 2, this);
    table_->setObjectName("tblzones");
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int row = 0; row < kMaxSourceZones; ++row)
        table_->setVerticalHeaderItem(row, new QTableWidgetItem(QString("Zone %1").arg(row + 1)));
    layout->addWidget(table_);
    problem_ = new QLabel(this);
    problem_->setObjectName("lblzonesproblem");
    problem_->setWordWrap(true);
    problem_->setStyleSheet("color: #c00000;");
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* clear = buttons->addButton("C&lear", QDialogButtonBox::ResetRole);
    clear->setObjectName("cmdclearzones");
    // clearContents keeps the header labels, so the unit captions and the "Zone n" row labels
    // stay.
    connect(clear, &QPushButton::clicked, this, [this] { table_->clearContents(); });
    layout->addWidget(buttons);
    // OK goes to the checking accept() override; Cancel goes straight to QDialog::reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &SourceZonesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(420, 330);
}

void SourceZonesDialog::setZones(const SourceZoneTexts& zones, const QString& widthUnit, const QString& concentrationUnit)
{
    table_->setHorizontalHeaderLabels({"Width (" + widthUnit + ")", "Concentration (" + concentrationUnit + ")"});
    // Earlier entries are removed first. Zones beyond kMaxSourceZones are not shown, and any
    // earlier problem text is cleared.
    table_->clearContents();
    for (int row = 0; row < kMaxSourceZones && row < static_cast<int>(zones.size()); ++row) {
        table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(zones[row].width)));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(zones[row].concentration)));
    }
    problem_->clear();
}

SourceZoneTexts SourceZonesDialog::zones() const
{
    // The filled rows in order; a row with both cells blank is no zone.
    SourceZoneTexts zones;
    auto text = [&](int row, int column) {
        const QTableWidgetItem* item = table_->item(row, column);
        // A cell the user never touched has no item and reads as empty.
        return item ? item->text().trimmed().toStdString() : std::string();
    };
    for (int row = 0; row < table_->rowCount(); ++row) {
        SourceZoneText zone{text(row, 0), text(row, 1)};
        // Blank rows between filled ones are skipped, so filled rows 1 and 3 give two zones in
        // that order. A row with only one cell filled is kept, and sourceZonesProblem judges it.
        if (!zone.width.empty() || !zone.concentration.empty())
            zones.push_back(std::move(zone));
    }
    return zones;
}

void SourceZonesDialog::accept()
{
    // The check sees the same list zones() returns, read with the desktop's decimal mark; any
    // problem text keeps the dialog open.
    if (const auto problem = sourceZonesProblem(zones(), decimalMark())) {
        problem_->setText(QString::fromStdString(*problem));
        return;
    }
    QDialog::accept();
}

}  // namespace kestrava::ui
