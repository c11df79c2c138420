/*
 * Creates the demo group in database files inside a temporary folder and reads the rows back with
 * SQL. The summary returned by create_demo_group is held against the stored rows, so the two
 * cannot drift apart unnoticed. Separate tests cover the sums within a line, the variety of
 * accounts and lines, repeatability and scaling. Each test opens its own databases, because a
 * second creation in the same one throws.
 */
#include "demo_data.h"
#include "qt_printers.h"
#include "schema.h"
#include "server_failure.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace veluserver {
namespace {

class DemoData : public ::testing::Test {
protected:
    // Tests can share the name demo.db: googletest builds a new fixture for each test, so folder_
    // is another directory every time. Keep the returned pointer local to the test body, so the
    // database is closed before folder_ deletes its files.
    std::unique_ptr<ServerDatabase> open(const QString& name) {
        ConnectionSpec connection;
        connection.path = folder_.filePath(name);
        return std::make_unique<ServerDatabase>(connection);
    }
    QTemporaryDir folder_;
};

TEST_F(DemoData, QuartersHalfYearsAndTheYearAddUp) {
    auto db = open("demo.db");
    const DemoSummary summary = create_demo_group(*db, 1);
    EXPECT_EQ(summary.mandant_keys.size(), 4);
    EXPECT_GT(summary.bab_lines, 0);
    const QStringList columns = amount_columns();
    QSqlQuery& lines = db->run("SELECT " + columns.join(", ") + " FROM bab_lines");
    int checked = 0;
    while (lines.next()) {
        std::vector<double> v;
        for (int i = 0; i < columns.size(); ++i) {
            v.push_back(lines.value(i).toDouble());
        }
        double year = 0;
        for (int q = 0; q < 4; ++q) {
            // Columns 0 to 11 hold the months and 18 to 21 the quarters: for q = 1, v[19] must
            // equal v[3] + v[4] + v[5].
            EXPECT_NEAR(v[18 + q], v[3 * q] + v[3 * q + 1] + v[3 * q + 2], 0.005);
        }
        EXPECT_NEAR(v[24], v[18] + v[19], 0.005);
        EXPECT_NEAR(v[25], v[20] + v[21], 0.005);
        for (int m = 0; m < 12; ++m) {
            year += v[m];
        }
        EXPECT_NEAR(v[27], year, 0.005);
        ++checked;
    }
    lines.finish();
    // The sums are checked only for rows the loop reached, so their number must match the summary.
    EXPECT_EQ(checked, summary.bab_lines);
}

TEST_F(DemoData, TheGroupHasWhatTheBookingRulesNeed) {
    auto db = open("demo.db");
    create_demo_group(*db, 1);
    std::set<QString> pairs;
    QSqlQuery& lines = db->run("SELECT DISTINCT type1, type2 FROM bab_lines");
    while (lines.next()) {
        pairs.insert(lines.value(0).toString() + "/" + lines.value(1).toString());
    }
    lines.finish();
    for (const char* pair : {"3/3", "3/5", "5/3", "3/7", "7/3", "7/7", "5/7", "7/5", "5/5"}) {
        EXPECT_TRUE(pairs.count(pair)) << pair;
    }
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM accounts WHERE kind = 'e'").toInt(), 0);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM accounts WHERE entry_type = 'kst'").toInt(), 0);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM accounts WHERE entry_type = 'ktr'").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT periodicity) FROM bab_versions").toInt(), 4);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM bab_lines WHERE consolidation_mark = 0 AND "
                         "type1 <> 3")
                  .toInt(),
              0);
}

TEST_F(DemoData, EveryCreationIsTheSameAndScaleMultiplies) {
    auto first = open("first.db");
    auto second = open("second.db");
    create_demo_group(*first, 1);
    create_demo_group(*second, 1);
    const QString sum = "SELECT SUM(year_total), COUNT(*) FROM bab_lines";
    EXPECT_EQ(first->scalar(sum), second->scalar(sum));
    auto scaled = open("scaled.db");
    const DemoSummary summary = create_demo_group(*scaled, 2);
    EXPECT_EQ(summary.mandant_keys.size(), 7);
    // Lines grow faster than keys: scale 2 gives 7 keys instead of 4, but more than three times
    // the lines.
    EXPECT_GT(scaled->scalar("SELECT COUNT(*) FROM bab_lines").toInt(),
              3 * first->scalar("SELECT COUNT(*) FROM bab_lines").toInt());
}

TEST_F(DemoData, AFilledDatabaseIsLeftAlone) {
    auto db = open("demo.db");
    create_demo_group(*db, 1);
    EXPECT_THROW(create_demo_group(*db, 1), ServerFailure);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM mandants").toInt(), 4);
}

} // namespace
} // namespace veluserver
