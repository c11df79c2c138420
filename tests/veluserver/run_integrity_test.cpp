// What keeps a consolidation's bookings whole on the server side: committed keys, the commit of
// a pending group without further writes, and the run lock of a consolidation Mandant.
#include "server_fixture.h"
#include "server_state.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

namespace veluserver::testing {
namespace {

class RunIntegrity : public ServerTest {
protected:
    qint64 count_in_other_connection(const QString& table) const {
        auto other = direct_database();
        return other->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    // One write that joins the pending group.
    void add_account() {
        QString key = text();
        ASSERT_EQ(slot2_->call("set_kkon_info", 1, key, QStringLiteral("4000"), QStringLiteral("x"),
                               QString(), QString(), QString(), QStringLiteral("kar"), QString(), 1,
                               0, 500),
                  0);
    }
};

TEST_P(RunIntegrity, AKeyIsCommittedBeforeItIsHandedOutAndNeverHandedOutTwice) {
    login();
    const auto [mandant, year] = active_mandant();
    // A run killed now loses the server's pending group; the keys it stored must still name
    // these records, and the next creation must not take them.
    server_state().database->discard_pending();
    EXPECT_EQ(count_in_other_connection("mandants"), 1);
    EXPECT_EQ(count_in_other_connection("fiscal_years"), 1);
    QString next = text();
    ASSERT_EQ(
        slot1_->call("set_man_info", 1, next, QStringLiteral("Andere"), QString(), QString(), 500),
        0);
    EXPECT_NE(next.trimmed(), mandant);
}

TEST_P(RunIntegrity, APendingGroupIsCommittedSoonWithoutFurtherWrites) {
    login();
    active_mandant();
    add_account();
    EXPECT_EQ(count_in_other_connection("accounts"), 0);
    // The program idles in its event loop (a message box, the editor): the group is committed.
    const QDeadlineTimer deadline(2000);
    while (count_in_other_connection("accounts") == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(count_in_other_connection("accounts"), 1);
}

TEST_P(RunIntegrity, CommitWritesMakesEveryPendingWriteVisible) {
    login();
    active_mandant();
    add_account();
    ASSERT_EQ(slot1_->call("commit_writes"), 0);
    EXPECT_EQ(count_in_other_connection("accounts"), 1);
}

// The lock belongs to the connection (PostgreSQL) or the process (SQLite). Two connections of one
// process meet as two workstations only on PostgreSQL; the command-line tests run two processes
// on SQLite.
TEST_P(RunIntegrity, ASecondSessionIsRefusedTheRunLockAndToldWhoHoldsIt) {
    if (GetParam() != Engine::postgresql) {
        GTEST_SKIP() << "SQLite's run lock is per process; see the command-line tests";
    }
    login();
    auto other = direct_database();
    ASSERT_TRUE(other->try_lock_run(9));
    other->before_write();
    other->run(QStringLiteral("INSERT INTO run_locks (mandant_id, holder_user, holder_host, "
                              "holder_pid, started) VALUES (9, 'bert', 'ws7', 1, "
                              "'2026-12-13T08:15:00')"));
    other->after_write();
    other->flush();

    QString holder = text(200);
    EXPECT_EQ(slot1_->call("lock_man_run", QStringLiteral("9"), holder), 1430);
    EXPECT_EQ(holder.trimmed(), "bert\tws7\t2026-12-13T08:15:00");

    // The holder's connection ends (its process was killed): the lock is free again once the
    // server's backend has gone, which the server does after the client has hung up.
    other.reset();
    const QDeadlineTimer deadline(10000);
    qint16 answer = 1430;
    while (answer == 1430 && !deadline.hasExpired()) {
        answer = slot1_->call("lock_man_run", QStringLiteral("9"), holder);
        if (answer == 1430) {
            QThread::msleep(50);
        }
    }
    ASSERT_EQ(answer, 0);
    auto third = direct_database();
    EXPECT_FALSE(third->try_lock_run(9));
    EXPECT_EQ(slot1_->call("unlock_man_run", QStringLiteral("9")), 0);
    EXPECT_TRUE(third->try_lock_run(9));
}

TEST_P(RunIntegrity, TheHolderIsRecordedWhileTheLockIsHeld) {
    login();
    QString holder = text(200);
    ASSERT_EQ(slot1_->call("lock_man_run", QStringLiteral("4"), holder), 0);
    auto other = direct_database();
    EXPECT_EQ(other
                  ->scalar(QStringLiteral("SELECT holder_user FROM run_locks WHERE "
                                          "mandant_id = 4"))
                  .toString(),
              "anna");
    ASSERT_EQ(slot1_->call("unlock_man_run", QStringLiteral("4")), 0);
    EXPECT_FALSE(other
                     ->scalar(QStringLiteral("SELECT holder_user FROM run_locks WHERE "
                                             "mandant_id = 4"))
                     .isValid());
}

INSTANTIATE_TEST_SUITE_P(Engines, RunIntegrity, ::testing::ValuesIn(test_engines()), engine_name);

} // namespace
} // namespace veluserver::testing
