// The evaluation window: the newest run's figures per period, stacked by source, and each
// source's change against the run before, saved as PNG and PDF.
#include "charts/figure_charts.h"
#include "gui/figures_window.h"
#include "platform/locale_format.h"
#include "run/run_figures.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace velukons {
namespace {

RunRecord recorded(double north_second_quarter) {
    RunRecord run;
    run.outcome = "succeeded";
    HistorySource north{"1 / Nord", "1", "1", "", "aa", "bb", 2, 0, {}};
    north.totals = {{"4000", "kst", "400", 1, "31.03.2026", 10},
                    {"4000", "kst", "400", 2, "30.06.2026", north_second_quarter}};
    HistorySource south{"2 / Süd", "2", "1", "", "cc", "dd", 1, 0, {}};
    south.totals = {{"4100", "ktr", "700", 2, "30.06.2026", 5}};
    run.sources = {north, south};
    return run;
}

class Figures : public testing::SessionFixture {};

TEST_F(Figures, ThePeriodsStackTheSourcesAndTheChangesAreThoseOfTheRunBefore) {
    const RunRecord before = recorded(20);
    RunRecord now = recorded(27.5);
    now.set_path = "/sets/konzern.kno";
    now.mandant_name = "Konzern";
    now.mandant_key = "26";
    const RunFigures figures = run_figures(now, &before);
    EXPECT_EQ(figures.periods, QStringList({"31.03.2026", "30.06.2026"}));
    ASSERT_EQ(figures.sources.size(), 2u);
    EXPECT_EQ(figures.sources[0].per_period, std::vector<double>({10, 27.5}));
    EXPECT_EQ(figures.sources[1].per_period, std::vector<double>({0, 5}));
    EXPECT_TRUE(figures.compared);
    ASSERT_EQ(figures.changes.size(), 2u);
    EXPECT_EQ(figures.changes[0].mandant_text, "1 / Nord");
    EXPECT_EQ(figures.changes[0].increase, 7.5);
    EXPECT_EQ(figures.changes[1].increase + figures.changes[1].decrease, 0);

    FiguresWindow window(figures);
    auto* periods = window.findChild<QChartView*>("chtperioden");
    ASSERT_NE(periods, nullptr);
    ASSERT_EQ(periods->chart()->series().size(), 1);
    auto* stacked = qobject_cast<QStackedBarSeries*>(periods->chart()->series()[0]);
    ASSERT_NE(stacked, nullptr);
    EXPECT_EQ(stacked->count(), 2);
    EXPECT_EQ(stacked->barSets()[0]->label(), "1 / Nord"); // the larger first
    // The chart names the set, the consolidation Mandant and the run.
    const QString title = periods->chart()->title();
    for (const char* named : {"L34/2", "konzern.kno", "Konzern (26)", "L14/18"}) {
        EXPECT_TRUE(title.contains(named)) << named << " in " << title.toStdString();
    }
    auto* changes = window.findChild<QChartView*>("chtaenderungen");
    ASSERT_NE(changes, nullptr);
    auto* moved = qobject_cast<QAbstractBarSeries*>(changes->chart()->series().value(0));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->barSets()[0]->at(0), 7.5);
    // The figures stand whole in the table, in the chart's colours, with their totals.
    auto* table = window.findChild<QTableWidget*>("tblFiguren");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(1, 0)->text(), "2 / Süd");
    EXPECT_EQ(table->item(1, 0)->data(Qt::DecorationRole).value<QColor>(),
              stacked->barSets()[1]->color());
    EXPECT_EQ(table->item(2, 0)->text(), "L37/10");

    const QString png = folder_.filePath("figures.png");
    const QString pdf = folder_.filePath("figures.pdf");
    ASSERT_TRUE(window.save_png(png));
    ASSERT_TRUE(window.save_pdf(pdf));
    EXPECT_TRUE(testing::read_file(png).startsWith("\x89PNG"));
    EXPECT_TRUE(testing::read_file(pdf).startsWith("%PDF"));
    EXPECT_FALSE(window.save_png(folder_.filePath("none/figures.png")));
}

// Amounts on the axis read as the program writes amounts, with the thousands grouped.
TEST_F(Figures, TheAmountAxisGroupsThousands) {
    RunRecord run = recorded(200000000);
    const RunFigures figures = run_figures(run, nullptr);
    FiguresWindow window(figures);
    auto* periods = window.findChild<QChartView*>("chtperioden");
    auto* amounts = qobject_cast<QCategoryAxis*>(periods->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(amounts, nullptr);
    const QStringList labels = amounts->categoriesLabels();
    EXPECT_TRUE(labels.contains(format_number(200000000, "#,##0")))
        << labels.join(" | ").toStdString();
    EXPECT_FALSE(labels.contains("200000000"));
}

// Many sources: the largest stand alone, the others are summed as one, and the table still
// names every source.
TEST_F(Figures, ManySourcesChartTheLargestAndSumTheRest) {
    RunRecord run;
    run.outcome = "succeeded";
    for (int i = 1; i <= 24; ++i) {
        HistorySource source{QString("%1 / Quelle mit einem langen Namen %1").arg(i),
                             "1",
                             "1",
                             "",
                             "",
                             "",
                             1,
                             0,
                             {}};
        source.totals = {{"4000", "kst", "400", 1, "31.03.2026", 100.0 * i}};
        run.sources.push_back(source);
    }
    const RunFigures figures = run_figures(run, nullptr);
    FiguresWindow window(figures);
    auto* stacked = qobject_cast<QStackedBarSeries*>(
        window.findChild<QChartView*>("chtperioden")->chart()->series()[0]);
    ASSERT_EQ(stacked->count(), most_sources_charted);
    EXPECT_EQ(stacked->barSets()[0]->label(), figures.sources[23].mandant_text);
    EXPECT_EQ(stacked->barSets().back()->label(), "L38/8");
    double others = 0;
    for (int i = 1; i <= 24 - (most_sources_charted - 1); ++i) {
        others += 100.0 * i;
    }
    EXPECT_DOUBLE_EQ(stacked->barSets().back()->at(0), others);
    EXPECT_EQ(window.findChild<QTableWidget*>("tblFiguren")->rowCount(), 25);
}

// Without a run before, or with nothing changed, the change panel says so; a rise and a fall
// within a source show apart instead of as nothing.
TEST_F(Figures, TheChangePanelSaysWhatItCannotDraw) {
    const RunRecord run = recorded(20);
    struct Case {
        const RunRecord* previous;
        const char* says;
    };
    for (const Case& c : {Case{nullptr, "L33/10"}, Case{&run, "L33/2"}}) {
        FiguresWindow window(run_figures(run, c.previous));
        QChart* chart = window.findChild<QChartView*>("chtaenderungen")->chart();
        EXPECT_TRUE(chart->series().isEmpty());
        EXPECT_TRUE(chart->axes().isEmpty());
        EXPECT_TRUE(chart->title().contains(c.says)) << chart->title().toStdString();
    }
    RunRecord before = recorded(20);
    RunRecord after = recorded(20);
    after.sources[0].totals[0].amount += 500; // a rise in one period...
    after.sources[0].totals[1].amount -= 500; // ...and a fall of as much in another
    const RunFigures figures = run_figures(after, &before);
    ASSERT_FALSE(figures.changes.empty());
    EXPECT_EQ(figures.changes[0].increase, 500);
    EXPECT_EQ(figures.changes[0].decrease, -500);
    FiguresWindow window(figures);
    auto* moved = qobject_cast<QAbstractBarSeries*>(
        window.findChild<QChartView*>("chtaenderungen")->chart()->series().value(0));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->barSets()[0]->at(0), 500);
    EXPECT_EQ(moved->barSets()[1]->at(0), -500);
}

// A run that stopped before it booked anything is not drawn as a run of zeros.
TEST_F(Figures, ARunThatBookedNothingSaysSo) {
    RunRecord stopped;
    stopped.outcome = "stopped_before_change";
    stopped.status = "L37/12";
    const RunFigures figures = run_figures(stopped, nullptr);
    EXPECT_FALSE(figures.booked);
    FiguresWindow window(figures);
    const QString title = window.findChild<QChartView*>("chtperioden")->chart()->title();
    EXPECT_TRUE(title.contains("L37/13")) << title.toStdString();
    EXPECT_TRUE(title.contains(", L37/12")) << title.toStdString();
}

} // namespace
} // namespace velukons
