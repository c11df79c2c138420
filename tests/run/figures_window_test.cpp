// The evaluation window: the newest run's figures per period, stacked by source, and each
// source's change against the run before, saved as PNG and PDF.
#include "gui/figures_window.h"
#include "run/run_figures.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QStackedBarSeries>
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
    const RunFigures figures = run_figures(recorded(27.5), &before);
    EXPECT_EQ(figures.periods, QStringList({"31.03.2026", "30.06.2026"}));
    ASSERT_EQ(figures.sources.size(), 2u);
    EXPECT_EQ(figures.sources[0].per_period, std::vector<double>({10, 27.5}));
    EXPECT_EQ(figures.sources[1].per_period, std::vector<double>({0, 5}));
    ASSERT_EQ(figures.changes.size(), 2u);
    EXPECT_EQ(figures.changes[0], std::pair(QString("1 / Nord"), 7.5));
    EXPECT_EQ(figures.changes[1].second, 0);

    FiguresWindow window(figures);
    auto* periods = window.findChild<QChartView*>("chtperioden");
    ASSERT_NE(periods, nullptr);
    ASSERT_EQ(periods->chart()->series().size(), 1);
    auto* stacked = qobject_cast<QStackedBarSeries*>(periods->chart()->series()[0]);
    ASSERT_NE(stacked, nullptr);
    EXPECT_EQ(stacked->count(), 2);
    EXPECT_EQ(stacked->barSets()[1]->label(), "2 / Süd");
    auto* changes = window.findChild<QChartView*>("chtaenderungen");
    ASSERT_NE(changes, nullptr);
    EXPECT_EQ(qobject_cast<QBarSeries*>(changes->chart()->series()[0])->barSets()[0]->at(0), 7.5);

    const QString png = folder_.filePath("figures.png");
    const QString pdf = folder_.filePath("figures.pdf");
    ASSERT_TRUE(window.save_png(png));
    ASSERT_TRUE(window.save_pdf(pdf));
    EXPECT_TRUE(testing::read_file(png).startsWith("\x89PNG"));
    EXPECT_TRUE(testing::read_file(pdf).startsWith("%PDF"));
    EXPECT_FALSE(window.save_png(folder_.filePath("none/figures.png")));
    EXPECT_TRUE(periods->chart()->title().startsWith("L34/2 ("))
        << periods->chart()->title().toStdString();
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
    EXPECT_TRUE(title.startsWith("L37/13 (")) << title.toStdString();
    EXPECT_TRUE(title.endsWith(", L37/12)")) << title.toStdString();
}

} // namespace
} // namespace velukons
