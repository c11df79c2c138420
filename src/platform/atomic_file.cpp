#include "platform/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>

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
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (is_new && owner_only &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace velukons
