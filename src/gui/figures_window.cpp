#include "gui/figures_window.h"

#include "common/labels.h"
#include "gui/child_windows.h"
#include "platform/front_end.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace velukons {
namespace {

QChartView* chart_view(QChart* chart, const char* name) {
    auto* view = new QChartView(chart);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 260);
    return view;
}

// A chart of series titled title, its bars named by categories, its amounts at the left.
QChart* bar_chart(QAbstractBarSeries* series, const QString& title, const QStringList& categories) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    auto* amounts = new QValueAxis;
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    // Bars of nothing but zeros give the axis no extent to divide by: it spans one unit.
    const QList<QBarSet*> sets = series->barSets();
    const bool all_zero = std::all_of(sets.begin(), sets.end(), [](const QBarSet* set) {
        for (int i = 0; i < set->count(); ++i) {
            if (set->at(i) != 0) {
                return false;
            }
        }
        return true;
    });
    if (all_zero) {
        amounts->setRange(0, 1);
        amounts->setTickCount(2);
        amounts->setLabelsVisible(false);
    }
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    if (!all_zero) {
        amounts->applyNiceNumbers();
    }
    return chart;
}

QChart* periods_chart(const RunFigures& figures) {
    auto* series = new QStackedBarSeries;
    for (const SourceFigures& source : figures.sources) {
        auto* set = new QBarSet(source.mandant_text);
        for (const double amount : source.per_period) {
            *set << amount;
        }
        series->append(set);
    }
    // A run that booked nothing draws no bars: the title says so, lest it read as zeros.
    const QString title = figures.booked ? get_label(34, 2) : get_label(37, 13);
    QChart* chart =
        bar_chart(series, title + QStringLiteral(" (") + figures.run_text + u')', figures.periods);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* changes_chart(const RunFigures& figures) {
    auto* set = new QBarSet(get_label(34, 3));
    QStringList sources;
    for (const auto& [mandant_text, moved] : figures.changes) {
        sources << mandant_text;
        *set << moved;
    }
    auto* series = new QBarSeries;
    series->append(set);
    QChart* chart = bar_chart(series, get_label(34, 3), sources);
    chart->legend()->hide();
    return chart;
}

} // namespace

FiguresWindow::FiguresWindow(const RunFigures& figures, QWidget* parent)
    : QWidget(parent), periods_(chart_view(periods_chart(figures), "chtperioden")),
      changes_(chart_view(changes_chart(figures), "chtaenderungen")) {
    setObjectName(QStringLiteral("frmAuswertung"));
    setWindowTitle(get_label(34, 1));
    auto* png = new QPushButton(get_label(34, 4));
    png->setObjectName(QStringLiteral("cmdpng"));
    auto* pdf = new QPushButton(get_label(34, 5));
    pdf->setObjectName(QStringLiteral("cmdpdf"));
    connect(png, &QPushButton::clicked, this, [this] { save_as(false); });
    connect(pdf, &QPushButton::clicked, this, [this] { save_as(true); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(png);
    buttons->addWidget(pdf);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(periods_, 3);
    layout->addWidget(changes_, 2);
    layout->addLayout(buttons);
    resize(900, 700);
}

bool FiguresWindow::save_png(const QString& path) {
    const QPixmap top = periods_->grab();
    const QPixmap bottom = changes_->grab();
    QPixmap both(std::max(top.width(), bottom.width()), top.height() + bottom.height());
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, top);
    painter.drawPixmap(0, top.height(), bottom);
    painter.end();
    return both.save(path, "PNG");
}

bool FiguresWindow::save_pdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    const QRect page = painter.viewport();
    const int split = page.height() * 3 / 5;
    periods_->render(&painter, QRectF(page.left(), page.top(), page.width(), split - 20));
    changes_->render(&painter,
                     QRectF(page.left(), page.top() + split, page.width(), page.height() - split));
    return painter.end();
}

void FiguresWindow::save_as(bool pdf) {
    const QString path = QFileDialog::getSaveFileName(this, windowTitle(), QString(),
                                                      pdf ? QStringLiteral("PDF (*.pdf)")
                                                          : QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) {
        return;
    }
    if (!(pdf ? save_pdf(path) : save_png(path))) {
        show_message(get_label(34, 7) + u'\n' + path, Buttons::ok_only, Icon::exclamation);
    }
}

bool write_figures_png(const RunFigures& figures, const QString& path) {
    FiguresWindow window(figures);
    window.resize(1000, 800);
    window.ensurePolished();
    window.layout()->activate();
    return window.save_png(path);
}

void show_figures(const QString& log_path) {
    RunFigures figures;
    if (log_path.isEmpty() || !latest_figures(log_path, figures)) {
        show_message(get_label(34, 6) + u'\n' + log_path, Buttons::ok_only, Icon::information);
        return;
    }
    auto* window = new FiguresWindow(figures);
    window->setAttribute(Qt::WA_DeleteOnClose);
    show_child_window(window);
}

} // namespace velukons
