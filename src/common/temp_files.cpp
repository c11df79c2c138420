#include "common/temp_files.h"

#include "common/text_helpers.h"

#include <QDir>
#include <QFile>

namespace velukons {
namespace {

QString& current_working_folder() {
    static QString folder;
    return folder;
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

bool remove_working_files(const QString& value_file) {
    bool removed = true;
    for (const QString& name : {value_file, sibling_file_name(value_file, QStringLiteral("1")),
                                sibling_file_name(value_file, QStringLiteral("2"))}) {
        const QString path = temp_file_path(name);
        if (QFile::exists(path) && !QFile::remove(path)) {
            removed = false;
        }
    }
    return removed;
}

WorkingFolder::WorkingFolder(bool keep)
    : folder_(QDir(QDir::tempPath()).filePath(QStringLiteral("velukons-run-XXXXXX"))) {
    folder_.setAutoRemove(!keep);
    if (folder_.isValid()) {
        current_working_folder() = folder_.path();
    }
}

WorkingFolder::~WorkingFolder() {
    current_working_folder().clear();
}

} // namespace velukons
