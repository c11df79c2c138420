// What keeps a consolidation's bookings whole on the server side: committed keys, the commit of
// a pending group without further writes, and the run lock of a consolidation Mandant.
#include "contract/server_codes.h"
#include "server_failure.h"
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

// An account created in a group that was rolled back is gone: the server's checks of entries (a
// creation, a booking) do not find it in what they keep either.
TEST_P(RunIntegrity, AnEntryOfARolledBackGroupIsCreatedAgain) {
    login();
    active_mandant();
    add_account();
    server_state().database->lose_pending_group();
    ASSERT_EQ(slot1_->call("commit_writes"), 1006); // the loss, told
    add_account();                                  // not "the entry exists"
    ASSERT_EQ(slot1_->call("commit_writes"), 0);
    EXPECT_EQ(count_in_other_connection("accounts"), 1);
}

// A group of writes rolled back fails the next commit request, once: what was answered as booked
// is not stored. A run that takes its lock after it answers for its own writes alone.
TEST_P(RunIntegrity, ARolledBackGroupFailsTheNextCommitRequestOnceButNoRunLockedAfterIt) {
    login();
    const auto [mandant, year] = active_mandant();
    add_account();
    server_state().database->lose_pending_group();
    EXPECT_EQ(slot1_->call("commit_writes"), 1006);
    EXPECT_EQ(slot1_->call("commit_writes"), 0);

    add_account();
    server_state().database->lose_pending_group();
    QString holder = text(200);
    QString token = text(40);
    EXPECT_EQ(slot1_->call("lock_man_run", mandant, holder, token), 1006); // told there
    ASSERT_EQ(slot1_->call("lock_man_run", mandant, holder, token), 0);
    add_account();
    EXPECT_EQ(slot1_->call("commit_writes"), 0);
    EXPECT_EQ(count_in_other_connection("accounts"), 1);
    EXPECT_EQ(slot1_->call("unlock_man_run", mandant), 0);
}

// An operation that fails tells the loss of its own writes: a commit request after it has
// nothing more to tell.
TEST_P(RunIntegrity, AGroupOfTheFailingOperationAloneIsToldByItsFailure) {
    login();
    const auto [mandant, year] = active_mandant();
    int seen = 0; // the holder row's write, then its commit
    ServerDatabase::set_fault_seam([&seen] {
        if (++seen == 2) {
            throw ServerFailure(velukons::server_code::database_error,
                                QStringLiteral("Injected fault"), QStringLiteral("commit"));
        }
    });
    QString holder = text(200);
    QString token = text(40);
    EXPECT_EQ(slot1_->call("lock_man_run", mandant, holder, token), 1006);
    ServerDatabase::set_fault_seam(nullptr);
    EXPECT_EQ(slot1_->call("commit_writes"), 0);
}

// The lock belongs to the connection on both engines (on SQLite to the open lock file), so two
// connections of one process meet as two workstations do.
TEST_P(RunIntegrity, ASecondSessionIsRefusedTheRunLockAndToldWhoHoldsIt) {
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
    QString token = text(40);
    EXPECT_EQ(slot1_->call("lock_man_run", QStringLiteral("9"), holder, token), 1430);
    EXPECT_EQ(holder.trimmed(), "bert\tws7\t2026-12-13T08:15:00");

    // The holder's connection ends (its process was killed): the lock is free again once the
    // server's backend has gone, which the server does after the client has hung up.
    other.reset();
    const QDeadlineTimer deadline(10000);
    qint16 answer = 1430;
    while (answer == 1430 && !deadline.hasExpired()) {
        answer = slot1_->call("lock_man_run", QStringLiteral("9"), holder, token);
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

// Whether another run holds a Mandant is told without taking its lock: a preview looks and leaves.
TEST_P(RunIntegrity, ALockIsTestedWithoutBeingTaken) {
    login();
    QString holder = text(200);
    EXPECT_EQ(slot1_->call("test_man_run", QStringLiteral("9"), holder), 0);
    auto other = direct_database();
    ASSERT_TRUE(other->try_lock_run(9));
    EXPECT_EQ(slot1_->call("test_man_run", QStringLiteral("9"), holder), 1430);
    other.reset();
    const QDeadlineTimer deadline(10000);
    qint16 answer = 1430;
    while (answer == 1430 && !deadline.hasExpired()) {
        answer = slot1_->call("test_man_run", QStringLiteral("9"), holder);
    }
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(direct_database()->try_lock_run(9)); // the test took nothing
    QString token = text(40);
    ASSERT_EQ(slot1_->call("lock_man_run", QStringLiteral("4"), holder, token), 0);
    EXPECT_EQ(slot1_->call("test_man_run", QStringLiteral("4"), holder), 0); // its own
}

TEST_P(RunIntegrity, TheHolderAndItsTokenAreRecordedWhileTheLockIsHeld) {
    login();
    QString holder = text(200);
    QString token = text(40);
    ASSERT_EQ(slot1_->call("lock_man_run", QStringLiteral("4"), holder, token), 0);
    ASSERT_EQ(token.trimmed().size(), 32);
    auto other = direct_database();
    EXPECT_EQ(other
                  ->scalar(QStringLiteral("SELECT holder_user || ':' || token FROM run_locks "
                                          "WHERE mandant_id = 4"))
                  .toString(),
              "anna:" + token.trimmed());
    EXPECT_EQ(slot1_->call("check_man_run", QStringLiteral("4"), token), 0);
    EXPECT_EQ(slot1_->call("check_man_run", QStringLiteral("4"), QStringLiteral("other")), 1431);
    ASSERT_EQ(slot1_->call("unlock_man_run", QStringLiteral("4")), 0);
    EXPECT_FALSE(other
                     ->scalar(QStringLiteral("SELECT holder_user FROM run_locks WHERE "
                                             "mandant_id = 4"))
                     .isValid());
    EXPECT_EQ(slot1_->call("check_man_run", QStringLiteral("4"), token), 1431);
}

// A connection opened anew has lost the locks of the old one: the run that took the lock hears
// it, the Mandant takes no further write from this process, and the holder row of a run that
// took the lock meanwhile stays when the first gives its lock back.
TEST_P(RunIntegrity, ALockLostWithItsConnectionStopsEveryWriteIntoTheMandant) {
    login();
    const auto [mandant, year] = active_mandant();
    QString holder = text(200);
    QString token = text(40);
    ASSERT_EQ(slot1_->call("lock_man_run", mandant, holder, token), 0);
    add_account();

    open_server_database(server_state().database->connection());
    login();
    ASSERT_EQ(slot1_->call("set_act_man", mandant), 0);
    ASSERT_EQ(slot1_->call("set_act_byr", year), 0);
    EXPECT_EQ(slot1_->call("check_man_run", mandant, token), 1431);
    QString key = text();
    EXPECT_EQ(slot2_->call("set_kkon_info", 1, key, QStringLiteral("4100"), QStringLiteral("x"),
                           QString(), QString(), QString(), QStringLiteral("kar"), QString(), 1, 0,
                           500),
              1431);
    EXPECT_EQ(slot3_->call("del_rohbuc_range", QStringLiteral("01.01.2026"),
                           QStringLiteral("31.12.2026"), 500, 0, 0, 0, 0.0, QString()),
              1431);
    EXPECT_EQ(slot1_->call("del_byr", year), 1431);

    // Another run takes the free lock; the first one's release leaves that run's row alone.
    auto other = direct_database();
    const qint64 id = mandant.toLongLong();
    ASSERT_TRUE(other->try_lock_run(id));
    other->before_write();
    other->run(QStringLiteral("DELETE FROM run_locks WHERE mandant_id = ?"), {id});
    other->run(QStringLiteral("INSERT INTO run_locks (mandant_id, holder_user, holder_host, "
                              "holder_pid, started, token) VALUES (?, 'bert', 'ws7', 1, "
                              "'2026-12-13T08:15:00', 'bert-token')"),
               {id});
    other->after_write();
    other->flush();
    EXPECT_EQ(slot1_->call("unlock_man_run", mandant), 0);
    EXPECT_EQ(
        other->scalar(QStringLiteral("SELECT token FROM run_locks WHERE mandant_id = ?"), {id})
            .toString(),
        "bert-token");
    // Given back, the lock no longer fences the Mandant.
    key = text();
    EXPECT_EQ(slot2_->call("set_kkon_info", 1, key, QStringLiteral("4100"), QStringLiteral("x"),
                           QString(), QString(), QString(), QStringLiteral("kar"), QString(), 1, 0,
                           500),
              0);
}

// Activating the profile that is open (a second login of the same run) keeps its connection,
// and with it the lock.
TEST_P(RunIntegrity, ActivatingTheOpenProfileAgainKeepsTheLock) {
    if (GetParam() != Engine::postgresql) {
        GTEST_SKIP() << "the embedded default database has no profile to activate";
    }
    login();
    QString holder = text(200);
    QString token = text(40);
    ASSERT_EQ(slot1_->call("lock_man_run", QStringLiteral("4"), holder, token), 0);
    ASSERT_EQ(slot1_->call("Logout"), 0);
    ASSERT_EQ(slot1_->call("set_act_ces", QStringLiteral("gruppe")), 0);
    login();
    EXPECT_EQ(slot1_->call("check_man_run", QStringLiteral("4"), token), 0);
    EXPECT_FALSE(direct_database()->try_lock_run(4));
}

// The row a killed run left is removed by the next run; a live run's row stays.
TEST_P(RunIntegrity, StaleHolderRowsAreReleasedAndLiveOnesKept) {
    login();
    auto live = direct_database();
    ASSERT_TRUE(live->try_lock_run(7));
    live->before_write();
    for (const int mandant : {7, 8}) {
        live->run(QStringLiteral("INSERT INTO run_locks (mandant_id, holder_user, holder_host, "
                                 "holder_pid, started) VALUES (?, 'bert', 'ws7', 1, "
                                 "'2026-12-13T08:15:00')"),
                  {mandant});
    }
    live->after_write();
    live->flush();
    qint32 released = -1;
    ASSERT_EQ(slot1_->call("release_stale_run_locks", released), 0);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(
        live->scalar(QStringLiteral("SELECT COUNT(*) FROM run_locks WHERE mandant_id = 7")).toInt(),
        1);
    EXPECT_EQ(
        live->scalar(QStringLiteral("SELECT COUNT(*) FROM run_locks WHERE mandant_id = 8")).toInt(),
        0);
    EXPECT_FALSE(direct_database()->try_lock_run(7)); // still the live run's
}

INSTANTIATE_TEST_SUITE_P(Engines, RunIntegrity, ::testing::ValuesIn(test_engines()), engine_name);

} // namespace
} // namespace veluserver::testing
