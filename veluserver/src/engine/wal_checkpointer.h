#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace veluserver {

// Copies an SQLite database's write-ahead log back into the database on a thread of its own,
// in place of the engine's automatic checkpoint, which runs inside the commit that fills the
// log and holds up the writer (and with it the window of a run) for a tenth of a second and
// more. The writer's commits only tell the thread how long the log has grown.
class WalCheckpointer {
public:
    // writer: the connection whose commits fill the log; path: its database file, opened once
    // more for the thread. Without that second connection the engine keeps checkpointing itself.
    WalCheckpointer(sqlite3* writer, const QString& path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    static int on_commit(void* self, sqlite3* writer, const char* database, int log_pages);
    void work();

    sqlite3* writer_ = nullptr;
    sqlite3* connection_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool due_ = false;
    bool copying_ = false;
    bool stopping_ = false;
    // Pages of the log the thread's last checkpoint had copied back.
    std::atomic<int> copied_pages_{0};
    std::thread thread_;
};

} // namespace veluserver
