// Whole runs against the stand-in server keep their history and say what changed since the last
// run: nothing for the same figures, exactly the moved account and period for a changed BAB line.
#include "common/settings_store.h"
#include "demo_server.h"
#include "platform/codepage.h"
#include "platform/stop_request.h"
#include "run/run_driver.h"
#include "run/run_figures.h"
#include "run/run_history.h"
#include "scripted_front_end.h"
#include "server_database.h"
#include "server_state.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class RunChanges : public testing::DemoRunFixture {
protected:
    QStringList log_lines() const {
        return decode_cp1252(testing::read_file(set_.log_path)).split("\r\n");
    }

    // Adds 100 to the second quarter of a line of the source's BAB that is booked on its cost
    // object; answers the line's account.
    QString raise_a_bab_line() const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        veluserver::ServerDatabase db(connection, veluserver::Opening::existing);
        const std::optional<QVariantList> line = db.first_row(
            "SELECT l.id, l.cost_type_number FROM bab_lines l JOIN bab_versions v ON v.id = "
            "l.bab_id WHERE v.mandant_id = 2 AND v.design_key = 20 AND v.bab_number = 2 AND "
            "l.type1 = 3 AND l.type2 = 3 AND l.cost_centre IN ('', '0') AND l.quarter2 <> 0 "
            "ORDER BY l.line_no");
        if (!line) {
            return QString();
        }
        db.before_write();
        db.run("UPDATE bab_lines SET quarter2 = quarter2 + 100, year_total = year_total + 100 "
               "WHERE id = ?",
               {(*line)[0]});
        db.after_write();
        db.flush();
        return (*line)[1].toString();
    }

    qint64 committed_bookings() const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        veluserver::ServerDatabase db(connection, veluserver::Opening::existing);
        return db
            .scalar("SELECT COUNT(*) FROM bookings WHERE fiscal_year_id = ?",
                    {set_.target_fiscal_year_key.toLongLong()})
            .toLongLong();
    }
};

TEST_F(RunChanges, TheSameFiguresAreNoChangeAndAMovedLineIsNamedExactly) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    EXPECT_TRUE(log_lines().contains("L33/10"));
    ASSERT_EQ(run(), RunOutcome::succeeded);
    EXPECT_TRUE(log_lines().contains("L33/2")) << log_lines().join('\n').toStdString();

    const QString account = raise_a_bab_line();
    ASSERT_FALSE(account.isEmpty());
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QStringList lines = log_lines();
    const qsizetype source = lines.indexOf("2 / Südhaus AG: L33/3");
    ASSERT_GE(source, 0) << lines.join('\n').toStdString();
    const QStringList moved = lines.mid(source + 1).filter(QRegularExpression("^  L31/14 "));
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_TRUE(moved[0].startsWith("  L31/14 " + account + ", L32/14 ktr, L32/15 "))
        << moved[0].toStdString();
    EXPECT_TRUE(moved[0].endsWith(", L32/4 100,00")) << moved[0].toStdString();
    EXPECT_EQ(moved.size(), 1);

    const QString csv = decode_cp1252(testing::read_file(set_.log_path + ".aenderungen.csv"));
    EXPECT_EQ(csv.count("\r\n"), 2) << csv.toStdString();
    EXPECT_EQ(read_run_records(set_.log_path).size(), 3u);
}

// A history that keeps one run keeps this run's alone: the earlier record, found while the run
// books, is gone by the time it would be compared, and the run says there is none to compare
// with rather than that it could not be read.
TEST_F(RunChanges, AHistoryOfOneRunHasNoEarlierRunToCompareWith) {
    const testing::TemporaryRegistry registry;
    remember_setting(RegistryRoot::current_user, basedata_key, "HistoryRuns", "1");
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QStringList lines = log_lines();
    EXPECT_TRUE(lines.contains("L33/10")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.filter(QRegularExpression("^L33/12 ")).isEmpty()) // unreadable
        << lines.join('\n').toStdString();
    EXPECT_EQ(read_run_records(set_.log_path).size(), 1u);
}

// A run that stops or fails is recorded too, with what it committed; the files beside the log
// are its own or gone, and the evaluation draws it, not the run before.
TEST_F(RunChanges, EveryRunThatStartedIsRecordedAndLeavesNoEarlierRunsFiles) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QString proof_csv = set_.log_path + ".abstimmung.csv";
    const QString change_csv = set_.log_path + ".aenderungen.csv";
    ASSERT_TRUE(QFile::exists(change_csv));

    // A second source whose BAB is not there fails in its export, after the first one booked.
    SourceMandant missing = set_.source_mandants[0];
    missing.mandant_text = "9 / Ohne BAB";
    missing.bab_key.clear();
    set_.source_mandants.push_back(missing);
    ASSERT_TRUE(write_saveset(set_, file_path_));
    front_end_->queue_answer(Answer::ok);  // the server cannot read the missing BAB
    front_end_->queue_answer(Answer::yes); // go on despite the misfit
    front_end_->queue_answer(Answer::no);  // keep the Mandant
    front_end_->queue_answer(Answer::no);  // keep the fiscal year
    EXPECT_EQ(run(), RunOutcome::stopped_while_booking);
    std::vector<RunRecord> records = read_run_records(set_.log_path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.back().status, set_.last_run_status);
    EXPECT_FALSE(booked_every_source(records.back()));
    ASSERT_EQ(records.back().sources.size(), 1u);
    EXPECT_GT(records.back().sources[0].bookings, 0);
    EXPECT_FALSE(QFile::exists(change_csv));
    const QString proof = decode_cp1252(testing::read_file(proof_csv));
    EXPECT_TRUE(proof.contains("2 / Südhaus AG;")) << proof.toStdString();
    EXPECT_FALSE(proof.contains("9 / Ohne BAB")) << proof.toStdString();
    RunFigures figures;
    ASSERT_TRUE(latest_figures(set_.log_path, figures));
    EXPECT_TRUE(figures.run_text.endsWith(", " + set_.last_run_status));
    EXPECT_TRUE(figures.changes.empty());

    // Stopped while booking: what it committed beyond its proof is named, in the log and the
    // record, and the proof claims no agreement.
    set_.source_mandants.pop_back();
    ASSERT_TRUE(write_saveset(set_, file_path_));
    int booked = 0;
    veluserver::server_state().write_observer = [&booked](const QString& operation) {
        if (operation == u"set_rohbuc_info" && ++booked == 50) {
            request_stop(); // as a signal would, while booking
        }
    };
    EXPECT_EQ(run(), RunOutcome::stopped_on_request);
    veluserver::server_state().write_observer = nullptr;
    clear_stop_request();
    const qint64 committed = committed_bookings();
    ASSERT_GT(committed, 0);
    const QStringList lines = log_lines();
    EXPECT_TRUE(lines.contains("L38/2")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("L32/5")) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("L38/1 %1, ").arg(committed)).isEmpty())
        << lines.join('\n').toStdString();
    records = read_run_records(set_.log_path);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records.back().outcome, "stopped");
    EXPECT_EQ(records.back().unproved_bookings, committed);

    // Stopped before it changed anything: recorded as such, nothing of the run before stays.
    set_.source_mandants.push_back(missing);
    ASSERT_TRUE(write_saveset(set_, file_path_));
    front_end_->queue_answer(Answer::ok);
    front_end_->queue_answer(Answer::no); // no run despite the misfit
    EXPECT_EQ(run(), RunOutcome::stopped_before_booking);
    records = read_run_records(set_.log_path);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records.back().outcome, "stopped_before_change");
    EXPECT_EQ(records.back().status, "L37/12");
    EXPECT_FALSE(QFile::exists(proof_csv));
    EXPECT_FALSE(QFile::exists(change_csv));
    ASSERT_TRUE(latest_figures(set_.log_path, figures));
    EXPECT_FALSE(figures.booked);
}

} // namespace
} // namespace velukons
