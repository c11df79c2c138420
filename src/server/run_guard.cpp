/*
 * Takes, checks and releases a run's locks on Mandants through the session's server object, and
 * commits its writes. MandantRunLock keeps the token received for each lock, shows it to the
 * server in check() and gives the locks back in release_all(), which its destructor calls. A
 * counter shared by the whole process tells run_locks_held() whether any are out. A server that
 * lacks one of these operations raises an error, which is read here as nothing to lock, check or
 * commit, so the run goes on.
 */
#include "server/run_guard.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "contract/run_lock_operations.h"
#include "contract/server_codes.h"
#include "contract/session_operations.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QDateTime>
#include <optional>

namespace velukons {
namespace {

// The locks runs of this program hold; a process runs one consolidation at a time.
int& locks_held() {
    // Counts the tokens in all MandantRunLock objects together: acquire() adds one per token
    // stored, release_all() takes one off per token.
    static int held = 0;
    return held;
}

// "user \t host \t ISO start" as the server answers it, as the user reads it.
QString holder_text(const QString& holder) {
    // value() gives an empty text for a part that is not there, so a short answer works too:
    // user1, a tab and PC7 give the label, then user1 (PC7), without a time. Without a user a
    // question mark stands in.
    const QStringList parts = holder.trimmed().split(u'\t');
    const QString user = parts.value(0).trimmed();
    const QString host = parts.value(1).trimmed();
    const QDateTime started = QDateTime::fromString(parts.value(2).trimmed(), Qt::ISODate);
    QString text =
        get_label(label::started_by) + u' ' + (user.isEmpty() ? QStringLiteral("?") : user);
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
template <typename LockOperation>
std::optional<qint16> call_lock_operation(LockOperation& operation) {
    check_velusvr(ServerSlot::session);
    operation.holder = QString(200, u' ');
    qint16 rc = 0;
    try {
        rc = contract::call(velusvr(ServerSlot::session), operation);
    } catch (const RunTimeError& error) {
        if (is_not_offered(error)) {
            return std::nullopt;
        }
        throw;
    }
    // Only this code is told to the user here; callers judge the others themselves.
    if (rc == server_code::run_locked) {
        set_pointer(mouse_pointer::normal);
        show_message(get_label(label::target_mandant_being_booked) + u'\n' +
                         holder_text(operation.holder),
                     Buttons::ok_only, Icon::exclamation);
    }
    return rc;
}

} // namespace

MandantRunLock::~MandantRunLock() {
    release_all();
}

RunLockResult MandantRunLock::acquire(const QString& man_key) {
    const QString key = man_key.trimmed();
    // A second request for the same Mandant keeps the first token and leaves the counter alone.
    if (key.isEmpty() || tokens_.contains(key)) {
        return RunLockResult::acquired;
    }
    contract::LockManRun lock{key, QString(), QString(40, u' ')};
    const std::optional<qint16> rc = call_lock_operation(lock);
    // Nothing was locked in these cases, so no token is stored, and check() and release_all() pass
    // over this Mandant.
    if (!rc || *rc == server_code::no_such_record) {
        return RunLockResult::acquired;
    }
    if (*rc == server_code::run_locked) {
        return RunLockResult::held_by_other;
    }
    // Raises on a refusal, so the lines below store and count only a lock that was granted.
    require_success(*rc, QStringLiteral("lock_man_run"));
    tokens_.insert(key, lock.token.trimmed());
    ++locks_held();
    return RunLockResult::acquired;
}

RunLockCheck MandantRunLock::check() {
    // Stops at the first lock that is lost or cannot be checked. The tokens stay, so release_all()
    // still has to run afterwards.
    for (auto lock = tokens_.cbegin(); lock != tokens_.cend(); ++lock) {
        qint16 rc = 0;
        try {
            rc = contract::call(velusvr(ServerSlot::session),
                                contract::CheckManRun{lock.key(), lock.value()});
        } catch (const RunTimeError& error) {
            if (is_not_offered(error)) {
                return RunLockCheck::held;
            }
            throw;
        }
        if (rc == server_code::run_lock_lost) {
            const QString why = server_explanation();
            do_log(get_label(label::run_lock_lost) + QStringLiteral(" (") + why + u')',
                   log_mode::line);
            set_pointer(mouse_pointer::normal);
            show_message(get_label(label::run_lock_lost) + u'\n' +
                             get_label(label::run_ends_run_again),
                         Buttons::ok_only, Icon::exclamation);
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
        // Counted down before the call, so the counter is right even when the call fails.
        --locks_held();
        try {
            contract::call(velusvr(ServerSlot::session), contract::UnlockManRun{lock.key()});
        } catch (const RunTimeError&) {
        }
    }
    // A second call finds no tokens and does nothing, so releasing early and then destroying the
    // object counts each lock once.
    tokens_.clear();
}

RunLockResult test_run_lock(const QString& man_key) {
    const QString key = man_key.trimmed();
    if (key.isEmpty()) {
        return RunLockResult::acquired;
    }
    contract::TestManRun test{key, QString()};
    const std::optional<qint16> rc = call_lock_operation(test);
    if (rc && *rc == server_code::run_locked) {
        return RunLockResult::held_by_other;
    }
    if (rc && *rc != 0 && *rc != server_code::no_such_record) {
        require_success(*rc, QStringLiteral("test_man_run"));
    }
    // Here acquired means only that no other run was found; no token is stored and nothing needs
    // releasing.
    return RunLockResult::acquired;
}

bool run_locks_held() {
    return locks_held() > 0;
}

int release_stale_run_locks() {
    check_velusvr(ServerSlot::session);
    contract::ReleaseStaleRunLocks stale;
    try {
        const qint16 rc = contract::call(velusvr(ServerSlot::session), stale);
        // A server that cannot tidy up still runs: the engine's lock, not the row, decides.
        return rc == 0 ? stale.released : 0;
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
        rc = contract::call(velusvr(ServerSlot::session), contract::CommitWrites{});
    } catch (const RunTimeError& error) {
        // A server without the operation has nothing pending to commit, so this counts as success;
        // other errors go on to the caller.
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
