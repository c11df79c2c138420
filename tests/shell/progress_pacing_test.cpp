// Progress and yields reach the window by time: a burst of counts shows its first and, held back,
// its last; a new phase's text shows at once, running counts in the second line are paced.
#include "gui/progress_pacing.h"

#include <QThread>
#include <gtest/gtest.h>

namespace velukons {
namespace {

ProgressUpdate count(int value) {
    return {std::nullopt, std::nullopt, std::nullopt, std::nullopt, value};
}

TEST(ProgressPacing, ABurstOfCountsShowsItsFirstAndHoldsBackItsLast) {
    ProgressPacing pacing;
    ASSERT_TRUE(pacing.progress(count(1)));
    for (int value = 2; value <= 100; ++value) {
        EXPECT_FALSE(pacing.progress(count(value))) << value;
    }
    const auto held = pacing.take_held_back();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, 100);
    EXPECT_FALSE(pacing.take_held_back());
}

TEST(ProgressPacing, ANewPhaseShowsAtOnceWithTheCountsHeldBack) {
    ProgressPacing pacing;
    ASSERT_TRUE(pacing.progress({QString("Lese BAB"), std::nullopt, 0, 40, 0}));
    EXPECT_FALSE(pacing.progress(count(7)));
    const auto shown =
        pacing.progress({QString("Buche"), std::nullopt, std::nullopt, 9, std::nullopt});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->line1, "Buche");
    EXPECT_EQ(shown->maximum, 9);
    EXPECT_EQ(shown->value, 7);
    EXPECT_FALSE(pacing.take_held_back());
}

// The run writes its running counts ("angelegt 3  gebucht 17") into the second line with every
// booking: they are counts, not a new phase.
TEST(ProgressPacing, RunningCountsInTheSecondLineArePacedLikeCounts) {
    ProgressPacing pacing;
    ASSERT_TRUE(pacing.progress({QString("Buche"), QString("gebucht 0"), 0, 9, 0}));
    for (int value = 1; value <= 50; ++value) {
        EXPECT_FALSE(pacing.progress(
            {std::nullopt, QString("gebucht %1").arg(value), std::nullopt, std::nullopt, value}))
            << value;
    }
    const auto held = pacing.take_held_back();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->line2, "gebucht 50");
    EXPECT_EQ(held->value, 50);
}

TEST(ProgressPacing, AfterTheIntervalTheNextCountAndYieldPass) {
    ProgressPacing pacing;
    EXPECT_TRUE(pacing.yield_due());
    EXPECT_FALSE(pacing.yield_due());
    ASSERT_TRUE(pacing.progress(count(1)));
    EXPECT_FALSE(pacing.progress(count(2)));
    QThread::msleep(ProgressPacing::interval_ms + 5);
    EXPECT_TRUE(pacing.yield_due());
    const auto shown = pacing.progress(count(3));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->value, 3);
}

} // namespace
} // namespace velukons
