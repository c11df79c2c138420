#pragma once

#include <QMap>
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

// Whether a run still holds what it locked.
enum class RunLockCheck {
    held,  // every lock is still this run's (or the server cannot tell)
    lost,  // one was lost (its connection ended, or another run took it); the user was told
    failed // the server could not be asked; its error was shown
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
    // Asks the server whether each lock taken is still this run's, by the token it was given:
    // before every step that changes the consolidation Mandant, so that a run whose lock was lost
    // (a connection that ended, a second login that opened the database anew) stops before it
    // writes on top of another run.
    [[nodiscard]] RunLockCheck check();
    void release_all();

private:
    QMap<QString, QString> tokens_; // Mandant key -> the token of this run's lock
};

// Whether another run holds the lock of the consolidation Mandant man_key, found without taking
// it (a preview ends as the run would, and leaves the lock to the runs): held_by_other after the
// user was told who holds it.
RunLockResult test_run_lock(const QString& man_key);

// Whether a run of this program holds run locks: a login meanwhile must keep the session the
// locks belong to.
bool run_locks_held();

// Removes the holder rows that runs killed on this server left behind; answers how many (0 where
// the server cannot).
int release_stale_run_locks();

// Asks the server to commit every pending write; false (after showing the server's explanation)
// when it could not. A server without the operation commits by itself: true.
[[nodiscard]] bool commit_server_writes();

} // namespace velukons
