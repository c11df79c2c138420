#include "server/run_guard.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QDateTime>
#include <optional>

namespace velukons {
namespace {

constexpr qint16 no_such_record = 1004;
constexpr qint16 run_locked = 1430;
constexpr qint16 run_lock_lost = 1431;

// The locks runs of this program hold; a process runs one consolidation at a time.
int& locks_held() {
    static int held = 0;
    return held;
}

// "user \t host \t ISO start" as the server answers it, as the user reads it.
QString holder_text(const QString& holder) {
    const QStringList parts = holder.trimmed().split(u'\t');
    const QString user = parts.value(0).trimmed();
    const QString host = parts.value(1).trimmed();
    const QDateTime started = QDateTime::fromString(parts.value(2).trimmed(), Qt::ISODate);
    QString text = get_label(26, 5) + u' ' + (user.isEmpty() ? QStringLiteral("?") : user);
    if (!host.isEmpty()) {
        text += QStringLiteral(" (") + host + u')';
    }
    if (started.isValid()) {
        text +=
            QStringLiteral(", ") + format_date_time(started, QStringLiteral("dd.mm.yyyy hh:mm:ss"));
    }
    return text;
}

bool is_not_offered(const RunTimeError& error) {
    return error.number() == error_number::operation_not_supported;
}

// A lock operation on the Mandant key: its code, and the holder the server names where another
// run holds the lock (told to the user); nullopt where the server does not offer it.
std::optional<qint16> call_lock_operation(const QString& operation, const QString& key,
                                          QString& holder, QString* token = nullptr) {
    check_velusvr(ServerSlot::session);
    qint16 rc = 0;
    try {
        rc = token ? velusvr(ServerSlot::session).call(operation, key, holder, *token)
                   : velusvr(ServerSlot::session).call(operation, key, holder);
    } catch (const RunTimeError& error) {
        if (is_not_offered(error)) {
            return std::nullopt;
        }
        throw;
    }
    if (rc == run_locked) {
        set_pointer(0);
        show_message(get_label(26, 4) + u'\n' + holder_text(holder), Buttons::ok_only,
                     Icon::exclamation);
    }
    return rc;
}

} // namespace

MandantRunLock::~MandantRunLock() {
    release_all();
}

RunLockResult MandantRunLock::acquire(const QString& man_key) {
    const QString key = man_key.trimmed();
    if (key.isEmpty() || tokens_.contains(key)) {
        return RunLockResult::acquired;
    }
    QString holder(200, u' ');
    QString token(40, u' ');
    const std::optional<qint16> rc =
        call_lock_operation(QStringLiteral("lock_man_run"), key, holder, &token);
    if (!rc || *rc == no_such_record) {
        return RunLockResult::acquired;
    }
    if (*rc == run_locked) {
        return RunLockResult::held_by_other;
    }
    require_success(*rc, QStringLiteral("lock_man_run"));
    tokens_.insert(key, token.trimmed());
    ++locks_held();
    return RunLockResult::acquired;
}

RunLockCheck MandantRunLock::check() {
    for (auto lock = tokens_.cbegin(); lock != tokens_.cend(); ++lock) {
        qint16 rc = 0;
        try {
            rc = velusvr(ServerSlot::session)
                     .call(QStringLiteral("check_man_run"), lock.key(), lock.value());
        } catch (const RunTimeError& error) {
            if (is_not_offered(error)) {
                return RunLockCheck::held;
            }
            throw;
        }
        if (rc == run_lock_lost) {
            const QString why = server_explanation();
            do_log(get_label(36, 1) + QStringLiteral(" (") + why + u')', 1);
            set_pointer(0);
            show_message(get_label(36, 1) + u'\n' + get_label(36, 2), Buttons::ok_only,
                         Icon::exclamation);
            return RunLockCheck::lost;
        }
        if (rc != 0) {
            velu_error(QStringLiteral("check_man_run"), rc);
            return RunLockCheck::failed;
        }
    }
    return RunLockCheck::held;
}

void MandantRunLock::release_all() {
    // The server gives the lock back even where it cannot remove the holder row (the next run
    // removes it); a lock whose connection ended is gone already.
    for (auto lock = tokens_.cbegin(); lock != tokens_.cend(); ++lock) {
        --locks_held();
        try {
            velusvr(ServerSlot::session).call(QStringLiteral("unlock_man_run"), lock.key());
        } catch (const RunTimeError&) {
        }
    }
    tokens_.clear();
}

RunLockResult test_run_lock(const QString& man_key) {
    const QString key = man_key.trimmed();
    if (key.isEmpty()) {
        return RunLockResult::acquired;
    }
    QString holder(200, u' ');
    const std::optional<qint16> rc =
        call_lock_operation(QStringLiteral("test_man_run"), key, holder);
    if (rc && *rc == run_locked) {
        return RunLockResult::held_by_other;
    }
    if (rc && *rc != 0 && *rc != no_such_record) {
        require_success(*rc, QStringLiteral("test_man_run"));
    }
    return RunLockResult::acquired;
}

bool run_locks_held() {
    return locks_held() > 0;
}

int release_stale_run_locks() {
    check_velusvr(ServerSlot::session);
    qint32 released = 0;
    try {
        const qint16 rc =
            velusvr(ServerSlot::session).call(QStringLiteral("release_stale_run_locks"), released);
        // A server that cannot tidy up still runs: the engine's lock, not the row, decides.
        return rc == 0 ? released : 0;
    } catch (const RunTimeError& error) {
        if (is_not_offered(error)) {
            return 0;
        }
        throw;
    }
}

bool commit_server_writes() {
    check_velusvr(ServerSlot::session);
    qint16 rc = 0;
    try {
        rc = velusvr(ServerSlot::session).call(QStringLiteral("commit_writes"));
    } catch (const RunTimeError& error) {
        if (is_not_offered(error)) {
            return true;
        }
        throw;
    }
    if (rc != 0) {
        velu_error(QStringLiteral("commit_writes"), rc);
        return false;
    }
    return true;
}

} // namespace velukons
