#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QIODevice;

namespace velukons {

// Replaces the file at path with bytes as a whole: a crash, a full disk or a failed write leaves
// the old file as it was. A file that does not exist yet is created readable by its owner only
// when owner_only is set (a set may hold a stored password); an existing file keeps its rights.
[[nodiscard]] bool write_file_atomically(const QString& path, const QByteArray& bytes,
                                         bool owner_only = false);

// Whether path may take a file this program keeps beside a run log (its reconciliation, its
// changes, its history): nothing is there, or a regular file that is empty or begins as the
// program writes it (with one of own_starts). Never a link, a folder or another file.
bool is_own_file(const QString& path, const QList<QByteArray>& own_starts);

// Replaces such a file with bytes as a whole, readable by its owner only; false (and nothing
// written) where is_own_file refuses the path or the write fails.
[[nodiscard]] bool replace_own_file(const QString& path, const QByteArray& bytes,
                                    const QList<QByteArray>& own_starts);

// The same for a file written piece by piece: write puts its bytes into the file and answers
// whether every piece went in.
[[nodiscard]] bool replace_own_file(const QString& path,
                                    const std::function<bool(QIODevice& file)>& write,
                                    const QList<QByteArray>& own_starts);

// Removes such a file; true where nothing is left there, false where it is not the program's
// file (left alone) or cannot be removed.
[[nodiscard]] bool remove_own_file(const QString& path, const QList<QByteArray>& own_starts);

// The folder at path, made readable by its owner only where it is new; false where it cannot be
// made or something else (a link, a file) stands there.
[[nodiscard]] bool make_private_folder(const QString& path);

} // namespace velukons
