#include "common/run_file_lock.h"

#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <signal.h>

namespace velukons {

RunFileLock::RunFileLock(const QString& path)
    : path_(path + QStringLiteral(".lock")), lock_(path_) {
    // Only a holder that is gone counts as stale, however long a run takes.
    lock_.setStaleLockTime(0);
}

RunFileLock::Result RunFileLock::acquire() {
    const bool left_before = QFileInfo::exists(path_);
    if (lock_.tryLock(0)) {
        took_over_ = left_before;
        return Result::acquired;
    }
    return lock_.error() == QLockFile::LockFailedError ? Result::held_by_other : Result::failed;
}

bool RunFileLock::held_by_other() const {
    qint64 pid = 0;
    QString host, application;
    if (!lock_.getLockInfo(&pid, &host, &application)) {
        return false; // no lock file, or none a run of this program wrote
    }
    // A run on another workstation cannot be asked whether it lives: it holds the lock.
    if (host != QSysInfo::machineHostName()) {
        return true;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString RunFileLock::holder() const {
    qint64 pid = 0;
    QString host, application;
    if (!lock_.getLockInfo(&pid, &host, &application)) {
        return QStringLiteral("?");
    }
    return host + QStringLiteral(" (") + application + u' ' + QString::number(pid) + u')';
}

QString RunFileLock::error() const {
    switch (lock_.error()) {
    case QLockFile::PermissionError:
        return QStringLiteral("Permission denied");
    case QLockFile::UnknownError:
        return QStringLiteral("Cannot create the lock file");
    default:
        return QString();
    }
}

} // namespace velukons
