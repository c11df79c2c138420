// Runs that read the next sources on a session of their own while one books: a stop and a source
// that cannot be read find the run as they find one that reads each source in its turn, and
// nothing read ahead is left behind.
#include "demo_server.h"
#include "platform/stop_request.h"
#include "run/run_driver.h"
#include "scripted_front_end.h"
#include "server_database.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace velukons {
namespace {

SourceMandant demo_company(int key, const QString& name) {
    SourceMandant source = testing::demo_source_mandant();
    source.mandant_text = QStringLiteral("%1 / %2").arg(key).arg(name);
    source.mandant_key = QString::number(key);
    source.fiscal_year_key = QString::number(key + 1); // the first company has a year before
    source.bab_key = QStringLiteral("%1_20_2").arg(key);
    return source;
}

class ReadAhead : public testing::DemoRunFixture {
protected:
    void SetUp() override {
        DemoRunFixture::SetUp();
        set_.source_mandants = {demo_company(1, "Nordwerk GmbH"), demo_company(2, "Südhaus AG"),
                                demo_company(3, "Westlicht KG"), demo_company(4, "Ostmark SE")};
    }

    qint64 committed_bookings() const {
        veluserver::ConnectionSpec connection;
        connection.path = folder_.filePath("velu.db");
        veluserver::ServerDatabase other(connection, veluserver::Opening::existing);
        return other
            .scalar(QStringLiteral("SELECT COUNT(*) FROM bookings WHERE mandant_id = ?"),
                    {set_.target_mandant_key.toLongLong()})
            .toLongLong();
    }

    // The log without its times.
    QString plain_log() const {
        return QString::fromLatin1(testing::read_file(set_.log_path))
            .remove(QRegularExpression(QStringLiteral("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
    }
    // What the log says from the first source on: before it, what a run deleted of the one
    // before.
    QString sources_log() const {
        const QString log = plain_log();
        return log.mid(log.indexOf(QStringLiteral("*****")));
    }

    bool working_folder_left() const {
        return !QDir(temp_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }
};

TEST_F(ReadAhead, AStopWhileTheNextSourcesAreReadEndsCleanlyAndTheNextRunRepairsIt) {
    ASSERT_EQ(run(), RunOutcome::succeeded);
    const qint64 clean = committed_bookings();

    front_end_->on_pending_events = [&] {
        for (const ProgressUpdate& update : front_end_->progress) {
            if (update.line1 && update.line1->startsWith("L24/2")) {
                request_stop(); // while the first source books and the next are read
            }
        }
    };
    front_end_->progress.clear();
    EXPECT_EQ(run(), RunOutcome::stopped_on_request);
    front_end_->on_pending_events = nullptr;
    EXPECT_FALSE(working_folder_left());
    // Only the first source was booked: none read ahead was logged.
    EXPECT_EQ(plain_log().count(QStringLiteral("L18/8")), 1) << plain_log().toStdString();
    EXPECT_LT(committed_bookings(), clean);

    clear_stop_request();
    EXPECT_EQ(run(), RunOutcome::succeeded);
    EXPECT_EQ(committed_bookings(), clean);
    EXPECT_FALSE(working_folder_left());
}

// A source the server cannot read is met in its turn, whether it was tried ahead or not: the
// same messages, the same log, the same outcome and bookings.
TEST_F(ReadAhead, ASourceThatCannotBeReadIsMetInItsTurnAsWithoutReadingAhead) {
    ASSERT_EQ(run(), RunOutcome::succeeded); // both runs below then replace a run before them
    set_.source_mandants[2].bab_key.clear();
    struct Seen {
        RunOutcome outcome;
        std::vector<QString> texts;
        QString log;
        qint64 bookings;
    };
    std::vector<Seen> seen;
    for (const int read_ahead : {0, 2}) {
        set_.read_ahead = read_ahead;
        front_end_->messages.clear();
        front_end_->queue_answer(Answer::ok);  // the server cannot read the missing BAB
        front_end_->queue_answer(Answer::yes); // go on despite the misfit
        front_end_->queue_answer(Answer::no);  // keep the Mandant
        front_end_->queue_answer(Answer::no);  // keep the fiscal year
        const RunOutcome outcome = run();
        seen.push_back({outcome, front_end_->texts(), sources_log(), committed_bookings()});
        EXPECT_FALSE(working_folder_left());
    }
    EXPECT_EQ(seen[0].outcome, RunOutcome::stopped_while_booking);
    EXPECT_EQ(seen[1].outcome, seen[0].outcome);
    EXPECT_EQ(seen[1].texts, seen[0].texts);
    EXPECT_EQ(seen[1].log, seen[0].log);
    EXPECT_EQ(seen[1].bookings, seen[0].bookings);
}

} // namespace
} // namespace velukons
