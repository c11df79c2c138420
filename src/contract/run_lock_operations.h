#pragma once

#include "contract/operation.h"

#include <QString>
#include <QtGlobal>
#include <tuple>

// The run lock of a consolidation Mandant: one run at a time books into it.
namespace velukons::contract {

// Takes the lock: run_locked and the holder where another run has it, else this run's token.
struct LockManRun {
    static QString name() { return QStringLiteral("lock_man_run"); }
    QString mandant_key;
    QString holder;
    QString token;
    auto arguments() { return std::tie(mandant_key, holder, token); }
};

// Whether another run holds the lock, without taking it: run_locked and the holder.
struct TestManRun {
    static QString name() { return QStringLiteral("test_man_run"); }
    QString mandant_key;
    QString holder;
    auto arguments() { return std::tie(mandant_key, holder); }
};

// Whether the lock is still this run's, by its token: run_lock_lost when its connection ended or
// another run took it.
struct CheckManRun {
    static QString name() { return QStringLiteral("check_man_run"); }
    QString mandant_key;
    QString token;
    auto arguments() { return std::tie(mandant_key, token); }
};

struct UnlockManRun {
    static QString name() { return QStringLiteral("unlock_man_run"); }
    QString mandant_key;
    auto arguments() { return std::tie(mandant_key); }
};

// Gives back the locks of runs whose connections ended; how many.
struct ReleaseStaleRunLocks {
    static QString name() { return QStringLiteral("release_stale_run_locks"); }
    qint32 released = 0;
    auto arguments() { return std::tie(released); }
};

} // namespace velukons::contract
