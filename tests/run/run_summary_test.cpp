// The summary that closes a command-line run counts what the server holds afterwards: every
// committed booking (the combined ones too) and every entry the run created.
#include "demo_server.h"
#include "run/run_summary.h"
#include "server_database.h"
#include "set/set_file.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// Expected figures come from SQL run on the demo server's database file, not from the run's own
// counters, so a summary that miscounts cannot confirm itself. The helpers read the target keys
// from set_ at the moment of the call, so they belong after the run they are to check.
class RunSummaryOfDemo : public testing::DemoRunFixture {
protected:
    // Opens a connection of its own for each call, on an existing database, and lets it go on
    // return. COUNT(*) yields a row even when nothing matches, so an empty selection gives 0, and
    // -1 can only mean that no row came back. The value is read before finish(), which ends the
    // result set.
    qint64 count(const QString& sql, qint64 id) const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        veluserver::ServerDatabase db(connection, veluserver::Opening::existing);
        QSqlQuery& query = db.run(sql, {id});
        const qint64 value = query.next() ? query.value(0).toLongLong() : -1;
        query.finish();
        return value;
    }
    qint64 bookings() const {
        return count("SELECT COUNT(*) FROM bookings WHERE fiscal_year_id = ?",
                     set_.target_fiscal_year_key.toLongLong());
    }
    // The number 9990 is the one the test below puts into combined_account. A test that combines
    // under another number needs another query here.
    qint64 combined_bookings() const {
        return count("SELECT COUNT(*) FROM bookings WHERE fiscal_year_id = ? AND "
                     "cost_centre = '9990'",
                     set_.target_fiscal_year_key.toLongLong());
    }
    // Only the Mandant key is bound; the type is spliced into the SQL text between quotes, so
    // callers have to pass plain literals such as "kar".
    qint64 entries(const char* type) const {
        return count(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE mandant_id = ? AND "
                                    "entry_type = '%1'")
                         .arg(QLatin1String(type)),
                     set_.target_mandant_key.toLongLong());
    }
};

TEST_F(RunSummaryOfDemo, CountsWhatTheServerHolds) {
    SourceMandant& source = set_.source_mandants[0];
    source.consolidate_cost_centres = "1";
    source.combine_cost_centres = "1";
    source.combined_account = "9990";
    // The three changed fields are written to the set's file before the run, so that the file and
    // the set handed over beside it say the same.
    ASSERT_TRUE(write_saveset(set_, file_path_));

    RunSummary first;
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_, RunMode::real, {}, &first),
              RunOutcome::succeeded);
    EXPECT_TRUE(first.started);
    EXPECT_EQ(first.mandant_key, set_.target_mandant_key);
    EXPECT_EQ(first.mandant_name, set_.target_name1);
    EXPECT_EQ(first.log_path, set_.log_path);
    EXPECT_EQ(first.set_path, file_path_);
    EXPECT_EQ(first.bookings, bookings());
    // Without this lower bound the next comparison would also hold as 0 == 0, with no combining
    // done at all.
    EXPECT_GT(first.combined_bookings, 0);
    EXPECT_EQ(first.combined_bookings, combined_bookings());
    // The streamed type tells which of the three comparisons failed.
    for (const char* type : {"kar", "kst", "ktr"}) {
        EXPECT_EQ(first.created[type], entries(type)) << type;
    }
    EXPECT_GT(first.created["kar"], 0);
    EXPECT_EQ(first.created["kst"], 1); // the combined cost centre only

    // A rerun replaces the bookings and finds every entry there.
    RunSummary again;
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_, RunMode::real, {}, &again),
              RunOutcome::succeeded);
    EXPECT_EQ(again.bookings, bookings());
    EXPECT_EQ(again.bookings, first.bookings);
    // The summary holds no created entry at all for a run that found everything there; the
    // unchanged booking count above shows that the bookings were replaced and not added to.
    EXPECT_TRUE(again.created.empty());

    // Texts show up here as label codes such as L35/2, with names and keys filled in, so the
    // checks do not depend on a language.
    const QStringList lines = run_summary_lines(again);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("L35/1 L36/10"));
    EXPECT_EQ(lines[1],
              QStringLiteral("L35/2 %1 (%2)").arg(set_.target_name1, set_.target_mandant_key));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("L35/3 ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("(L35/4 ")));
    EXPECT_EQ(lines[4], QStringLiteral("L32/5")); // the proof's verdict
    EXPECT_EQ(lines[5], QStringLiteral("L35/9 ") + set_.log_path);

    // The run's last message carries the same summary for the window to show beside it.
    const MessageBoxRequest& end = front_end_->messages.back();
    EXPECT_TRUE(end.text.startsWith(QStringLiteral("L30/10")));
    EXPECT_EQ(end.summary, lines);
}

// A consolidation Mandant renamed on the server is named as the server holds it, and the set's
// name beside it: in the summary and in a preview's report.
TEST_F(RunSummaryOfDemo, AMandantRenamedOnTheServerIsNamedAsTheServerHoldsIt) {
    // A first run has to succeed before the rename, so that the next one meets a Mandant that
    // exists and whose name differs from the set's.
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_), RunOutcome::succeeded);
    {
        // The block closes this connection before the next run starts. The update stands between
        // before_write() and after_write(), and flush() follows before the block ends.
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        veluserver::ServerDatabase db(connection, veluserver::Opening::existing);
        db.before_write();
        db.run("UPDATE mandants SET name1 = 'Holding Nord' WHERE id = ?",
               {set_.target_mandant_key.toLongLong()});
        db.after_write();
        db.flush();
    }
    RunSummary summary;
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_, RunMode::real, {}, &summary),
              RunOutcome::succeeded);
    EXPECT_EQ(summary.mandant_name, "Holding Nord");
    EXPECT_EQ(run_summary_lines(summary)[1],
              "L35/2 Holding Nord (" + set_.target_mandant_key + "), L36/16 " + set_.target_name1);
    // The real runs above may have left rows as well; clearing them makes sure that the row found
    // below comes from the preview.
    front_end_->protocol_rows.clear();
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_, RunMode::preview),
              RunOutcome::succeeded);
    const QString used =
        "L31/4 Holding Nord (" + set_.target_mandant_key + "), L36/16 " + set_.target_name1;
    EXPECT_NE(std::find(front_end_->protocol_rows.begin(), front_end_->protocol_rows.end(), used),
              front_end_->protocol_rows.end());
}

// started is the mark to ask before using a summary: a preview that succeeds and a real run that
// stops early both leave it false, so the outcome alone does not tell whether anything was booked.
TEST_F(RunSummaryOfDemo, APreviewAndARunStoppedBeforeBookingLeaveItEmpty) {
    RunSummary preview;
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_, RunMode::preview, {}, &preview),
              RunOutcome::succeeded);
    EXPECT_FALSE(preview.started);

    set_.log_path = folder_.filePath("none/VELUKons.log"); // a missing log folder stops it
    RunSummary stopped;
    ASSERT_EQ(run_consolidation(set_, file_path_, modified_, view_, RunMode::real, {}, &stopped),
              RunOutcome::stopped_before_booking);
    EXPECT_FALSE(stopped.started);
}

} // namespace
} // namespace velukons
