#pragma once

#include <QLockFile>
#include <QString>

// A lock file beside a file that runs of this program share (the set, the run log), held for as
// long as a run: a second run on the same file, in this process or another on any workstation
// that sees the folder, is refused and told who holds it.
namespace velukons {

class RunFileLock {
public:
    enum class Result {
        acquired,      // this run holds it
        held_by_other, // a live run holds it: holder() names it
        failed,        // the lock file cannot be made there: error() says why
    };

    // The lock of the file at path: the file "<path>.lock".
    explicit RunFileLock(const QString& path);

    Result acquire();
    // Whether a live run holds the lock, found without taking it (a preview looks, and leaves
    // the lock to the runs).
    bool held_by_other() const;
    // After acquire(): whether the lock file was left by a run that died, and is taken over.
    bool took_over_dead_run() const { return took_over_; }
    // "host (program pid)" of the run that holds the lock.
    QString holder() const;
    QString error() const;
    QString lock_path() const { return path_; }

private:
    QString path_;
    QLockFile lock_;
    bool took_over_ = false;
};

} // namespace velukons
