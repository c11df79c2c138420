// The run locks of an SQLite database: a byte per Mandant in a file beside it.
#include "engine/sqlite_engine.h"
#include "program_contract.h"
#include "server_failure.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace veluserver {
namespace {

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

QByteArray SqliteEngine::lock_file_path() const {
    return QFile::encodeName(path_ + QStringLiteral("-runlock"));
}

bool SqliteEngine::try_lock_run(EngineConnection&, qint64 mandant_id) {
    if (run_lock_file_ < 0) {
        const QByteArray path = lock_file_path();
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

void SqliteEngine::unlock_run(EngineConnection&, qint64 mandant_id) {
    if (run_lock_file_ < 0) {
        return;
    }
    struct flock range = byte_of(mandant_id, F_UNLCK);
    ::fcntl(run_lock_file_, F_OFD_SETLK, &range);
}

bool SqliteEngine::run_lock_held(EngineConnection&, qint64 mandant_id) {
    // Only another open file sees this one's lock.
    return run_lock_file_ >= 0 && lock_file_locked(mandant_id);
}

bool SqliteEngine::run_lock_held_by_other(EngineConnection&, qint64 mandant_id) {
    if (run_lock_file_ >= 0) {
        // This connection's own lock file sees only the locks of others.
        struct flock range = byte_of(mandant_id, F_WRLCK);
        return ::fcntl(run_lock_file_, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    }
    return lock_file_locked(mandant_id);
}

bool SqliteEngine::lock_file_locked(qint64 mandant_id) const {
    const int probe = ::open(lock_file_path().constData(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        return false; // no run has locked anything here yet
    }
    struct flock range = byte_of(mandant_id, F_WRLCK);
    const bool answered = ::fcntl(probe, F_OFD_GETLK, &range) == 0;
    ::close(probe);
    return answered && range.l_type != F_UNLCK;
}

void SqliteEngine::close_run_lock_file() {
    if (run_lock_file_ >= 0) {
        ::close(run_lock_file_);
        run_lock_file_ = -1;
    }
}

} // namespace veluserver
