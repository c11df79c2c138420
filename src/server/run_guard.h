#pragma once

#include <QString>
#include <QStringList>

// What keeps a run's bookings whole: the run lock of the consolidation Mandant, held through the
// server so that it spans processes and workstations, and the commit of every pending write
// before a run reports or stores its outcome.
namespace velukons {

enum class RunLockResult {
    acquired,     // this run holds the lock (or the server offers none)
    held_by_other // another run holds it; the user has been told who
};

// The run locks of one run: released when the object ends, however the run ends. A process that
// dies loses its locks with its server connection.
class MandantRunLock {
public:
    MandantRunLock() = default;
    ~MandantRunLock();
    MandantRunLock(const MandantRunLock&) = delete;
    MandantRunLock& operator=(const MandantRunLock&) = delete;

    // Takes the lock of the consolidation Mandant man_key. A key that names no record needs no
    // lock (the run creates a new Mandant and locks that). A refusal of the server is shown and
    // raises AlreadyReported.
    RunLockResult acquire(const QString& man_key);
    void release_all();

private:
    QStringList keys_;
};

// Asks the server to commit every pending write; false (after showing the server's explanation)
// when it could not. A server without the operation commits by itself: true.
[[nodiscard]] bool commit_server_writes();

} // namespace velukons
