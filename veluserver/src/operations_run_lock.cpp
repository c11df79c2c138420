// The run lock of a consolidation Mandant and the commit a caller asks for before it reports.
#include "contract/run_lock_operations.h"
#include "contract/session_operations.h"
#include "operation_support.h"
#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"
#include "velu_server_object.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSysInfo>
#include <functional>
#include <optional>
#include <utility>

namespace veluserver {
namespace {

// Holder rows are committed on their own, so that another process sees at once who holds the
// lock.
void write_alone(ServerDatabase& db, const std::function<void()>& write) {
    // The first flush settles whatever was pending, so the holder row does not share its fate with
    // earlier writes. The last one brings the row out before the caller goes on.
    db.flush();
    db.hold_commits();
    db.before_write();
    write();
    db.after_write();
    db.flush();
}

// Replaces the Mandant's row instead of updating it. mandant_id is the primary key of run_locks,
// so a row left by a killed run would make the INSERT fail if the DELETE did not come first. Call
// it only while holding the engine's lock, because it removes the row whoever wrote it.
void write_holder(ServerDatabase& db, qint64 mandant, const QString& user, const QString& token) {
    write_alone(db, [&] {
        db.run(QStringLiteral("DELETE FROM run_locks WHERE mandant_id = ?"), {mandant});
        db.run(QStringLiteral("INSERT INTO run_locks (mandant_id, holder_user, holder_host, "
                              "holder_pid, started, token) VALUES (?, ?, ?, ?, ?, ?)"),
               {mandant, user, QSysInfo::machineHostName(), QCoreApplication::applicationPid(),
                QDateTime::currentDateTime().toString(Qt::ISODate), token});
    });
}

// "user \t host \t start" of the run that holds the lock; empty fields when it left no row.
QString holder_of(ServerDatabase& db, qint64 mandant) {
    // The engine's lock is taken before its row is written, so a reader can arrive in between and
    // find no row, or still the one of an earlier run.
    const std::optional<QVariantList> row =
        db.first_row(QStringLiteral("SELECT holder_user, holder_host, started FROM run_locks WHERE "
                                    "mandant_id = ?"),
                     {mandant});
    if (!row || row->size() < 3) {
        // Two tabs keep the three-field shape, so that splitting at tabs yields three empty texts.
        return QStringLiteral("\t\t");
    }
    return row->at(0).toString() + u'\t' + row->at(1).toString() + u'\t' + row->at(2).toString();
}

// Joins four random 32-bit numbers as hexadecimal into 32 characters. Each is padded to 8 digits,
// so 255 becomes "000000ff" and every token has the same length.
QString new_token() {
    QString token;
    for (int i = 0; i < 4; ++i) {
        token +=
            QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    }
    return token;
}

// Being noreturn, it ends check_man_run at the failing test, so the lines after the first test may
// rely on a valid iterator.
[[noreturn]] void lock_lost(qint64 mandant, const QString& why) {
    throw ServerFailure(code::run_lock_lost, QStringLiteral("The run lock was lost: ") + why,
                        key_of_id(mandant));
}

} // namespace

// Takes the engine's lock first, then records it in the session, writes the holder row and hands
// out the token. That token is what check_man_run later compares.
qint16 VeluServerObject::lock_man_run(Args& a) {
    auto call = contract::arguments_of<contract::LockManRun>(a);
    ServerDatabase& db = session_database();
    const qint64 mandant = id_of_key(call.mandant_key);
    ServerState& state = server_state();
    const auto taken = state.run_tokens.constFind(mandant);
    // Asking again for a Mandant this session already holds answers the same token and leaves lock
    // and row untouched. Both the lock mark and the token must be there; with one missing, the
    // lock is tried anew.
    if (state.run_locks.contains(mandant) && taken != state.run_tokens.cend()) {
        call.token = taken->token;
        contract::answer(a, call);
        return code::ok;
    }
    if (!db.try_lock_run(mandant)) {
        // The holder is put into the arguments before the throw, so that the refused caller can
        // name who is running.
        call.holder = holder_of(db, mandant);
        contract::answer(a, call);
        throw ServerFailure(code::run_locked,
                            QStringLiteral("Another run consolidates into this Mandant"),
                            key_of_id(mandant));
    }
    const QString token = new_token();
    state.run_locks.insert(mandant);
    try {
        write_holder(db, mandant, state.user, token);
    } catch (const ServerFailure&) {
        // Without its row the lock would be held by a run nobody can name, so both the engine's
        // lock and the session's mark are taken back before the failure goes on.
        db.unlock_run(mandant);
        state.run_locks.remove(mandant);
        throw;
    }
    // The connection is kept beside the token, because unlock_man_run deletes the row only in the
    // database where it was written.
    state.run_tokens.insert(mandant, {db.connection(), token});
    // A run answers for its own writes from here: what was undone before is not its loss.
    state.writes_undone = false;
    db.take_undone_writes();
    call.token = token;
    contract::answer(a, call);
    return code::ok;
}

// Only asks and takes nothing, so another run may still get the lock before lock_man_run is
// called. The session's own lock does not count as an obstacle.
qint16 VeluServerObject::test_man_run(Args& a) {
    auto call = contract::arguments_of<contract::TestManRun>(a);
    ServerDatabase& db = session_database();
    const qint64 mandant = id_of_key(call.mandant_key);
    if (!server_state().run_locks.contains(mandant) && db.run_lock_held_by_other(mandant)) {
        call.holder = holder_of(db, mandant);
        contract::answer(a, call);
        throw ServerFailure(code::run_locked,
                            QStringLiteral("Another run consolidates into this Mandant"),
                            key_of_id(mandant));
    }
    return code::ok;
}

// Tests from the cheapest evidence to the strongest: the token kept in the session, the state of
// the connection, the engine's lock, and last the row in the database. Each failure has its own
// text.
qint16 VeluServerObject::check_man_run(Args& a) {
    const auto call = contract::arguments_of<contract::CheckManRun>(a);
    ServerDatabase& db = session_database();
    const qint64 mandant = id_of_key(call.mandant_key);
    const QString token = call.token.trimmed();
    ServerState& state = server_state();
    const auto taken = state.run_tokens.constFind(mandant);
    if (taken == state.run_tokens.cend() || taken->token != token) {
        lock_lost(mandant, QStringLiteral("this run did not take it"));
    }
    // An ended connection is reported as a database error, not as a lost lock, and must be tested
    // before the queries below use the database.
    if (taken->connection_ended) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("The server ended the connection to the database"),
                            key_of_id(mandant));
    }
    if (!state.run_locks.contains(mandant) || !db.run_lock_held(mandant)) {
        lock_lost(mandant, QStringLiteral("the database was opened anew"));
    }
    // The row is compared too, because a run that took the lock in the meantime has replaced it
    // with its own token through write_holder.
    const QVariant holder =
        db.scalar(QStringLiteral("SELECT token FROM run_locks WHERE mandant_id = ?"), {mandant});
    if (holder.toString() != token) {
        lock_lost(mandant, QStringLiteral("another run holds it"));
    }
    return code::ok;
}

qint16 VeluServerObject::unlock_man_run(Args& a) {
    const auto call = contract::arguments_of<contract::UnlockManRun>(a);
    ServerDatabase& db = session_database();
    const qint64 mandant = id_of_key(call.mandant_key);
    ServerState& state = server_state();
    const auto taken = state.run_tokens.constFind(mandant);
    // Unlocking without a token is no error, so a caller may unlock twice or after a failed lock.
    if (taken == state.run_tokens.cend()) {
        return code::ok;
    }
    // A copy, since removing the entry invalidates the iterator, and the token is still needed for
    // the DELETE.
    const RunToken token = *taken;
    state.run_tokens.remove(mandant);
    // Tells whether the session still counted the lock as its own; if not, the engine is not asked
    // to release it.
    const bool held = state.run_locks.remove(mandant);
    // The lock goes even where its row cannot: a row left behind names a run that is gone, and
    // the next run removes it.
    try {
        // Only this run's own row goes: a lock lost meanwhile may have passed to another run.
        if (token.database == db.connection()) {
            write_alone(db, [&] {
                db.run(QStringLiteral("DELETE FROM run_locks WHERE mandant_id = ? AND token = ?"),
                       {mandant, token.token});
            });
        }
    } catch (const ServerFailure&) {
        if (held) {
            db.unlock_run(mandant);
        }
        throw;
    }
    // Released only after the row is gone, so the next run normally finds no leftover row.
    if (held) {
        db.unlock_run(mandant);
    }
    return code::ok;
}

qint16 VeluServerObject::release_stale_run_locks(Args& a) {
    auto call = contract::arguments_of<contract::ReleaseStaleRunLocks>(a);
    ServerDatabase& db = session_database();
    ServerState& state = server_state();
    // The numbers are collected first, so that the deletions below do not change the table while
    // it is being read.
    std::vector<qint64> rows;
    db.each_row(QStringLiteral("SELECT mandant_id FROM run_locks ORDER BY mandant_id"), {},
                [&rows](const ResultRow& row) { rows.push_back(row.text(0).toLongLong()); });
    qint32 released = 0;
    for (const qint64 mandant : rows) {
        // A row whose lock nobody holds is a dead run's.
        if (state.run_locks.contains(mandant) || !db.try_lock_run(mandant)) {
            continue;
        }
        try {
            write_alone(db, [&] {
                db.run(QStringLiteral("DELETE FROM run_locks WHERE mandant_id = ?"), {mandant});
            });
        } catch (const ServerFailure&) {
            db.unlock_run(mandant);
            throw;
        }
        db.unlock_run(mandant);
        ++released;
    }
    call.released = released;
    contract::answer(a, call);
    return code::ok;
}

// Lets a caller learn, before it reports success, whether its writes really reached the database.
// Failures that happened earlier are collected first, then the pending writes are flushed.
qint16 VeluServerObject::commit_writes(Args& a) {
    contract::arguments_of<contract::CommitWrites>(a);
    ServerDatabase& db = session_database();
    // Told once: the next request answers for the writes after this one.
    const std::optional<QString> lost = db.take_deferred_failure();
    const bool undone_here = db.take_undone_writes();
    // The exchange stands on the left so that it runs even when undone_here is true; otherwise the
    // flag would survive and be told again by the next request.
    const bool undone = std::exchange(server_state().writes_undone, false) || undone_here;
    try {
        // Flushed even when a loss is already known: what is still pending gets committed, and the
        // loss is thrown afterwards.
        db.flush();
    } catch (const ServerFailure&) {
        db.take_undone_writes(); // told by this failure
        throw;
    }
    if (undone) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("Writes answered as done were undone before the commit"),
                            lost.value_or(QStringLiteral(
                                "rolled back with a failed statement, commit or connection")));
    }
    return code::ok;
}

} // namespace veluserver
