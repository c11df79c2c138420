#include "common/temp_files.h"

#include "common/text_helpers.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velukons {
namespace {

QString& current_working_folder() {
    static QString folder;
    return folder;
}

const QString folder_prefix = QStringLiteral("velukons-run-");
const QString lock_name = QStringLiteral("run.lock");

// An open handle of the lock file in folder, never through a link; -1 where there is none.
int open_lock(const QString& folder, int flags) {
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(lock_name));
    return ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

QString sibling_file_name(const QString& value_file, const QString& digit) {
    return get_field(value_file, QStringLiteral("."), 1).toString() + digit + u'.' +
           get_field(value_file, QStringLiteral("."), 2).toString();
}

QString temp_file_path(const QString& name) {
    const QString& folder = current_working_folder();
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(name);
}

QStringList working_file_names(const QString& value_file) {
    return {value_file, sibling_file_name(value_file, QStringLiteral("1")),
            sibling_file_name(value_file, QStringLiteral("2"))};
}

bool remove_working_files(const QString& value_file) {
    bool removed = true;
    for (const QString& name : working_file_names(value_file)) {
        const QString path = temp_file_path(name);
        if (QFile::exists(path) && !QFile::remove(path)) {
            removed = false;
        }
    }
    return removed;
}

WorkingFolder::WorkingFolder(bool keep)
    : folder_(QDir(QDir::tempPath()).filePath(folder_prefix + QStringLiteral("XXXXXX"))),
      keep_(keep) {
    folder_.setAutoRemove(!keep);
    if (!folder_.isValid()) {
        return;
    }
    // Locked under another name first and then put in place, so that a run looking for dead
    // folders never meets this lock file before it is held.
    const QString unlocked = QDir(folder_.path()).filePath(QStringLiteral(".run.lock.new"));
    lock_ = ::open(QFile::encodeName(unlocked).constData(),
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(QFile::encodeName(unlocked).constData(),
                 QFile::encodeName(QDir(folder_.path()).filePath(lock_name)).constData()) != 0) {
        error_ =
            folder_.path() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    current_working_folder() = folder_.path();
}

WorkingFolder::~WorkingFolder() {
    current_working_folder().clear();
    if (keep_) {
        // A folder kept for inspection is no dead run's: the next run leaves it.
        QFile::remove(QDir(folder_.path()).filePath(lock_name));
    }
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

int remove_dead_working_folders() {
    const QFileInfoList folders =
        QDir(QDir::tempPath())
            .entryInfoList({folder_prefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    int removed = 0;
    for (const QFileInfo& folder : folders) {
        if (folder.ownerId() != ::getuid()) {
            continue;
        }
        const int lock = open_lock(folder.absoluteFilePath(), O_RDONLY);
        if (lock < 0) {
            continue; // not a run's folder, or one kept for inspection
        }
        const bool dead = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        ::close(lock);
        if (dead && QDir(folder.absoluteFilePath()).removeRecursively()) {
            ++removed;
        }
    }
    return removed;
}

} // namespace velukons
