/*
 * Edits the site name, preparer and notes in a form dialog whose OK and Cancel buttons accept or
 * reject it. setDetails fills the three fields; details() reads them back, so the caller reads the
 * result after the dialog is accepted.
 */
#include "ui/windows/SiteDetailsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrava::ui {

SiteDetailsDialog::SiteDetailsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmsite");
    setWindowTitle("Site Details");
    auto* form = new QFormLayout(this);
    name_ = new QLineEdit(this);
    name_->setObjectName("txtSiteName");
    preparedBy_ = new QLineEdit(this);
    preparedBy_->setObjectName("txtPreparedBy");
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("txtSiteNotes");
    form->addRow("Site or project &name:", name_);
    form->addRow("&Prepared by:", preparedBy_);
    form->addRow("Site &notes:", notes_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(520, 320);
}

void SiteDetailsDialog::setDetails(const SiteDetails& details)
{
    name_->setText(QString::fromStdString(details.name));
    preparedBy_->setText(QString::fromStdString(details.preparedBy));
    notes_->setPlainText(QString::fromStdString(details.notes));
}

SiteDetails SiteDetailsDialog::details() const
{
    // Each text is trimmed at both ends, so whitespace-only entries come back empty while line
    // breaks inside the notes stay. The braced list follows SiteDetails' field order: name,
    // preparedBy, notes.
    return {name_->text().trimmed().toStdString(), preparedBy_->text().trimmed().toStdString(),
            notes_->toPlainText().trimmed().toStdString()};
}

}  // namespace kestrava::ui
