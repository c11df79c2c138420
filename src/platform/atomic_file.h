#pragma once

#include <QByteArray>
#include <QString>

namespace velukons {

// Replaces the file at path with bytes as a whole: a crash, a full disk or a failed write leaves
// the old file as it was. A file that does not exist yet is created readable by its owner only
// when owner_only is set (a set may hold a stored password); an existing file keeps its rights.
[[nodiscard]] bool write_file_atomically(const QString& path, const QByteArray& bytes,
                                         bool owner_only = false);

} // namespace velukons
