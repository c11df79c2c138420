/*
 * Puts the two charts of a run into views and saves them as one picture. Both the window's views
 * and the export without a window go through the same functions, so they show the same charts.
 */
#include "charts/figure_views.h"

#include "charts/figure_charts.h"

#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <memory>

namespace velukons {
namespace {

// The view takes ownership of the chart, so deleting the view deletes both.
QChartView* chart_view(QChart* chart, const char* name) {
    auto* view = new QChartView(chart);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 220);
    return view;
}

} // namespace

QChartView* periods_view(const RunFigures& figures) {
    return chart_view(periods_chart(figures), "chtperioden");
}

QChartView* changes_view(const RunFigures& figures) {
    return chart_view(changes_chart(figures), "chtaenderungen");
}

bool save_charts_png(QChartView* periods, QChartView* changes, const QString& path) {
    // grab draws the widget at its current size even if it was never shown, which
    // write_figures_png relies on.
    const QPixmap top = periods->grab();
    const QPixmap bottom = changes->grab();
    QPixmap both(std::max(top.width(), bottom.width()), top.height() + bottom.height());
    // White fills the strip beside the narrower chart, as a new pixmap has undefined content.
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, top);
    painter.drawPixmap(0, top.height(), bottom);
    // Painting has to end before the pixmap is saved.
    painter.end();
    return both.save(path, "PNG");
}

bool write_figures_png(const RunFigures& figures, const QString& path) {
    // The heights the figures window gives the charts at its first size.
    constexpr int width = 980;
    const std::unique_ptr<QChartView> periods(periods_view(figures));
    const std::unique_ptr<QChartView> changes(changes_view(figures));
    periods->resize(width, 320);
    // A chart without a series holds only words and needs less height.
    changes->resize(width, changes->chart()->series().isEmpty() ? 150 : 220);
    return save_charts_png(periods.get(), changes.get(), path);
}

} // namespace velukons
