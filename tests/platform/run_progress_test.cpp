#include "platform/run_progress.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

ProgressUpdate step(int maximum) {
    return {QString("Schritt"), std::nullopt, 0, maximum, 0};
}

ProgressUpdate at(int value) {
    return {std::nullopt, std::nullopt, std::nullopt, std::nullopt, value};
}

// Each step counts from zero to its own end; the run's bar goes on, and falls at no point.
TEST(RunProgress, OneBarOverTheWholeRunThatNeverFalls) {
    RunProgress progress;
    progress.begin_run(120);
    int last = 0;
    const auto expect_rising = [&](const ProgressUpdate& update) {
        const int share = progress.share_after(update);
        EXPECT_GE(share, last);
        EXPECT_LE(share, RunProgress::whole);
        last = share;
    };
    expect_rising(step(10)); // the deletion of the earlier bookings
    expect_rising(at(10));
    EXPECT_LE(last, 50);
    for (int source = 1; source <= 5; ++source) {
        progress.begin_source(source, QString("Quelle %1 von 120").arg(source));
        for (const int maximum : {500, 80, 500}) { // export, accounts, bookings
            expect_rising(step(maximum));
            expect_rising(at(maximum / 2));
            expect_rising(at(maximum));
        }
    }
    // Source 5 of 120 shows a twentieth for the preparation and about five of 120 sources.
    EXPECT_GT(last, 50 + 950 * 4 / 120);
    EXPECT_LE(last, 50 + 950 * 5 / 120);
    EXPECT_EQ(progress.position_words(), "Quelle 5 von 120");
}

// The sources share the bar by their BAB lines, once their lines are known.
TEST(RunProgress, SourcesShareTheBarByTheirLines) {
    struct Case {
        std::vector<qint64> lines;
        int permille_at_last_source;
    };
    for (const Case& c :
         {Case{{100, 300}, 50 + 950 * 100 / 400}, Case{{300, 100}, 50 + 950 * 300 / 400},
          Case{{100, 100, 200}, 50 + 950 * 200 / 400}}) {
        RunProgress progress;
        progress.begin_run(static_cast<int>(c.lines.size()));
        int number = 0;
        for (const qint64 lines : c.lines) {
            progress.begin_source(++number, QString());
            progress.source_lines(lines);
            progress.share_after(step(static_cast<int>(lines)));
        }
        // The last source has begun, nothing of it done yet.
        EXPECT_NEAR(progress.share_after(at(0)), c.permille_at_last_source, 1);
    }
}

// Outside a run, a step's update passes as it is; in a run, it carries the run's share and the
// source's place.
TEST(RunProgress, AnUpdateBecomesTheRunsOnlyInARun) {
    RunProgress progress;
    const ProgressUpdate alone = progress.as_whole_run(step(10));
    EXPECT_EQ(alone.maximum, 10);
    EXPECT_FALSE(alone.position.has_value());
    progress.begin_run(2);
    progress.begin_source(2, "Quelle 2 von 2");
    const ProgressUpdate whole = progress.as_whole_run(step(10));
    EXPECT_EQ(whole.maximum, RunProgress::whole);
    EXPECT_EQ(whole.line1, "Schritt");
    EXPECT_EQ(whole.position, "Quelle 2 von 2");
    EXPECT_GE(whole.value.value_or(0), 50 + 950 / 2);
    progress.end_run();
    EXPECT_FALSE(progress.active());
}

} // namespace
} // namespace velukons
