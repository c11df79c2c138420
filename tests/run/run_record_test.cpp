// What a run keeps of each source for its history: the hashes of the working files it booked
// from, worked out beside the booking.
#include "demo_server.h"
#include "run/run_history.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velukons {
namespace {

using RunRecordOfDemo = testing::DemoRunFixture;

TEST_F(RunRecordOfDemo, HoldsTheHashesOfEachSourcesWorkingFiles) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const std::vector<RunRecord> records = read_run_records(set_.log_path);
    ASSERT_EQ(records.size(), 2u);
    const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    const std::vector<HistorySource>& first = records[0].sources;
    const std::vector<HistorySource>& second = records[1].sources;
    ASSERT_EQ(first.size(), set_.source_mandants.size());
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(sha256.match(first[i].value_file_sha256).hasMatch()) << i;
        EXPECT_TRUE(sha256.match(first[i].account_file_sha256).hasMatch()) << i;
        // The same figures give the same files; each source's are its own.
        EXPECT_EQ(second[i].value_file_sha256, first[i].value_file_sha256) << i;
        EXPECT_EQ(second[i].account_file_sha256, first[i].account_file_sha256) << i;
        for (std::size_t other = 0; other < i; ++other) {
            EXPECT_NE(first[i].value_file_sha256, first[other].value_file_sha256) << i;
        }
    }
}

} // namespace
} // namespace velukons
