/*
 * Turns the figures of one run into two stacked bar charts and a table. The sources are ranked by
 * the size of their totals, and the rank decides which of them get bars of their own in the
 * periods chart and in which colour. The table takes its colours from the same function as that
 * chart, so a source looks alike in both. Where there is nothing to draw, a chart with only a
 * title and words takes the place of the bars. The charts and the table are returned as new
 * objects without a parent, so the caller has to take them over.
 */
#include "charts/figure_charts.h"

#include "common/labels.h"
#include "platform/locale_format.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QHeaderView>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace velukons {
namespace {

// Grey is kept for the sources summed as one; the palette below has none.
const QColor others_color(0x9E, 0x9E, 0x9E);

// The palette has as many colours as most_sources_charted allows bars. Rank 7 gets its own colour
// only when there are exactly eight sources; with more, the ranks from 7 on are grey. A higher
// limit would make the remainder repeat colours from the start.
QColor color_of_rank(int rank) {
    static const QColor palette[] = {{0x1F, 0x77, 0xB4}, {0xFF, 0x7F, 0x0E}, {0x2C, 0xA0, 0x2C},
                                     {0xD6, 0x27, 0x28}, {0x94, 0x67, 0xBD}, {0x8C, 0x56, 0x4B},
                                     {0xE3, 0x77, 0xC2}, {0xBC, 0xBD, 0x22}};
    return palette[rank % 8];
}

// The sum keeps the signs, so a source with 500 in one period and -500 in another totals 0 and
// ranks among the smallest.
double total_of(const SourceFigures& source) {
    return std::accumulate(source.per_period.begin(), source.per_period.end(), 0.0);
}

// The sources in the order of their size, largest first, by index.
std::vector<std::size_t> by_size(const RunFigures& figures) {
    std::vector<std::size_t> order(figures.sources.size());
    std::iota(order.begin(), order.end(), 0);
    // Size is the absolute total, so -900 comes before 400. The sort is stable: sources of equal
    // size keep their order in figures.sources, and with it their colours.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(total_of(figures.sources[a])) > std::abs(total_of(figures.sources[b]));
    });
    return order;
}

// With eight sources each one stands alone. With nine, ranks 0 to 6 do and ranks 7 and 8 are
// summed, so the chart has at most eight sets of bars and the sum holds at least two sources.
bool charted_alone(const RunFigures& figures, int rank) {
    return static_cast<int>(figures.sources.size()) <= most_sources_charted ||
           rank < most_sources_charted - 1;
}

QString amount_text(double amount) {
    return format_number(amount, QStringLiteral("#,##0"));
}

// An axis of round amounts from low to high, labelled as the program's language writes amounts.
QCategoryAxis* amount_axis(double low, double high) {
    // Zero is made part of the range, since the bars start from it.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // The range spans at least 1: figures that are all zero would otherwise give log10 a zero
    // below. They get an axis from 0 to 1.
    if (high - low < 1) {
        high = low + 1;
    }
    // The step is a fifth of the range, rounded up to 1, 2, 5 or 10 times a power of ten. From
    // -130 to 730, raw is 172, magnitude 100 and fraction 1.72, so the step is 200 and the axis
    // runs from -200 to 800.
    const double raw = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    const double step = magnitude * (fraction <= 1   ? 1
                                     : fraction <= 2 ? 2
                                     : fraction <= 5 ? 5
                                                     : 10);
    const double first = std::floor(low / step) * step;
    const double last = std::ceil(high / step) * step;
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setRange(first, last);
    axis->setStartValue(first);
    // Adding the step again and again gathers rounding errors. The half step of tolerance keeps
    // the last label, and a value that should be zero is written as 0 and not as a tiny remainder
    // with a minus sign.
    for (double value = first; value <= last + step / 2; value += step) {
        axis->append(amount_text(std::abs(value) < step / 2 ? 0 : value), value);
    }
    return axis;
}

// A chart title is shown as HTML, so names are escaped to keep a < or & in them as text. Both go
// in by one arg call, so a %2 within the title is not taken for the place of the subtitle.
QString heading(const QString& title, const QString& subtitle) {
    return QStringLiteral("<b>%1</b><br><span style=\"font-size:small\">%2</span>")
        .arg(title.toHtmlEscaped(), subtitle.toHtmlEscaped());
}

// The order counts: a series can be attached to an axis only once both belong to the chart. The
// chart takes ownership of the series and the axes.
QChart* chart_with(QAbstractBarSeries* series, const QStringList& categories, double low,
                   double high) {
    auto* chart = new QChart;
    chart->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    QCategoryAxis* amounts = amount_axis(low, high);
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    return chart;
}

// A panel that says why it has no bars.
QChart* saying(const QString& title, const QString& subtitle, const QString& words) {
    auto* chart = new QChart;
    chart->setTitle(heading(title, subtitle) + QStringLiteral("<br><br>") + words.toHtmlEscaped());
    chart->legend()->hide();
    return chart;
}

} // namespace

// The result is indexed like figures.sources, not by rank, so callers can look up a colour by the
// source's own index.
std::vector<QColor> source_colors(const RunFigures& figures) {
    std::vector<QColor> colors(figures.sources.size());
    const std::vector<std::size_t> order = by_size(figures);
    for (int rank = 0; rank < static_cast<int>(order.size()); ++rank) {
        colors[order[static_cast<std::size_t>(rank)]] =
            charted_alone(figures, rank) ? color_of_rank(rank) : others_color;
    }
    return colors;
}

QString figures_subtitle(const RunFigures& figures) {
    QStringList parts;
    // Empty parts are left out, so no separator stands at an end or next to another.
    for (const QString& part : {figures.set_name, figures.mandant_text, figures.run_text}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString changes_subtitle(const RunFigures& figures) {
    return figures.compared
               ? figures_subtitle(figures) + QStringLiteral(" · ") +
                     get_label(label::changes_since_run_of) + u' ' + figures.previous_text
               : figures_subtitle(figures);
}

QChart* periods_chart(const RunFigures& figures) {
    // A run that booked nothing draws no bars: the title says so, lest it read as zeros.
    const QString title = figures.booked ? get_label(label::figures_per_period)
                                         : get_label(label::run_booked_nothing);
    // Without sources or periods there is nothing to stack; the title and subtitle must say it
    // all.
    if (figures.sources.empty() || figures.periods.isEmpty()) {
        return saying(title, figures_subtitle(figures), QString());
    }
    auto* series = new QStackedBarSeries;
    const std::vector<std::size_t> order = by_size(figures);
    const std::vector<QColor> colors = source_colors(figures);
    QBarSet* others = nullptr;
    // The sets are added by rank, the largest source first. The sum is built up along the way and
    // added after the loop, as the last set.
    for (int rank = 0; rank < static_cast<int>(order.size()); ++rank) {
        const std::size_t index = order[static_cast<std::size_t>(rank)];
        const SourceFigures& source = figures.sources[index];
        if (charted_alone(figures, rank)) {
            auto* set = new QBarSet(source.mandant_text);
            set->setColor(colors[index]);
            for (const double amount : source.per_period) {
                *set << amount;
            }
            series->append(set);
            continue;
        }
        if (!others) {
            others = new QBarSet(get_label(label::others));
            others->setColor(colors[index]);
            // replace changes only values that are already there, so the sum starts with a zero
            // for each period. A source's per_period must therefore not be longer than
            // figures.periods.
            for (qsizetype period = 0; period < figures.periods.size(); ++period) {
                *others << 0;
            }
        }
        for (std::size_t period = 0; period < source.per_period.size(); ++period) {
            const int at = static_cast<int>(period);
            others->replace(at, others->at(at) + source.per_period[period]);
        }
    }
    if (others) {
        series->append(others);
    }
    // Stacked bars grow upwards for positive and downwards for negative amounts, so each sign is
    // summed by itself: 300, 200 and -100 in one period need an axis from -100 to 500, not one up
    // to 400.
    double low = 0;
    double high = 0;
    for (int period = 0; period < static_cast<int>(figures.periods.size()); ++period) {
        double below = 0;
        double above = 0;
        for (const QBarSet* set : series->barSets()) {
            (set->at(period) < 0 ? below : above) += set->at(period);
        }
        low = std::min(low, below);
        high = std::max(high, above);
    }
    QChart* chart = chart_with(series, figures.periods, low, high);
    chart->setTitle(heading(title, figures_subtitle(figures)));
    chart->legend()->hide(); // the table below names every source whole
    return chart;
}

QChart* changes_chart(const RunFigures& figures) {
    const QString title = get_label(label::change_since_last_run);
    if (!figures.compared) {
        return saying(title, changes_subtitle(figures), get_label(label::no_earlier_run));
    }
    // Each side is tested by itself: a rise of 50 and a fall of -50 in one source cancel out, yet
    // they are a change worth drawing.
    const bool moved = std::any_of(figures.changes.begin(), figures.changes.end(),
                                   [](const SourceChangeFigures& change) {
                                       return change.increase != 0 || change.decrease != 0;
                                   });
    if (!moved) {
        return saying(title, changes_subtitle(figures), get_label(label::no_change));
    }
    auto* increases = new QBarSet(get_label(label::increase));
    auto* decreases = new QBarSet(get_label(label::decrease));
    increases->setColor(QColor(0x2C, 0xA0, 0x2C));
    decreases->setColor(QColor(0xD6, 0x27, 0x28));
    QStringList sources;
    double low = 0;
    double high = 0;
    // A fall is expected as a negative amount, drawn below zero. Each source has one bar each way,
    // so the extremes need no summing as in periods_chart.
    for (const SourceChangeFigures& change : figures.changes) {
        sources << change.mandant_text;
        *increases << change.increase;
        *decreases << change.decrease;
        high = std::max(high, change.increase);
        low = std::min(low, change.decrease);
    }
    auto* series = new QStackedBarSeries;
    series->append(increases);
    series->append(decreases);
    QChart* chart = chart_with(series, sources, low, high);
    chart->setTitle(heading(title, changes_subtitle(figures)));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Rows follow figures.sources, not the ranking. There is one more row for the sums, and two more
// columns than periods, for the name and the total. Every source needs an amount for each period,
// as per_period is read without a check of its length.
QTableWidget* figures_table(const RunFigures& figures) {
    const int periods = static_cast<int>(figures.periods.size());
    auto* table = new QTableWidget(static_cast<int>(figures.sources.size()) + 1, periods + 2);
    table->setObjectName(QStringLiteral("tblFiguren"));
    QStringList captions = {get_label(label::mandant_heading)};
    captions << figures.periods << get_label(label::total);
    table->setHorizontalHeaderLabels(captions);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false); // Tab goes on to the buttons; arrows move in the table
    const std::vector<QColor> colors = source_colors(figures);
    // One sum per period, and in the last place the grand total.
    std::vector<double> sums(static_cast<std::size_t>(periods) + 1);
    const auto amount = [](double value) {
        auto* item = new QTableWidgetItem(format_number(value, QStringLiteral("#,##0.00")));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int row = 0; row < static_cast<int>(figures.sources.size()); ++row) {
        const SourceFigures& source = figures.sources[static_cast<std::size_t>(row)];
        auto* name = new QTableWidgetItem(source.mandant_text);
        // A colour as decoration is drawn as a small filled square before the name, which serves
        // as the chart's legend.
        name->setData(Qt::DecorationRole, colors[static_cast<std::size_t>(row)]);
        table->setItem(row, 0, name);
        for (int period = 0; period < periods; ++period) {
            const double value = source.per_period[static_cast<std::size_t>(period)];
            table->setItem(row, period + 1, amount(value));
            sums[static_cast<std::size_t>(period)] += value;
        }
        table->setItem(row, periods + 1, amount(total_of(source)));
        sums.back() += total_of(source);
    }
    const int last = static_cast<int>(figures.sources.size());
    auto* total = new QTableWidgetItem(get_label(label::total));
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    table->setItem(last, 0, total);
    // Column 0 holds the caption, so each sum goes one column further right. The loop includes
    // periods itself, which is the place of the grand total.
    for (int column = 0; column <= periods; ++column) {
        QTableWidgetItem* item = amount(sums[static_cast<std::size_t>(column)]);
        item->setFont(bold);
        table->setItem(last, column + 1, item);
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace velukons
