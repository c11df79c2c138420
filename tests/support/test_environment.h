#pragma once

#include "label_file_writer.h"
#include "qt_printers.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velukons::testing {

// A temporary folder that also holds the registry files for as long as it lives, so that no test
// touches the user's settings.
class TemporaryRegistry {
public:
    TemporaryRegistry();
    ~TemporaryRegistry();
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    QString path(const QString& name) const { return folder_.filePath(name); }
    const QTemporaryDir& folder() const { return folder_; }

private:
    QTemporaryDir folder_;
    QByteArray previous_;
    bool had_previous_;
};

// Every label the program uses, each text its own reference: label 4 of group 16 reads "L16/4".
LabelTable reference_labels();

// Writes table as a label file at path and makes it the program's label file.
void install_label_file(const QString& path, const LabelTable& table);

// Writes a quarterly set of the fiscal year 2009, cut off at its end, of the source Mandanten
// named, to path; true when written.
bool write_quarterly_set(const QString& path, const QStringList& sources);

QByteArray read_file(const QString& path);
void write_file(const QString& path, const QByteArray& bytes);

} // namespace velukons::testing
