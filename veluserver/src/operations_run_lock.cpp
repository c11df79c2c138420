// The run lock of a consolidation Mandant and the commit a caller asks for before it reports.
#include "operation_support.h"
#include "return_codes.h"
#include "server_failure.h"
#include "server_state.h"
#include "velu_server_object.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <functional>

namespace veluserver {
namespace {

// Holder rows are committed on their own, so that another process sees at once who holds the
// lock.
void write_alone(ServerDatabase& db, const std::function<void()>& write) {
    db.flush();
    db.hold_commits();
    db.before_write();
    write();
    db.after_write();
    db.flush();
}

void write_holder(ServerDatabase& db, qint64 mandant, const QString& user) {
    write_alone(db, [&] {
        db.run(QStringLiteral("DELETE FROM run_locks WHERE mandant_id = ?"), {mandant});
        db.run(QStringLiteral("INSERT INTO run_locks (mandant_id, holder_user, holder_host, "
                              "holder_pid, started) VALUES (?, ?, ?, ?, ?)"),
               {mandant, user, QSysInfo::machineHostName(), QCoreApplication::applicationPid(),
                QDateTime::currentDateTime().toString(Qt::ISODate)});
    });
}

// "user \t host \t start" of the run that holds the lock; empty fields when it left no row.
QString holder_of(ServerDatabase& db, qint64 mandant) {
    QSqlQuery& query = db.run(QStringLiteral("SELECT holder_user, holder_host, started FROM "
                                             "run_locks WHERE mandant_id = ?"),
                              {mandant});
    QString holder = QStringLiteral("\t\t");
    if (query.next()) {
        holder = query.value(0).toString() + u'\t' + query.value(1).toString() + u'\t' +
                 query.value(2).toString();
    }
    query.finish();
    return holder;
}

} // namespace

qint16 VeluServerObject::lock_man_run(Args& a) {
    a.expect_count(2);
    ServerDatabase& db = session_database();
    const qint64 mandant = id_of_key(a.text(1));
    ServerState& state = server_state();
    if (state.run_locks.contains(mandant)) {
        return code::ok;
    }
    if (!db.try_lock_run(mandant)) {
        a.fill_text(2, holder_of(db, mandant));
        throw ServerFailure(code::run_locked,
                            QStringLiteral("Another run consolidates into this Mandant"),
                            key_of_id(mandant));
    }
    state.run_locks.insert(mandant);
    try {
        write_holder(db, mandant, state.user);
    } catch (const ServerFailure&) {
        db.unlock_run(mandant);
        state.run_locks.remove(mandant);
        throw;
    }
    return code::ok;
}

qint16 VeluServerObject::unlock_man_run(Args& a) {
    a.expect_count(1);
    ServerDatabase& db = session_database();
    const qint64 mandant = id_of_key(a.text(1));
    ServerState& state = server_state();
    if (!state.run_locks.remove(mandant)) {
        return code::ok;
    }
    write_alone(db, [&] {
        db.run(QStringLiteral("DELETE FROM run_locks WHERE mandant_id = ?"), {mandant});
    });
    db.unlock_run(mandant);
    return code::ok;
}

qint16 VeluServerObject::commit_writes(Args& a) {
    a.expect_count(0);
    session_database().flush();
    return code::ok;
}

} // namespace veluserver
