// File > Site Details...: the site's name, who prepared the work and notes on the site, which
// the project keeps and the report prints. The window only collects the texts.
#pragma once

#include "run/ProjectFile.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace kestrava::ui {

class SiteDetailsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SiteDetailsDialog(QWidget* parent = nullptr);

    void setDetails(const SiteDetails& details);
    SiteDetails details() const;

private:
    QLineEdit* name_;
    QLineEdit* preparedBy_;
    QPlainTextEdit* notes_;
};

}  // namespace kestrava::ui
