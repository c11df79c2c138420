/*
 * Shows the figures of one run as two charts with a table between them, and saves them as PNG or
 * PDF. The constructor builds the three views once, and the save methods work from these widgets
 * rather than from the figures again, so the files repeat what the views hold. save_as asks for
 * the path and reports a failure; save_png and save_pdf only return false. show_figures is the way
 * in, and opens a window only when it has figures for it.
 */
#include "gui/figures_window.h"

#include "charts/figure_charts.h"
#include "charts/figure_views.h"
#include "common/labels.h"
#include "gui/apply_labels.h"
#include "gui/child_windows.h"
#include "gui/form_position_widgets.h"
#include "platform/front_end.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace velukons {
namespace {

// The file the user named, with the ending of its kind where it has none.
QString with_ending(QString path, const QString& ending) {
    // The case of the ending does not matter: "a.PNG" stays as it is, "a" becomes "a.png", and
    // "a.pdf" saved as a picture becomes "a.pdf.png".
    if (!path.endsWith(ending, Qt::CaseInsensitive)) {
        path += ending;
    }
    return path;
}

} // namespace

// The figures are copied, since show_figures passes a local that is gone while the window still
// stands.
FiguresWindow::FiguresWindow(const RunFigures& figures, QWidget* parent)
    : QWidget(parent), figures_(figures), periods_(periods_view(figures)),
      changes_(changes_view(figures)), table_(figures_table(figures)) {
    setObjectName(QStringLiteral("frmAuswertung"));
    setWindowTitle(get_label(label::figures) + QStringLiteral(" - ") + figures_subtitle(figures));
    auto* png = new QPushButton(get_label(label::save_as_png));
    png->setObjectName(QStringLiteral("cmdpng"));
    auto* pdf = new QPushButton(get_label(label::save_as_pdf));
    pdf->setObjectName(QStringLiteral("cmdpdf"));
    connect(png, &QPushButton::clicked, this, [this] { save_as(false); });
    connect(pdf, &QPushButton::clicked, this, [this] { save_as(true); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(png);
    buttons->addWidget(pdf);
    // Each part takes what the user gives it: the window and the parts between them resize.
    auto* parts = new QSplitter(Qt::Vertical);
    // The splitter becomes the parent of the views, so they are freed together with the window.
    parts->addWidget(periods_);
    parts->addWidget(table_);
    parts->addWidget(changes_);
    parts->setStretchFactor(0, 3);
    parts->setStretchFactor(1, 2);
    parts->setStretchFactor(2, 2);
    if (changes_->chart()->series().isEmpty()) {
        changes_->setMaximumHeight(150); // it only says why it has no bars
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parts, 1);
    layout->addLayout(buttons);
    resize(1000, 820);
    // Comes last because it walks the form's children: the views and buttons belong to the window
    // only once the layouts above are in place.
    set_help_context(this, 700);
}

bool FiguresWindow::save_png(const QString& path) {
    return save_charts_png(periods_, changes_, path);
}

bool FiguresWindow::save_pdf(const QString& path) {
    QPdfWriter writer(path);
    // Page, margins and resolution are settled before the painter begins, because the drawing area
    // read from it below depends on them: here roughly 1610 by 1100 dots.
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    writer.setResolution(150);
    writer.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    const QRect page = painter.viewport();
    int y = page.top();
    // The heading: what the figures are, of which set, Mandant and run.
    QFont font = painter.font();
    font.setPointSizeF(14);
    font.setBold(true);
    painter.setFont(font);
    const int title_height = painter.fontMetrics().lineSpacing();
    painter.drawText(QRect(page.left(), y, page.width(), title_height), Qt::AlignLeft,
                     get_label(label::figures));
    y += title_height;
    font.setPointSizeF(9);
    font.setBold(false);
    painter.setFont(font);
    const int line = painter.fontMetrics().lineSpacing();
    painter.drawText(QRect(page.left(), y, page.width(), line), Qt::AlignLeft,
                     changes_subtitle(figures_));
    y += line * 2;
    // Three fifths of the height left under the heading, so 1000 dots give a chart of 600 and
    // leave the rest for the table.
    const int chart_height = (page.bottom() - y) * 3 / 5;
    // render keeps the proportions the view has on the screen, so the chart may not fill the whole
    // rectangle.
    periods_->render(&painter, QRectF(page.left(), y, page.width(), chart_height));
    y += chart_height + line;
    // The figures under the chart, a row a line, continued on the next pages.
    const int columns = table_->columnCount();
    const int first_width = page.width() / 4;
    // The first column takes a quarter of the page and the others share the rest: 1600 dots and
    // five columns give 400 and four times 300. A table of one column would otherwise divide by
    // zero.
    const int width = columns > 1 ? (page.width() - first_width) / (columns - 1) : 0;
    // Captures y by reference, so each row moves the next one down. A row that would not fit whole
    // starts a new page, where the rows go on without the header being drawn again.
    const auto draw_row = [&](const QStringList& cells, bool bold) {
        if (y + line > page.bottom()) {
            writer.newPage();
            y = page.top();
        }
        QFont row_font = font;
        row_font.setBold(bold);
        painter.setFont(row_font);
        for (int column = 0; column < cells.size(); ++column) {
            const QRect cell = column == 0 ? QRect(page.left(), y, first_width, line)
                                           : QRect(page.left() + first_width + (column - 1) * width,
                                                   y, width, line);
            // Texts too wide for their column are cut with an ellipsis, 4 dots short of the cell,
            // so that neighbouring columns do not touch.
            painter.drawText(
                cell, (column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(cells[column], Qt::ElideRight, cell.width() - 4));
        }
        y += line;
    };
    QStringList header;
    for (int column = 0; column < columns; ++column) {
        // Every column must have a header item; a cell without an item in the rows below is simply
        // drawn empty.
        header << table_->horizontalHeaderItem(column)->text();
    }
    draw_row(header, true);
    for (int row = 0; row < table_->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column) {
            const QTableWidgetItem* item = table_->item(row, column);
            cells << (item ? item->text() : QString());
        }
        draw_row(cells, row == table_->rowCount() - 1);
    }
    writer.newPage();
    changes_->render(&painter, QRectF(page));
    // The document is finished only here, so the result of end() decides whether the file counts
    // as saved.
    return painter.end();
}

void FiguresWindow::save_as(bool pdf) {
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), QString(),
                                                        pdf ? QStringLiteral("PDF (*.pdf)")
                                                            : QStringLiteral("PNG (*.png)"));
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = with_ending(chosen, pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"));
    if (!(pdf ? save_pdf(path) : save_png(path))) {
        show_message(get_label(label::image_not_writable) + u'\n' + path, Buttons::ok_only,
                     Icon::exclamation);
    }
}

void show_figures(const QString& log_path) {
    RunFigures figures;
    // An empty path counts as no run and is not looked up.
    if (log_path.isEmpty() || !latest_figures(log_path, figures)) {
        show_message(get_label(label::no_run_recorded) + u'\n' + log_path, Buttons::ok_only,
                     Icon::information);
        return;
    }
    auto* window = new FiguresWindow(figures);
    // Nothing keeps the pointer, so the window has to delete itself when it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    show_child_window(window);
    // Called after the window is shown, because only then does it have the work area's frame,
    // which is what gets moved and sized. The defaults are twips: at 96 dpi, 15000 by 12300 are
    // 1000 by 820 pixels, the size set in the constructor.
    load_frmpos(window, 0, 0, 15000, 12300);
}

} // namespace velukons
