// Source Zones...: the COC source's zones (up to five, inner to outer: full width and
// concentration) in a small table, in the window's units. OK takes the filled rows when they
// follow the zones' rules (core/SourceZones.h), otherwise it names the fault and stays open; an
// empty table is no zones, the source of the boxes. The window only collects the texts.
#pragma once

#include "core/SourceZones.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace kestrava::ui {

class SourceZonesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SourceZonesDialog(QWidget* parent = nullptr);

    // The zones as typed (texts in the window's units and decimal mark) and the column captions'
    // units ("ft", "mg/L").
    void setZones(const SourceZoneTexts& zones, const QString& widthUnit, const QString& concentrationUnit);
    SourceZoneTexts zones() const;

    void accept() override;

private:
    QTableWidget* table_;
    QLabel* problem_;
};

}  // namespace kestrava::ui
