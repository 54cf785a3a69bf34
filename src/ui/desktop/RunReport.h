// The one-click report of a run: a PDF that keeps every line and letter as vectors and text
// (the figures are painted into it, not photographed), with the site's name, who prepared it and
// the site's notes, the inputs and their units, the run each part belongs to, the solution its
// numbers come from, the results, the plume figure and the profile chart with their captions,
// the assumptions and limitations of the model, the program's version, the date it was written
// and page numbers; on the page size of the locale (Letter where the US customary measures are
// used, A4 elsewhere).
#pragma once

#include <QLocale>
#include <QPageSize>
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

    struct Table {  // a results table as a window lists it (the batch results, the plume over time)
        QString heading;
        QStringList columns;
        std::vector<QStringList> rows;
        QStringList lead;  // paragraphs before the table: what it shows and what follows from it
    };

    struct Figure {
        QString heading;
        QWidget* widget = nullptr;  // painted as the window draws it
        QString runTag;             // the run the figure belongs to, as its window says
        QString caption;            // "Figure 1. ...": what it shows and from which solution
    };

    struct Section {  // a heading and its paragraphs
        QString heading;
        QStringList paragraphs;
    };

    QString site;        // the site's or project's name; empty: none given
    QString preparedBy;
    QString notes;
    QString solution;    // the solution the results come from, as the report names it
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QString version;
    QString written;  // date and time the report was written
    QString run;      // the run the results belong to (the numeric window's run tag)
    QString units;
    Rows options;
    Rows inputs;
    Rows results;
    std::vector<Table> tables;
    std::vector<Figure> figures;
    std::vector<Section> closing;  // after the figures: the assumptions and limitations
};

// Letter where the locale measures in US customary units, A4 elsewhere.
QPageSize::PageSizeId reportPageSize(const QLocale& locale = QLocale());

// Writes the report to `file` whole or not at all (an earlier file of that name is left as it
// was when the writing fails). The reason when it cannot.
std::optional<QString> writeRunReport(const RunReport& report, const QString& file);

}  // namespace kestrava::ui
