#pragma once

#include <QString>
#include <QTemporaryDir>

// The files that carry a source Mandant's data from the exports to the booking consolidation.
// They live in the working folder of the run under way: a private folder of its own, so that two
// runs never read each other's values.
namespace velukons {

// The value file name the run passes around.
inline const QString value_file_name = QStringLiteral("konsdettmp.tmp");

// The value file's name with "1" (summary file) or "2" (account file) before its first ".".
QString sibling_file_name(const QString& value_file, const QString& digit);

// name in the working folder of the run under way; outside a run, in the temporary folder.
QString temp_file_path(const QString& name);

// Removes the value, summary and account files of value_file, so that a source whose export fails
// leaves no file of the source before it to be booked from. False when one of them stays.
[[nodiscard]] bool remove_working_files(const QString& value_file);

// The run's private working folder (readable by its owner only) under the temporary folder, for
// as long as the object lives. It is removed at the end, also after a failure; with keep set it
// stays for inspection.
class WorkingFolder {
public:
    explicit WorkingFolder(bool keep);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool is_valid() const { return folder_.isValid(); }
    QString path() const { return folder_.path(); }
    QString error() const { return folder_.errorString(); }

private:
    QTemporaryDir folder_;
};

} // namespace velukons
