/*
 * Builds temporary file names and paths; "konsdettmp.tmp" with digit "2" becomes
 * "konsdettmp2.tmp", and parts after a second dot are dropped.
 */
#include "temp_files.h"

#include "text_helpers.h"

#include <QDir>

namespace velukons {

QString sibling_file_name(const QString& value_file, const QString& digit) {
    return get_field(value_file, QStringLiteral("."), 1).toString() + digit + u'.' +
           get_field(value_file, QStringLiteral("."), 2).toString();
}

QString temp_file_path(const QString& name) {
    return QDir(QDir::tempPath()).filePath(name);
}

} // namespace velukons
