#include "engine/wal_checkpointer.h"

#include <algorithm>
#include <sqlite3.h>

namespace veluserver {
namespace {

// The engine's own default: about 4 MB of log before it is copied back.
constexpr int pages_per_checkpoint = 1000;
// The log starts again from its beginning only when a write begins with all of it copied back:
// from this length on, the writer copies the rest itself once the thread has left it little to
// do, so that the log never grows with the run.
constexpr int pages_before_the_writer_helps = 4 * pages_per_checkpoint;
constexpr int pages_the_writer_copies = pages_per_checkpoint / 2;
// Where the thread cannot keep pace with the writer, the writer copies all the rest at this
// length: a longer commit now and then rather than a log that grows with the run.
constexpr int most_pages = 6 * pages_per_checkpoint;

} // namespace

WalCheckpointer::WalCheckpointer(sqlite3* writer, const QString& path) : writer_(writer) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(connection_);
        connection_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(connection_, 1000);
    // A connection finds the log only when it first reads; until then it would not checkpoint.
    if (sqlite3_exec(connection_, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        sqlite3_close(connection_);
        connection_ = nullptr;
        return;
    }
    thread_ = std::thread(&WalCheckpointer::work, this);
    // Takes the place of the automatic checkpoint on the writer.
    sqlite3_wal_hook(writer_, &WalCheckpointer::on_commit, this);
}

WalCheckpointer::~WalCheckpointer() {
    if (!connection_) {
        return;
    }
    sqlite3_wal_autocheckpoint(writer_, pages_per_checkpoint);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(connection_);
}

int WalCheckpointer::on_commit(void* self, sqlite3* writer, const char* database, int log_pages) {
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    // A count larger than the log is of the log before it started again.
    const int copied = checkpointer->copied_pages_.load();
    const bool little_left = copied <= log_pages &&
                             log_pages - copied <= std::max(pages_the_writer_copies, log_pages / 4);
    if (log_pages >= most_pages) {
        // Waits for the thread's checkpoint, which would make the writer's own give up.
        std::unique_lock lock(checkpointer->mutex_);
        checkpointer->idle_.wait(lock, [checkpointer] { return !checkpointer->copying_; });
        sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (log_pages >= pages_before_the_writer_helps && little_left) {
        sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (log_pages >= pages_per_checkpoint) {
        {
            const std::lock_guard lock(checkpointer->mutex_);
            checkpointer->due_ = true;
        }
        checkpointer->wake_.notify_one();
    }
    return SQLITE_OK;
}

void WalCheckpointer::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return due_ || stopping_; });
        if (stopping_) {
            return;
        }
        due_ = false;
        copying_ = true;
        lock.unlock();
        // Passive: copies what no reader still needs and never waits for the writer. What it
        // cannot copy now goes with the next one; a failure leaves the log longer, never wrong.
        int log_pages = 0;
        int copied_pages = 0;
        if (sqlite3_wal_checkpoint_v2(connection_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_pages,
                                      &copied_pages) == SQLITE_OK) {
            copied_pages_ = copied_pages;
        }
        lock.lock();
        copying_ = false;
        idle_.notify_all();
    }
}

} // namespace veluserver
