#include "common/run_file_lock.h"

#include <QFileInfo>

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
