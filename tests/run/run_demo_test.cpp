// Whole runs of the driver against the stand-in server: what a run reports, stores and books
// when an export fails, when it is asked to stop, and when its outcome is reported.
#include "common/program_info.h"
#include "common/run_log.h"
#include "common/settings_store.h"
#include "demo_server.h"
#include "platform/locale_format.h"
#include "platform/stop_request.h"
#include "run/run_driver.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "server_database.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class RunDemo : public testing::DemoRunFixture {
protected:
    // The consolidation Mandant's bookings as another process sees them.
    qint64 committed_bookings() const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        veluserver::ServerDatabase other(connection);
        return other
            .scalar(QStringLiteral("SELECT COUNT(*) FROM bookings WHERE mandant_id = ?"),
                    {set_.target_mandant_key.toLongLong()})
            .toLongLong();
    }
};

TEST_F(RunDemo, SuccessIsReportedOnlyWhenEveryBookingIsCommitted) {
    std::optional<qint64> seen_at_success;
    front_end_->on_message = [&](const MessageBoxRequest& request) {
        if (request.text.startsWith("L30/10")) {
            seen_at_success = committed_bookings();
        }
    };
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_TRUE(seen_at_success.has_value());
    EXPECT_GT(*seen_at_success, 0);
    EXPECT_EQ(*seen_at_success, committed_bookings());
    // The working files went with the run.
    EXPECT_TRUE(QDir(temp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The log and the files beside it hold the figures of every source, as the set and the database
// do: their owner's alone, also where an earlier log was readable by others.
TEST_F(RunDemo, WhatARunWritesBesideItsLogIsItsOwnersAlone) {
    testing::write_file(set_.log_path, "");
    QFile::setPermissions(set_.log_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_EQ(run(), RunOutcome::succeeded); // the second also writes the change report
    for (const QString& path : {set_.log_path, set_.log_path + ".abstimmung.csv",
                                set_.log_path + ".aenderungen.csv", set_.log_path + ".verlauf"}) {
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_EQ(QFile::permissions(path) & 0x077, 0) << path.toStdString();
    }
}

// A run that keeps the fiscal year says how many bookings of the run before it deleted and their
// sum; a preview says what it would delete in its own words only.
TEST_F(RunDemo, TheLogSaysWhatTheDeletionOfThePreviousBookingsTook) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const qint64 first = committed_bookings();
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const QString log = QString::fromUtf8(testing::read_file(set_.log_path));
    EXPECT_TRUE(log.contains(
        QRegularExpression(QStringLiteral("\\r\\nL37/4 %1, L31/11 -?[0-9.]+,[0-9]{2}\\r\\n")
                               .arg(format_number(first, QStringLiteral("#,##0"))))))
        << log.toStdString();
    front_end_->protocol_rows.clear();
    ASSERT_EQ(run(RunMode::preview), RunOutcome::succeeded);
    EXPECT_TRUE(std::none_of(front_end_->protocol_rows.begin(), front_end_->protocol_rows.end(),
                             [](const QString& row) { return row.startsWith("L37/4"); }));
}

TEST_F(RunDemo, ASourceWhoseExportFailsBooksNothingOfTheSourceBefore) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const qint64 one_source = committed_bookings();
    ASSERT_GT(one_source, 0);

    SourceMandant without_bab = testing::demo_source_mandant();
    without_bab.mandant_text = "3 / Ohne BAB";
    without_bab.bab_key.clear();
    set_.source_mandants.push_back(without_bab);
    front_end_->queue_answer(Answer::ok);  // the server cannot read the missing BAB
    front_end_->queue_answer(Answer::yes); // go on despite the misfit
    front_end_->queue_answer(Answer::no);  // keep the Mandant
    front_end_->queue_answer(Answer::no);  // keep the fiscal year
    EXPECT_EQ(run(), RunOutcome::stopped_while_booking);
    EXPECT_EQ(committed_bookings(), one_source);
}

TEST_F(RunDemo, AStopRequestEndsTheRunCleanlyAndTheNextRunRepairsIt) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const qint64 clean = committed_bookings();

    front_end_->on_pending_events = [&] {
        for (const ProgressUpdate& update : front_end_->progress) {
            if (update.line1 && update.line1->startsWith("L24/2")) {
                request_stop(); // as a signal or a closed window would, while booking
            }
        }
    };
    front_end_->progress.clear();
    EXPECT_EQ(run(), RunOutcome::stopped_on_request);
    front_end_->on_pending_events = nullptr;
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(file_path_, stored));
    EXPECT_EQ(stored.last_run_status, "L26/7");
    const QByteArray log = testing::read_file(set_.log_path);
    EXPECT_TRUE(log.contains("L26/6\r\nL19/9 ")) << log.toStdString();
    EXPECT_LT(committed_bookings(), clean);

    clear_stop_request();
    EXPECT_EQ(run(), RunOutcome::succeeded);
    EXPECT_EQ(committed_bookings(), clean);
}

TEST_F(RunDemo, AnOutcomeTheSetCannotTakeIsNotReportedAsSuccess) {
    bool replaced = false;
    front_end_->on_pending_events = [&] {
        const auto booking = [](const ProgressUpdate& update) {
            return update.line1 && update.line1->startsWith("L24/2");
        };
        if (!replaced &&
            std::any_of(front_end_->progress.begin(), front_end_->progress.end(), booking)) {
            // The set file turns into something that cannot be written while the run books.
            replaced = QFile::remove(file_path_) && QDir().mkdir(file_path_);
        }
    };
    EXPECT_EQ(run(), RunOutcome::not_saved);
    ASSERT_TRUE(replaced);
    const std::vector<QString> texts = front_end_->texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "L26/12\n" + file_path_), 1);
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const QString& text) { return text.startsWith("L30/10"); }));
    EXPECT_TRUE(modified_);
    EXPECT_GT(committed_bookings(), 0);
}

TEST_F(RunDemo, DiagnosticLevelsKeepTheWorkingFilesAndSayWhere) {
    program_info().debug_level = 98;
    const RunOutcome outcome = run();
    program_info().debug_level = 0;
    ASSERT_EQ(outcome, RunOutcome::succeeded);
    const QStringList kept =
        QDir(temp_.path()).entryList({"velukons-run-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(kept.size(), 1);
    const QString folder = QDir(temp_.path()).filePath(kept[0]);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("konsdettmp.tmp")));
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(testing::read_file(set_.log_path).contains(("L26/14 " + folder).toUtf8()));
}

// The log path is whatever the set says; only an earlier run log is ever replaced.
TEST_F(RunDemo, ALogPathThatIsNoRunLogStopsTheRunBeforeAnything) {
    const QString database = folder_.filePath("velu.db");
    const QByteArray before = testing::read_file(database);
    for (const QString& path : {database, folder_.path()}) {
        SCOPED_TRACE(path.toStdString());
        set_.log_path = path;
        front_end_->messages.clear();
        EXPECT_EQ(run(), RunOutcome::stopped_before_booking);
        ASSERT_EQ(front_end_->messages.size(), 1u);
        EXPECT_TRUE(front_end_->messages[0].text.startsWith("L26/8"));
        EXPECT_TRUE(set_.target_mandant_key.isEmpty());
    }
    EXPECT_EQ(testing::read_file(database), before);
}

} // namespace
} // namespace velukons
