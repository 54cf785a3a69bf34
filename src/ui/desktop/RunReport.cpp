/*
 * Lays a RunReport out as a PDF. writeRunReport opens a QSaveFile, points a QPdfWriter and a
 * QPainter at it, and writes the report in a fixed order: title block, site notes, run and
 * options, inputs, results, tables, figures (each on a new page) and closing sections. PageFlow
 * keeps the only layout state, the vertical position y_. Each block goes through reserve, which
 * starts a new page when the block does not fit, and finishPage numbers each page before the next
 * one begins. The file is committed only when the painter ended cleanly; otherwise the save is
 * cancelled and a message is returned.
 */
#include "ui/desktop/RunReport.h"

#include "ui/figures/FigureExport.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kestrava::ui {

namespace {

// The page is laid out in units of 1/96 inch, the screen's: the figures keep the proportions of
// their text and lines as the windows draw them, and the PDF holds them as vectors whatever the
// unit.
constexpr int kResolution = 96;
// The point size of paragraphs, rows, tables and captions. Headings switch to 12 points and back
// to this.
constexpr double kBodyPoints = 9.5;

// Writes lines and blocks down the pages, starting a new page when the next one does not fit.
class PageFlow {
public:
    // The paint rectangle is measured in the writer's pixels at the resolution writeRunReport set,
    // so every coordinate below is in 1/96 inch.
    PageFlow(QPdfWriter& pdf, QPainter& painter, QString footer) : pdf_(pdf), painter_(painter), footer_(std::move(footer))
    {
        const QRect paint = pdf.pageLayout().paintRectPixels(pdf.resolution());
        // The foot of each page holds its number.
        area_ = QRectF(0, 0, paint.width(), paint.height() - kFooterHeight);
        y_ = area_.top();
    }

    // Numbers the page being finished: call before each new page and after the last.
    void finishPage()
    {
        painter_.save();
        QFont font = painter_.font();
        font.setPointSizeF(8);
        font.setBold(false);
        painter_.setFont(font);
        // The footer text sits 8 units below the body, in the rest of the footer band. The footer
        // text is left-aligned and the page number right-aligned in the same rectangle.
        const QRectF foot(left(), area_.bottom() + 8, area_.width(), kFooterHeight - 8);
        painter_.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, footer_);
        painter_.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QString("Page %1").arg(page_));
        painter_.restore();
    }

    double width() const { return area_.width(); }
    double left() const { return area_.left(); }
    double remaining() const { return area_.bottom() - y_; }

    void newPage()
    {
        finishPage();
        pdf_.newPage();
        ++page_;
        y_ = area_.top();
    }

    // Space for `height` on this page, or a new page.
    double reserve(double height)
    {
        // A block taller than the space left starts a new page, unless the page is still empty. A
        // block taller than a whole page is drawn from the top and runs past the foot, instead of
        // breaking pages without end.
        if (height > remaining() && y_ > area_.top())
            newPage();
        const double at = y_;
        y_ += height;
        return at;
    }

    // Clamped at the foot, so a gap never carries over onto the next page.
    void skip(double height) { y_ = std::min(y_ + height, area_.bottom()); }

    void setFont(double points, bool bold)
    {
        QFont font = painter_.font();
        font.setPointSizeF(points);
        font.setBold(bold);
        // No ligatures: a word copied or searched in the PDF is the word as written.
        font.setStyleStrategy(QFont::PreferNoShaping);
        painter_.setFont(font);
    }

    // A paragraph wrapped to the page width (or to `width` from `x`).
    void paragraph(const QString& text, double x = 0, double width = 0)
    {
        const double w = width > 0 ? width : area_.width() - x;
        // The wrapped height is measured in a box 10000 units tall before reserving, and the text
        // is drawn in the same width, so the measured and drawn wrapping agree.
        const QRectF bounds = painter_.boundingRect(QRectF(left() + x, 0, w, 10000), Qt::TextWordWrap, text);
        const double at = reserve(bounds.height());
        painter_.drawText(QRectF(left() + x, at, w, bounds.height()), Qt::TextWordWrap, text);
    }

    void heading(const QString& text)
    {
        skip(10);
        setFont(12, true);
        // 80 units is about 0.83 inch, room for the heading and a few lines under it.
        if (remaining() < 80)  // a heading is not left alone at the foot of a page
            newPage();
        paragraph(text);
        skip(4);
        setFont(kBodyPoints, false);
    }

    // Caption and value side by side; either wraps within its column.
    void row(const QString& caption, const QString& value)
    {
        // The caption gets 55 % of the width less a 12-unit gutter, and the value the rest. On a
        // 700-unit page the caption is 373 wide and the value starts at 385 with 315.
        const double split = area_.width() * 0.55;
        const QRectF c = painter_.boundingRect(QRectF(left(), 0, split - 12, 10000), Qt::TextWordWrap, caption);
        const QRectF v = painter_.boundingRect(QRectF(left() + split, 0, area_.width() - split, 10000),
                                               Qt::TextWordWrap, value);
        const double height = std::max(c.height(), v.height()) + 2;
        const double at = reserve(height);
        painter_.drawText(QRectF(left(), at, split - 12, height), Qt::TextWordWrap, caption);
        painter_.drawText(QRectF(left() + split, at, area_.width() - split, height), Qt::TextWordWrap, value);
    }

    // Columns of equal width, the first row bold.
    void table(const QStringList& columns, const std::vector<QStringList>& rows)
    {
        if (columns.isEmpty())
            return;
        // Columns share the width evenly. value(i) prints a missing cell as empty, and cells
        // beyond the header's count are ignored. Each line reserves its own height, so a table can
        // break between rows, and the header is not repeated.
        const double columnWidth = area_.width() / columns.size();
        auto line = [&](const QStringList& cells) {
            double height = 0;
            for (int i = 0; i < columns.size(); ++i)
                height = std::max(height, painter_.boundingRect(QRectF(0, 0, columnWidth - 6, 10000), Qt::TextWordWrap,
                                                                cells.value(i)).height());
            const double at = reserve(height + 2);
            for (int i = 0; i < columns.size(); ++i)
                painter_.drawText(QRectF(left() + i * columnWidth, at, columnWidth - 6, height), Qt::TextWordWrap,
                                  cells.value(i));
        };
        setFont(kBodyPoints, true);
        line(columns);
        setFont(kBodyPoints, false);
        for (const QStringList& cells : rows)
            line(cells);
    }

    // The figure scaled to the page width (and at most the page height), painted as its window
    // paints it.
    void figure(QWidget& widget)
    {
        const QSize size = figureSize(widget);
        if (size != widget.size())
            widget.resize(size);
        // The scale fits the width and the page height less 40 units, and may exceed 1. Example: a
        // 720×480 figure on a 700×900 area gives min(0.972, 1.79) = 0.972, centred across the
        // width.
        const double scale = std::min(area_.width() / size.width(), (area_.height() - 40) / size.height());
        const double at = reserve(size.height() * scale);
        painter_.save();
        painter_.translate(left() + (area_.width() - size.width() * scale) / 2, at);
        painter_.scale(scale, scale);
        paintFigure(widget, painter_);
        painter_.restore();
    }

private:
    static constexpr double kFooterHeight = 28;
    QPdfWriter& pdf_;
    QPainter& painter_;
    QString footer_;
    QRectF area_;
    double y_ = 0;
    int page_ = 1;
};

void writeRows(PageFlow& flow, const RunReport::Rows& rows)
{
    for (const auto& [caption, value] : rows)
        flow.row(caption, value);
}

}  // namespace

QPageSize::PageSizeId reportPageSize(const QLocale& locale)
{
    // Letter for the US measurement system; A4 for every other, the UK imperial system included.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
}

std::optional<QString> writeRunReport(const RunReport& report, const QString& file)
{
    // The suffix check ignores case: "site.PDF" is accepted and "site.pdf.bak" refused.
    if (QFileInfo(file).suffix().toLower() != "pdf")
        return QString("%1: the name of a report must end in .pdf").arg(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // report leaves any existing file untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return QString("%1: cannot be written (%2)").arg(file, out.errorString());

    bool drawn = false;
    {
        // The writer and the painter live in this block so that both are gone before the file is
        // committed or cancelled.
        QPdfWriter pdf(&out);
        pdf.setResolution(kResolution);
        pdf.setPageSize(QPageSize(report.pageSize));
        pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        const QString title = report.site.isEmpty() ? QString("Kestrava report") : "Kestrava report: " + report.site;
        pdf.setTitle(title);
        pdf.setCreator("Kestrava " + report.version);
        QPainter painter;
        if (painter.begin(&pdf)) {
            // Every page's footer repeats the title and the time the report was written.
            PageFlow flow(pdf, painter, title + ", " + report.written);
            flow.setFont(16, true);
            flow.paragraph(title);
            flow.setFont(kBodyPoints, false);
            flow.paragraph("Kestrava version " + report.version + ", report written " + report.written);
            if (!report.preparedBy.isEmpty())
                flow.paragraph("Prepared by: " + report.preparedBy);
            flow.paragraph("Units: " + report.units);
            if (!report.solution.isEmpty())
                flow.paragraph("Solution: " + report.solution);
            if (!report.notes.isEmpty()) {
                flow.heading("Site notes");
                // Each line of the notes becomes its own paragraph, so the user's line breaks
                // survive the wrapping.
                for (const QString& line : report.notes.split('\n'))
                    flow.paragraph(line);
            }

            flow.heading("Run");
            flow.paragraph(report.run);
            if (!report.options.empty()) {
                flow.skip(4);
                writeRows(flow, report.options);
            }
            flow.heading("Inputs");
            writeRows(flow, report.inputs);
            flow.heading(report.solution.isEmpty() ? QString("Results") : "Results (solution: " + report.solution + ")");
            writeRows(flow, report.results);
            for (const RunReport::Table& table : report.tables) {
                flow.heading(table.heading);
                for (const QString& paragraph : table.lead) {
                    flow.paragraph(paragraph);
                    flow.skip(4);
                }
                flow.table(table.columns, table.rows);
            }
            for (const RunReport::Figure& figure : report.figures) {
                // A figure without a widget is skipped. The others each start a new page, which
                // numbers the page being left.
                if (!figure.widget)
                    continue;
                flow.newPage();
                flow.heading(figure.heading);
                if (!figure.runTag.isEmpty())
                    flow.paragraph(figure.runTag);
                flow.skip(8);
                flow.figure(*figure.widget);
                if (!figure.caption.isEmpty()) {
                    flow.skip(6);
                    flow.setFont(kBodyPoints, false);
                    flow.paragraph(figure.caption);
                }
            }
            for (const RunReport::Section& section : report.closing) {
                flow.heading(section.heading);
                for (const QString& paragraph : section.paragraphs) {
                    flow.paragraph(paragraph);
                    flow.skip(4);
                }
            }
            // Numbers the last page. drawn stays false if the painter could not begin, and becomes
            // the result of ending the painter otherwise.
            flow.finishPage();
            drawn = painter.end();
        }
    }
    if (!drawn) {
        // Discards the temporary file, so nothing is written to the target.
        out.cancelWriting();
        return QString("%1: the report could not be drawn into the file").arg(file);
    }
    if (!out.commit())
        return QString("%1: cannot be written (%2)").arg(file, out.errorString());
    return std::nullopt;
}

}  // namespace kestrava::ui
