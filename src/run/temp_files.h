#pragma once

#include <QString>

// The files that carry a source Mandant's data from the exports to the booking consolidation,
// all in the system's temporary folder.
namespace velukons {

// The value file name the run passes around.
inline const QString value_file_name = QStringLiteral("konsdettmp.tmp");

// The value file's name with "1" (summary file) or "2" (account file) before its first ".".
QString sibling_file_name(const QString& value_file, const QString& digit);

// name in the temporary folder.
QString temp_file_path(const QString& name);

} // namespace velukons
