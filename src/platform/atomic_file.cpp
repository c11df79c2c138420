/*
 * Puts new contents in place through QSaveFile, which fills a temporary file and renames it over
 * the target on commit. The functions for the program's own files first pass the path through one
 * check of what stands there, so a link, a folder or a foreign file is left alone. A failed step
 * cancels the save before the commit.
 */
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace velukons {

bool write_file_atomically(const QString& path, const QByteArray& bytes, bool owner_only) {
    const bool is_new = !QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // QSaveFile::commit() renames even when its buffered data could not be written (a full
    // disk): every write and the flush are checked here before the rename is allowed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // After cancelWriting(), commit() renames nothing and discards the temporary file.
        file.cancelWriting();
        file.commit();
        return false;
    }
    // Rights are set before the rename, so a new file never appears at path with wider ones.
    if (is_new && owner_only &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool is_own_file(const QString& path, const QList<QByteArray>& own_starts) {
    const QFileInfo info(path);
    // Tested before exists(), which follows links: a link to a missing target would otherwise
    // count as a free path.
    if (info.isSymLink()) {
        return false;
    }
    if (!info.exists()) {
        return true;
    }
    if (!info.isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Reads no more than the longest start: for starts of 5 and 9 bytes, 9 are read. A file
    // holding only 4 bytes of a start matches neither and is refused.
    qsizetype longest = 0;
    for (const QByteArray& own_start : own_starts) {
        longest = std::max(longest, own_start.size());
    }
    const QByteArray start = file.read(longest);
    return start.isEmpty() ||
           std::any_of(own_starts.begin(), own_starts.end(), [&start](const QByteArray& own_start) {
               return start.startsWith(own_start);
           });
}

bool remove_own_file(const QString& path, const QList<QByteArray>& own_starts) {
    const QFileInfo info(path);
    // A dangling link does not exist() but still occupies the path, so it goes on to is_own_file,
    // which refuses it.
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return is_own_file(path, own_starts) && QFile::remove(path);
}

bool replace_own_file(const QString& path, const QByteArray& bytes,
                      const QList<QByteArray>& own_starts) {
    return replace_own_file(
        path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, own_starts);
}

bool replace_own_file(const QString& path, const std::function<bool(QIODevice&)>& write,
                      const QList<QByteArray>& own_starts) {
    if (!is_own_file(path, own_starts)) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!write(file) || !file.flush() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

bool make_private_folder(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        return false;
    }
    if (info.exists()) {
        return true;
    }
    // Missing parents are made too, but only the last folder gets these rights; on Unix the owner
    // needs the execute right to enter it.
    return QDir().mkpath(path) &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
}

} // namespace velukons
