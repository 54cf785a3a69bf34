// The one-click report of a run: a PDF that keeps every line and letter as vectors and text
// (the figures are painted into it, not photographed), with the inputs and their units, the run
// each part belongs to, the results, the plume figure and the profile chart, the program's
// version and the date it was written.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace kestrava::ui {

inline constexpr const char* kReportFilter = "PDF document (*.pdf)";

struct RunReport {
    using Rows = std::vector<std::pair<QString, QString>>;  // caption, value with its unit

    struct Table {  // a results table as a window lists it (the batch results)
        QString heading;
        QStringList columns;
        std::vector<QStringList> rows;
    };

    struct Figure {
        QString heading;
        QWidget* widget = nullptr;  // painted as the window draws it
        QString runTag;             // the run the figure belongs to, as its window says
    };

    QString version;
    QString written;  // date and time the report was written
    QString run;      // the run the results belong to (the numeric window's run tag)
    QString units;
    Rows options;
    Rows inputs;
    Rows results;
    std::vector<Table> tables;
    std::vector<Figure> figures;
};

// Writes the report to `file` whole or not at all (an earlier file of that name is left as it
// was when the writing fails). The reason when it cannot.
std::optional<QString> writeRunReport(const RunReport& report, const QString& file);

}  // namespace kestrava::ui
