// Labels of the output windows: 9.75-point text, value labels sized to their text.
#pragma once

#include <QColor>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace kestrava::ui {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QColor& colour = QColor());
void addValueRow(QGridLayout* grid, int row, QLabel* caption, QLabel* value);

}  // namespace kestrava::ui
