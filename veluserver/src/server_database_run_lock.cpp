// The engine locks that keep two runs off one consolidation Mandant.
#include "program_contract.h"
#include "server_database.h"
#include "server_failure.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veluserver {
namespace {

// The first key of PostgreSQL's two-key advisory locks: "VELU", so that the program's locks do
// not meet another application's on the same database.
constexpr qint32 advisory_namespace = 0x56454C55;

qint32 advisory_key(qint64 mandant_id) {
    return static_cast<qint32>(mandant_id & 0x7FFFFFFF);
}

[[noreturn]] void fail_lock(const QString& detail) {
    throw ServerFailure(code::database_error, QStringLiteral("Cannot use the run lock"), detail);
}

QString system_error() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// One byte per Mandant. The lock belongs to the open file, not to the process: a second
// connection of the same process is refused as another process is, and closing any other handle
// of the file leaves it alone. The kernel lets go of it when the process ends, however it ends.
struct flock byte_of(qint64 mandant_id, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(mandant_id);
    range.l_len = 1;
    return range;
}

} // namespace

bool ServerDatabase::try_lock_run(qint64 mandant_id) {
    if (is_postgresql()) {
        return scalar(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                      {advisory_namespace, advisory_key(mandant_id)})
            .toBool();
    }
    if (run_lock_file_ < 0) {
        const QByteArray path = QFile::encodeName(connection_.path + QStringLiteral("-runlock"));
        run_lock_file_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (run_lock_file_ < 0) {
            fail_lock(QString::fromLocal8Bit(path) + QStringLiteral(": ") + system_error());
        }
    }
    struct flock range = byte_of(mandant_id, F_WRLCK);
    if (::fcntl(run_lock_file_, F_OFD_SETLK, &range) == 0) {
        return true;
    }
    if (errno == EACCES || errno == EAGAIN) {
        return false;
    }
    fail_lock(system_error());
}

void ServerDatabase::unlock_run(qint64 mandant_id) {
    if (is_postgresql()) {
        scalar(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"),
               {advisory_namespace, advisory_key(mandant_id)});
        return;
    }
    if (run_lock_file_ < 0) {
        return;
    }
    struct flock range = byte_of(mandant_id, F_UNLCK);
    ::fcntl(run_lock_file_, F_OFD_SETLK, &range);
}

bool ServerDatabase::run_lock_held(qint64 mandant_id) {
    if (is_postgresql()) {
        return advisory_holders(mandant_id, QStringLiteral("=")) > 0;
    }
    // Only another open file sees this one's lock.
    return run_lock_file_ >= 0 && lock_file_locked(mandant_id);
}

bool ServerDatabase::run_lock_held_by_other(qint64 mandant_id) {
    if (is_postgresql()) {
        return advisory_holders(mandant_id, QStringLiteral("<>")) > 0;
    }
    if (run_lock_file_ >= 0) {
        // This connection's own lock file sees only the locks of others.
        struct flock range = byte_of(mandant_id, F_WRLCK);
        return ::fcntl(run_lock_file_, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    }
    return lock_file_locked(mandant_id);
}

qint64 ServerDatabase::advisory_holders(qint64 mandant_id, const QString& backend) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND "
                                 "granted AND classid = CAST(? AS oid) AND objid = CAST(? AS oid) "
                                 "AND objsubid = 2 AND pid %1 pg_backend_pid()")
                      .arg(backend),
                  {static_cast<qint64>(static_cast<quint32>(advisory_namespace)),
                   static_cast<qint64>(advisory_key(mandant_id))})
        .toLongLong();
}

bool ServerDatabase::lock_file_locked(qint64 mandant_id) const {
    const QByteArray path = QFile::encodeName(connection_.path + QStringLiteral("-runlock"));
    const int probe = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        return false; // no run has locked anything here yet
    }
    struct flock range = byte_of(mandant_id, F_WRLCK);
    const bool answered = ::fcntl(probe, F_OFD_GETLK, &range) == 0;
    ::close(probe);
    return answered && range.l_type != F_UNLCK;
}

void ServerDatabase::close_run_lock_file() {
    if (run_lock_file_ >= 0) {
        ::close(run_lock_file_);
        run_lock_file_ = -1;
    }
}

} // namespace veluserver
