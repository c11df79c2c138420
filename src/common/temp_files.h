#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The files that carry a source Mandant's data from the exports to the booking consolidation.
// They live in the working folder of the run under way: a private folder of its own, so that two
// runs never read each other's values.
namespace velukons {

// The value file name the run passes around.
inline const QString value_file_name = QStringLiteral("konsdettmp.tmp");

// The value file's name with "1" (summary file) or "2" (account file) before its first ".".
QString sibling_file_name(const QString& value_file, const QString& digit);

// The names of the value, summary and account files of value_file.
QStringList working_file_names(const QString& value_file);

// name in the working folder of the run under way; outside a run, in the temporary folder.
QString temp_file_path(const QString& name);

// Removes the value, summary and account files of value_file, so that a source whose export fails
// leaves no file of the source before it to be booked from. False when one of them stays.
[[nodiscard]] bool remove_working_files(const QString& value_file);

// The run's private working folder (readable by its owner only) under the temporary folder, for
// as long as the object lives. It is removed at the end, also after a failure; with keep set it
// stays for inspection. While the run lives it holds a lock inside, by which a later run tells
// the folder of a killed run from a live one's.
class WorkingFolder {
public:
    explicit WorkingFolder(bool keep);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool is_valid() const { return folder_.isValid() && error_.isEmpty(); }
    QString path() const { return folder_.path(); }
    QString error() const { return error_.isEmpty() ? folder_.errorString() : error_; }

private:
    QTemporaryDir folder_;
    bool keep_;
    int lock_ = -1;
    QString error_;
};

// Removes the working folders that runs of this user left in the temporary folder when they were
// killed (nothing holds their lock any more); answers how many. Folders of live runs, of runs
// kept for inspection and anything that is not such a folder stay.
int remove_dead_working_folders();

} // namespace velukons
