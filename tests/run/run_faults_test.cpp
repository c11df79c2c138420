// Runs of a small set (two source Mandanten, a previous run to delete) against the stand-in server
// on both engines, with the server failing at every write in turn, its connection opened anew or
// ended under way, and statements refused: a run never reports or stores a success over figures
// that are not whole, leaves no lock and no working folder behind, and the next run repairs it.
#include "common/run_log.h"
#include "demo_data.h"
#include "demo_server.h"
#include "platform/automation.h"
#include "platform/stop_request.h"
#include "postgres_cluster.h"
#include "profiles.h"
#include "program_contract.h"
#include "register_server.h"
#include "run/run_driver.h"
#include "run/run_summary.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "server_database.h"
#include "server_failure.h"
#include "server_state.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "store.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velukons {
namespace {

using veluserver::ConnectionSpec;
using veluserver::ServerDatabase;

enum class Engine { sqlite, postgresql };

void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::sqlite ? "SQLite" : "PostgreSQL");
}

std::string engine_name(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::sqlite ? "SQLite" : "PostgreSQL";
}

SourceMandant yearly_source(const char* text, const char* mandant, const char* year) {
    SourceMandant source = testing::demo_source_mandant();
    source.mandant_text = QString::fromUtf8(text);
    source.bab_text = QStringLiteral("Ist Jahr");
    source.mandant_key = QLatin1String(mandant);
    source.fiscal_year_key = QLatin1String(year);
    source.bab_key = QStringLiteral("%1_40_4").arg(QLatin1String(mandant));
    source.design_key = QStringLiteral("40");
    return source;
}

// A demo group on the engine under test, the set consolidated once: the previous run to delete.
class RunOfASmallSet : public testing::SessionFixture {
protected:
    virtual Engine engine() const = 0;

    void SetUp() override {
        SessionFixture::SetUp();
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
        qputenv("VELUSERVER_DB", folder_.filePath("velu.db").toLocal8Bit());
        qputenv("VELUSERVER_PROFILES", folder_.filePath("profiles.ini").toLocal8Bit());
        veluserver::reset_server_state();
        veluserver::register_veluserver();
        set_ = testing::demo_run_set(folder_);
        if (engine() == Engine::postgresql) {
            if (!veluserver::testing::test_postgresql()) {
                if (qEnvironmentVariableIsSet("CI")) {
                    FAIL() << "no PostgreSQL cluster: run the tests through scripts/test.sh";
                }
                GTEST_SKIP() << "no PostgreSQL cluster (scripts/with-postgres.sh starts one)";
            }
            connection_ = *veluserver::testing::test_postgresql();
            ASSERT_TRUE(veluserver::testing::empty_postgresql(connection_));
            veluserver::write_profile({QStringLiteral("Gruppe"), connection_});
            set_.store_profile = 1;
            set_.profile_name = QStringLiteral("Gruppe");
        } else {
            connection_.path = folder_.filePath("velu.db");
        }
        {
            ServerDatabase db(connection_);
            veluserver::create_demo_group(db, 1);
            veluserver::set_user(db, "anna", "geheim");
            db.flush();
        }
        run_log_state() = RunLogState();
        set_.periodicity_code = QStringLiteral("4");
        set_.cutoff_period = QStringLiteral("1");
        set_.source_mandants = {yearly_source("1 / Nordwerk GmbH", "1", "2"),
                                yearly_source("2 / Südhaus AG", "2", "3")};
        // What Südhaus charges Nordwerk, booked there on a cost object, is eliminated: the faults
        // meet the eliminations' booking after the last source too.
        set_.rules.eliminations.rules = {{{"2", "8200", {}, {}}, {"1", "4000", {}, "720"}}};
        file_path_ = folder_.filePath("set.kno");
        ASSERT_TRUE(write_saveset(set_, file_path_));
        ASSERT_EQ(run(), RunOutcome::succeeded) << testing::read_file(set_.log_path).toStdString();
        const QByteArray log = testing::read_file(set_.log_path);
        ASSERT_TRUE(log.contains("\r\n  L45/2 ") && !log.contains("L45/2 0,00"))
            << log.toStdString();
        clean_ = bookings();
        ASSERT_FALSE(clean_.isEmpty());
    }

    void TearDown() override {
        ServerDatabase::set_fault_seam(nullptr);
        veluserver::server_state().write_observer = nullptr;
        clear_stop_request();
        server_session() = ServerSession();
        veluserver::reset_server_state();
        qunsetenv("VELUSERVER_DB");
        qunsetenv("VELUSERVER_PROFILES");
        qunsetenv("TMPDIR");
        SessionFixture::TearDown();
    }

    RunOutcome run(RunSummary* summary = nullptr) {
        // Each run reads the set as a run started anew would.
        ConsolidationSet set;
        EXPECT_TRUE(open_saveset(file_path_, set));
        set_ = set;
        bool modified = false;
        testing::ScopedScriptedFrontEnd front_end;
        front_end_ = &*front_end;
        const RunOutcome outcome =
            run_consolidation(set_, file_path_, modified, view_, RunMode::real, {}, summary);
        shown_ = front_end->texts();
        front_end_ = nullptr;
        return outcome;
    }

    // The bookings of the consolidation year as another connection sees them, without their keys.
    QStringList bookings() const {
        ServerDatabase db(connection_);
        QStringList rows;
        db.each_row(
            QStringLiteral("SELECT booking_date, value_date, text1, text2, amount, account, "
                           "cost_centre, cost_object, side, kind, origin FROM bookings "
                           "WHERE mandant_id = ? AND fiscal_year_id = ?"),
            {set_.target_mandant_key.toLongLong(), set_.target_fiscal_year_key.toLongLong()},
            [&rows](const veluserver::ResultRow& row) {
                QStringList fields;
                for (int column = 0; column < 11; ++column) {
                    fields << (column == 4 ? QString::number(row.number(column), 'f', 2)
                                           : row.text(column));
                }
                rows << fields.join(u'|');
            });
        rows.sort();
        return rows;
    }

    qint64 count(const QString& sql) const {
        ServerDatabase db(connection_);
        return db.scalar(sql).toLongLong();
    }

    QString stored_status() const {
        ConsolidationSet stored;
        EXPECT_TRUE(open_saveset(file_path_, stored));
        return stored.last_run_status;
    }

    // The status as an editor of another language reads it.
    QString stored_status_code() const {
        ConsolidationSet stored;
        EXPECT_TRUE(open_saveset(file_path_, stored));
        return stored.last_run_status_code;
    }

    // Nothing of a run is left once it ended: no holder row, no engine lock, no lock file, no
    // working folder.
    void expect_nothing_left(bool row_may_stay = false) const {
        if (!row_may_stay) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM run_locks")), 0);
        }
        ServerDatabase other(connection_);
        EXPECT_TRUE(other.try_lock_run(set_.target_mandant_key.toLongLong()));
        // Given back at once: PostgreSQL frees a closed connection's locks only when its backend
        // has ended, which the next run of the test would otherwise race.
        other.unlock_run(set_.target_mandant_key.toLongLong());
        EXPECT_TRUE(QDir(temp_.path())
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty());
        EXPECT_FALSE(QFile::exists(file_path_ + ".lock"));
        EXPECT_FALSE(QFile::exists(set_.log_path + ".lock"));
    }

    void expect_repaired() {
        EXPECT_EQ(run(), RunOutcome::succeeded);
        EXPECT_EQ(bookings(), clean_);
        EXPECT_EQ(stored_status(), "L14/18");
        EXPECT_EQ(stored_status_code(), "succeeded");
    }

    bool shown(const QString& start) const {
        return std::any_of(shown_.begin(), shown_.end(),
                           [&](const QString& text) { return text.startsWith(start); });
    }

    QTemporaryDir temp_;
    ConnectionSpec connection_;
    ConsolidationSet set_;
    QString file_path_;
    PlainRunView view_;
    QStringList clean_;
    testing::ScriptedFrontEnd* front_end_ = nullptr;
    std::vector<QString> shown_;
};

class RunFaults : public RunOfASmallSet, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};

// The writes whose failure leaves the run's result as it is: they come after it is stored, or
// only tidy up after other runs.
bool after_the_result(const QString& operation) {
    return operation == u"unlock_man_run" || operation == u"release_stale_run_locks";
}

// Every write and every commit of writes the database is asked for, as the engine would fail it
// (a full disk, a refused statement): the group since the last commit is lost with it.
TEST_P(RunFaults, AFailureAtAnyServerWriteIsNeverASuccessAndTheNextRunRepairsIt) {
    int writes = 0;
    ServerDatabase::set_fault_seam([&] { ++writes; });
    ASSERT_EQ(run(), RunOutcome::succeeded);
    ASSERT_GT(writes, 20);
    const int last = writes;
    QString operation;
    veluserver::server_state().write_observer = [&](const QString& name) { operation = name; };
    for (int k = 1; k <= last; ++k) {
        int seen = 0;
        QString failed;
        ServerDatabase::set_fault_seam([&] {
            if (++seen == k) {
                failed = operation;
                throw veluserver::ServerFailure(veluserver::code::database_error,
                                                QStringLiteral("Injected fault"), operation);
            }
        });
        RunSummary summary;
        const RunOutcome outcome = run(&summary);
        ServerDatabase::set_fault_seam(nullptr);
        SCOPED_TRACE(
            QStringLiteral("write %1 of %2, in %3").arg(k).arg(last).arg(failed).toStdString());
        ASSERT_FALSE(failed.isEmpty());
        const QStringList stored = bookings();
        const bool whole = stored == clean_;
        // What the run says it wrote is stored (beside what a broken-off deletion left), and
        // nothing is booked on top of a previous run's bookings whose deletion was undone.
        EXPECT_LE(summary.bookings, stored.size());
        EXPECT_LE(stored.size(), clean_.size());
        if (outcome == RunOutcome::succeeded) {
            EXPECT_TRUE(after_the_result(failed));
            EXPECT_TRUE(whole);
        } else if (outcome == RunOutcome::stopped_before_booking) {
            EXPECT_TRUE(whole); // nothing was changed, and the set says what it said
        } else {
            EXPECT_NE(stored_status(), "L14/18") << "outcome " << static_cast<int>(outcome);
            EXPECT_NE(stored_status_code(), "succeeded");
        }
        // A holder row whose deletion failed may stay: it names a run that is gone, and the next
        // run removes it.
        expect_nothing_left(failed == u"unlock_man_run");
        expect_repaired();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM run_locks")), 0);
        if (HasFailure()) {
            break;
        }
    }
}

// A group commit the server makes on its own inside a booking fails: the group's bookings, each
// answered as booked, are gone, and the run says so instead of counting them.
TEST_P(RunFaults, AGroupCommitThatFailsInsideABookingTakesItsBookingsOutOfTheCount) {
    const qint64 fail_at = clean_.size() * 3 / 4;
    qint64 booked = 0;
    int seam_calls_left = 0; // the booking's write, then its commit
    veluserver::server_state().write_observer = [&](const QString& operation) {
        if (operation == u"set_rohbuc_info" && ++booked == fail_at) {
            // Old enough that the booking's own write commits the group.
            QThread::msleep(300);
            seam_calls_left = 2;
        }
    };
    ServerDatabase::set_fault_seam([&] {
        if (seam_calls_left > 0 && --seam_calls_left == 0) {
            throw veluserver::ServerFailure(veluserver::code::database_error,
                                            QStringLiteral("Injected fault"),
                                            QStringLiteral("commit"));
        }
    });
    RunSummary summary;
    EXPECT_EQ(run(&summary), RunOutcome::booking_failed);
    ServerDatabase::set_fault_seam(nullptr);
    veluserver::server_state().write_observer = nullptr;
    const qint64 stored = bookings().size();
    EXPECT_LT(stored, fail_at);
    EXPECT_EQ(summary.bookings, stored);
    expect_repaired();
}

// An error no routine expected, in the middle of the bookings: the run ends as failed (never as
// stopped before booking), stores that, and its summary says it first.
TEST_P(RunFaults, AnUnexpectedErrorWhileBookingEndsTheRunAsFailed) {
    int booked = 0;
    veluserver::server_state().write_observer = [&](const QString& operation) {
        if (operation == u"set_rohbuc_info" && ++booked == 30) {
            throw std::runtime_error("unexpected");
        }
    };
    ConsolidationSet set;
    ASSERT_TRUE(open_saveset(file_path_, set));
    bool modified = false;
    testing::ScopedScriptedFrontEnd front_end;
    RunSummary summary;
    EXPECT_EQ(run_consolidation(set, file_path_, modified, view_, RunMode::real, {}, &summary),
              RunOutcome::booking_failed);
    veluserver::server_state().write_observer = nullptr;
    EXPECT_EQ(stored_status(), "L15/2");
    EXPECT_TRUE(testing::read_file(set_.log_path).contains("L15/3"));
    const QStringList lines = run_summary_lines(summary);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "L35/1 L36/11");
    EXPECT_TRUE(lines[1].startsWith("L35/2 Konzern (" + set.target_mandant_key + ")"));
    expect_nothing_left();
    expect_repaired();
}

// A connection opened anew under way (a second login, a reconnect) has lost the run's lock: the
// run books nothing more and ends as one whose lock was taken.
TEST_P(RunFaults, ARunWhoseConnectionIsOpenedAnewBooksNothingAfterIt) {
    int booked = 0;
    qint64 committed_then = -1;
    veluserver::server_state().write_observer = [&](const QString& operation) {
        if (operation == u"set_rohbuc_info" && ++booked == 40) {
            const ConnectionSpec same_database = veluserver::server_state().database->connection();
            veluserver::open_server_database(same_database);
            committed_then = count(QStringLiteral("SELECT COUNT(*) FROM bookings"));
        }
    };
    EXPECT_EQ(run(), RunOutcome::locked_by_other_run);
    veluserver::server_state().write_observer = nullptr;
    ASSERT_GE(committed_then, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bookings")), committed_then);
    EXPECT_EQ(stored_status(), "L26/7");
    EXPECT_TRUE(shown("L36/1\n"));
    EXPECT_TRUE(testing::read_file(set_.log_path).contains("L36/1"));
    expect_nothing_left();
    expect_repaired();
}

// The same while the eliminations are booked, after the last source: they are neither committed
// nor told as taken out.
TEST_P(RunFaults, ARunWhoseConnectionIsOpenedAnewWhileItEliminatesTellsNoElimination) {
    int booked = 0;
    // At the run's last booking, which is the eliminations'.
    const int last = static_cast<int>(clean_.size());
    veluserver::server_state().write_observer = [&](const QString& operation) {
        if (operation == u"set_rohbuc_info" && ++booked == last) {
            veluserver::open_server_database(veluserver::server_state().database->connection());
        }
    };
    EXPECT_EQ(run(), RunOutcome::locked_by_other_run);
    veluserver::server_state().write_observer = nullptr;
    const QByteArray log = testing::read_file(set_.log_path);
    EXPECT_FALSE(log.contains("L45/2")) << log.toStdString();
    EXPECT_TRUE(log.contains("\r\nL45/12\r\n")) << log.toStdString();
    EXPECT_FALSE(shown("L45/2"));
    EXPECT_FALSE(std::any_of(shown_.begin(), shown_.end(),
                             [](const QString& text) { return text.contains("L45/2"); }));
    expect_nothing_left();
    expect_repaired();
}

// A source whose chart of accounts cannot be exported is not booked, and never vanishes: the log
// names it, the reconciliation shows what its BAB holds against nothing booked, and the run ends
// as failed.
class WithoutTheFirstChart : public AutomationObject {
public:
    qint16 invoke(const QString& operation, AutomationArguments& a) override {
        if (operation == u"get_kkpl_count" && ++charts_ == 1) {
            a.integer(1) = 0;
            return 0;
        }
        return inner_->invoke(operation, a);
    }

private:
    int charts_ = 0;
    std::unique_ptr<AutomationObject> inner_ = create_object(QStringLiteral("Velu.Server"));
};

TEST_P(RunFaults, ASourceWithoutItsChartIsNamedShownAndFailsTheRun) {
    register_progid(QStringLiteral("Velu.Server2"),
                    [] { return std::make_unique<WithoutTheFirstChart>(); });
    server_session() = ServerSession();
    const RunOutcome outcome = run();
    unregister_progid(QStringLiteral("Velu.Server2"));
    veluserver::register_veluserver();
    EXPECT_EQ(outcome, RunOutcome::booking_failed);
    EXPECT_EQ(stored_status(), "L15/2");
    const QString log = QString::fromUtf8(testing::read_file(set_.log_path));
    EXPECT_TRUE(log.contains("L36/8 1 / Nordwerk GmbH")) << log.toStdString();
    const QRegularExpression shown_in_proof(
        QStringLiteral("\r\n1 / Nordwerk GmbH: L32/2 [0-9.]+,[0-9]+, L32/3 0,00, L32/4 -"));
    EXPECT_TRUE(log.contains(shown_in_proof)) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("\\r\\n2 / S.+dhaus AG: L32/2"))));
    expect_nothing_left();
}

// A server that misbehaves while it answers success: a trigger does to one booking (or to all)
// what a faulty server would. The proof names what went wrong, and the run never reports success.
struct Misbehaviour {
    const char* name;
    // Over NEW; "{victim}" is a voucher of the first source, "{last}" the run's last voucher.
    const char* condition;
    const char* statement; // both engines take it, but for a refusal
    RunOutcome outcome;
    const char* named; // what the log names ("{account}": the victim's account)
};

const Misbehaviour misbehaviours[] = {
    {"amount_changed", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET amount = amount + 1 WHERE id = NEW.id", RunOutcome::proof_differs,
     "L31/14 {account}, "},
    {"dropped", "NEW.voucher_number = {victim}", "DELETE FROM bookings WHERE id = NEW.id",
     RunOutcome::proof_differs, "L31/14 {account}, "},
    // PostgreSQL takes the bookings in groups: the refused one is lost with its group, and the log
    // names the refusal and the writes undone, not the one booking.
    {"refused", "NEW.voucher_number = {victim}", "", RunOutcome::booking_failed, "refused"},
    {"duplicated", "NEW.voucher_number = {victim} AND NEW.marker = 'f'",
     "INSERT INTO bookings (mandant_id, fiscal_year_id, mode, marker, voucher, voucher_number, "
     "booking_date, value_date, text1, text2, amount, account, cost_centre, cost_object, n13, "
     "t14, t15, side, n17, kind, origin) SELECT mandant_id, fiscal_year_id, mode, 'x', voucher, "
     "voucher_number, booking_date, value_date, text1, text2, amount, account, cost_centre, "
     "cost_object, n13, t14, t15, side, n17, kind, origin FROM bookings WHERE id = NEW.id",
     RunOutcome::proof_differs, "L31/14 {account}, "},
    {"moved_to_another_voucher", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET voucher_number = 999999 WHERE id = NEW.id", RunOutcome::proof_differs,
     "L37/9 1, "},
    {"account_changed", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET account = '4999' WHERE id = NEW.id", RunOutcome::proof_differs,
     "L31/14 4999, "},
    {"kind_changed", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET kind = CASE WHEN kind = 'kst' THEN 'ktr' ELSE 'kst' END WHERE id = "
     "NEW.id",
     RunOutcome::proof_differs, "L31/14 {account}, "},
    {"side_changed", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET side = CASE WHEN side = 's' THEN 'h' ELSE 's' END WHERE id = NEW.id",
     RunOutcome::proof_differs, "L31/14 {account}, "},
    {"date_changed", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET booking_date = '2026-06-30' WHERE id = NEW.id", RunOutcome::proof_differs,
     "(30.06.2026)"},
    {"fiscal_year_changed", "NEW.voucher_number = {victim}",
     "UPDATE bookings SET fiscal_year_id = 3 WHERE id = NEW.id", RunOutcome::proof_differs,
     "L31/14 {account}, "},
    {"sub_cent_drift", "NEW.marker = 'f'",
     "UPDATE bookings SET amount = amount + 0.002 WHERE id = NEW.id", RunOutcome::proof_differs,
     "L37/6 "},
    {"earlier_source_deleted_later", "NEW.voucher_number = {last}",
     "DELETE FROM bookings WHERE voucher_number = {victim}", RunOutcome::proof_differs,
     "L37/7 L31/13 "},
};

class MisbehavingServer : public RunOfASmallSet,
                          public ::testing::WithParamInterface<std::tuple<Engine, Misbehaviour>> {
protected:
    Engine engine() const override { return std::get<0>(GetParam()); }

    // A trigger after each insert into the bookings that meets condition.
    void install(const QString& condition, const QString& statement) const {
        ServerDatabase db(connection_);
        if (engine() == Engine::sqlite) {
            db.execute(QStringLiteral("CREATE TRIGGER fault AFTER INSERT ON bookings FOR EACH ROW "
                                      "WHEN %1 BEGIN %2; END")
                           .arg(condition, statement));
            return;
        }
        db.execute(QStringLiteral("CREATE FUNCTION fault() RETURNS trigger AS $$ BEGIN %1; "
                                  "RETURN NULL; END $$ LANGUAGE plpgsql")
                       .arg(statement));
        db.execute(QStringLiteral("CREATE TRIGGER fault AFTER INSERT ON bookings FOR EACH ROW "
                                  "WHEN (%1) EXECUTE FUNCTION fault()")
                       .arg(condition));
    }
};

TEST_P(MisbehavingServer, IsNamedByTheProofAndNeverPassesForSuccess) {
    const Misbehaviour& fault = std::get<1>(GetParam());
    const qint64 victim = 5;
    const QString account =
        ServerDatabase(connection_)
            .scalar(QStringLiteral("SELECT account FROM bookings WHERE voucher_number = ?"),
                    {victim})
            .toString();
    const QString last = ServerDatabase(connection_)
                             .scalar(QStringLiteral("SELECT MAX(voucher_number) FROM bookings"))
                             .toString();
    const auto filled = [&](QString text) {
        return text.replace("{victim}", QString::number(victim))
            .replace("{last}", last)
            .replace("{account}", account);
    };
    QString statement = QString::fromLatin1(fault.statement);
    if (statement.isEmpty()) {
        statement = engine() == Engine::sqlite ? QStringLiteral("SELECT RAISE(ABORT, 'refused')")
                                               : QStringLiteral("RAISE EXCEPTION 'refused'");
    }
    install(filled(QString::fromLatin1(fault.condition)), filled(statement));
    EXPECT_EQ(run(), fault.outcome);
    EXPECT_EQ(stored_status(), fault.outcome == RunOutcome::proof_differs ? "L32/10" : "L15/2");
    const QString log = QString::fromLatin1(testing::read_file(set_.log_path));
    EXPECT_TRUE(log.contains(filled(QString::fromLatin1(fault.named)))) << log.toStdString();
    EXPECT_FALSE(log.contains("\r\nL32/5\r\n")) << log.toStdString(); // no "without difference"
    ServerDatabase(connection_)
        .execute(QStringLiteral("DROP TRIGGER fault") +
                 (engine() == Engine::postgresql ? QStringLiteral(" ON bookings") : QString()));
    expect_nothing_left();
    expect_repaired();
}

std::string
misbehaviour_name(const ::testing::TestParamInfo<std::tuple<Engine, Misbehaviour>>& info) {
    return std::string(std::get<1>(info.param).name) +
           (std::get<0>(info.param) == Engine::sqlite ? "_SQLite" : "_PostgreSQL");
}

INSTANTIATE_TEST_SUITE_P(Each, MisbehavingServer,
                         ::testing::Combine(::testing::Values(Engine::sqlite, Engine::postgresql),
                                            ::testing::ValuesIn(misbehaviours)),
                         misbehaviour_name);

// What PostgreSQL does to a run under way: the session is ended (a stopped cluster, an
// administrator), or a trigger refuses a deletion or an insert.
enum class PostgresFault { connection_ended, deletion_refused, booking_refused };

class PostgresFaults : public RunOfASmallSet, public ::testing::WithParamInterface<PostgresFault> {
protected:
    Engine engine() const override { return Engine::postgresql; }
    void SetUp() override {
        RunOfASmallSet::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        execute(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE "
                               "EXCEPTION 'refused by a trigger'; END $$ LANGUAGE plpgsql"));
    }
    void execute(const QString& sql) const {
        ServerDatabase db(connection_);
        db.execute(sql);
    }
};

// The connection ends in the second source, after the first was committed: what the run says it
// wrote is what the database holds.
TEST_F(PostgresFaults, AConnectionEndedMidRunCountsOnlyWhatWasCommitted) {
    const qint64 end_at = clean_.size() * 3 / 4;
    qint64 booked = 0;
    veluserver::server_state().write_observer = [&](const QString& operation) {
        if (operation == u"set_rohbuc_info" && ++booked == end_at) {
            const qint64 pid = veluserver::server_state()
                                   .database->scalar(QStringLiteral("SELECT pg_backend_pid()"))
                                   .toLongLong();
            ServerDatabase other(connection_);
            other.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        }
    };
    RunSummary summary;
    EXPECT_EQ(run(&summary), RunOutcome::booking_failed);
    veluserver::server_state().write_observer = nullptr;
    const qint64 stored = bookings().size();
    EXPECT_GT(stored, 0) << "the first source was committed";
    EXPECT_LT(stored, end_at);
    EXPECT_EQ(summary.bookings, stored);
    expect_repaired();
}

// The connection ends after the previous run's bookings were deleted but before that was
// committed: the deletion goes with it, and the log tells no booking as deleted.
TEST_F(PostgresFaults, ADeletionUndoneWithTheConnectionIsNotToldAsDone) {
    const std::size_t before = bookings().size();
    ASSERT_GT(before, 0u);
    bool deleted = false;
    bool ended = false;
    veluserver::server_state().write_observer = [&](const QString& operation) {
        if (operation == u"del_rohbuc_range") {
            deleted = true;
        } else if (deleted && !ended) {
            ended = true;
            const qint64 pid = veluserver::server_state()
                                   .database->scalar(QStringLiteral("SELECT pg_backend_pid()"))
                                   .toLongLong();
            ServerDatabase other(connection_);
            other.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        }
    };
    EXPECT_EQ(run(), RunOutcome::booking_failed);
    veluserver::server_state().write_observer = nullptr;
    ASSERT_TRUE(ended);
    EXPECT_EQ(bookings().size(), before) << "the deletion was undone";
    const QByteArray log = testing::read_file(set_.log_path);
    EXPECT_FALSE(log.contains("L37/4")) << log.toStdString();
    EXPECT_TRUE(log.contains("L26/15")) << log.toStdString();
    expect_repaired();
}

TEST_P(PostgresFaults, EndTheRunAsFailedWithTheServersWordsAndTheNextRunRepairsIt) {
    int booked = 0;
    QString trigger;
    switch (GetParam()) {
    case PostgresFault::connection_ended:
        veluserver::server_state().write_observer = [&](const QString& operation) {
            if (operation == u"set_rohbuc_info" && ++booked == 20) {
                const qint64 pid = veluserver::server_state()
                                       .database->scalar(QStringLiteral("SELECT pg_backend_pid()"))
                                       .toLongLong();
                ServerDatabase other(connection_);
                other.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
            }
        };
        break;
    case PostgresFault::deletion_refused:
        trigger = QStringLiteral("refuse_delete");
        execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON bookings FOR EACH "
                               "ROW EXECUTE FUNCTION refuse()"));
        break;
    case PostgresFault::booking_refused:
        trigger = QStringLiteral("refuse_insert");
        execute(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON bookings FOR EACH "
                               "ROW WHEN (NEW.account = '%1') EXECUTE FUNCTION refuse()")
                    .arg(clean_.last().section(u'|', 5, 5)));
        break;
    }
    EXPECT_EQ(run(), RunOutcome::booking_failed);
    veluserver::server_state().write_observer = nullptr;
    if (!trigger.isEmpty()) {
        execute(QStringLiteral("DROP TRIGGER %1 ON bookings").arg(trigger));
    }
    EXPECT_EQ(stored_status(), "L15/2");
    EXPECT_FALSE(shown("VELUDA OLE-Server Fehler"));
    EXPECT_TRUE(std::any_of(shown_.begin(), shown_.end(), [](const QString& text) {
        return text.startsWith("L16/4") && text.contains("L28/1");
    }));
    const QByteArray log = testing::read_file(set_.log_path);
    EXPECT_TRUE(log.contains("(1006)")) << log.toStdString();
    EXPECT_TRUE(log.contains("L15/3"));
    expect_nothing_left();
    expect_repaired();
}

INSTANTIATE_TEST_SUITE_P(Engines, RunFaults, ::testing::Values(Engine::sqlite, Engine::postgresql),
                         engine_name);

const char* name_of(PostgresFault fault) {
    switch (fault) {
    case PostgresFault::connection_ended:
        return "connection_ended";
    case PostgresFault::deletion_refused:
        return "deletion_refused";
    case PostgresFault::booking_refused:
        break;
    }
    return "booking_refused";
}

void PrintTo(PostgresFault fault, std::ostream* out) {
    *out << name_of(fault);
}

std::string fault_name(const ::testing::TestParamInfo<PostgresFault>& info) {
    return name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Each, PostgresFaults,
                         ::testing::Values(PostgresFault::connection_ended,
                                           PostgresFault::deletion_refused,
                                           PostgresFault::booking_refused),
                         fault_name);

} // namespace
} // namespace velukons
