/*
 * Helpers that give every output window the same labels: named 9.75-point text, and rows with the
 * value beside its caption.
 */
#include "ui/windows/OutputLabels.h"

#include "ui/desktop/WindowStyle.h"

#include <QGridLayout>
#include <QLabel>

namespace kestrava::ui {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QColor& colour)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    setPointSize(label, 9.75);
    // The default QColor() is invalid, so a label made without a colour keeps the style's colour.
    if (colour.isValid())
        setTextColour(label, colour);
    return label;
}

void addValueRow(QGridLayout* grid, int row, QLabel* caption, QLabel* value)
{
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    // Column 2 takes all the spare width, so the caption and value columns stay as wide as their
    // text.
    grid->setColumnStretch(2, 1);
}

}  // namespace kestrava::ui
