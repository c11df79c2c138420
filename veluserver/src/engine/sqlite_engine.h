#pragma once

#include "engine/database_engine.h"

#include <QHash>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace veluserver {

class WalCheckpointer;

// How the process uses the engine's library; called before the library's first use.
void configure_sqlite_library();

// A database file of SQLite's, in write-ahead-log mode, with a file beside it for the run locks.
class SqliteEngine final : public DatabaseEngine {
public:
    explicit SqliteEngine(QString path);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    QSqlDatabase add_connection(const QString& name, Opening opening) override;
    void attach(QSqlDatabase& db) override;
    void detach() override;
    QString id_column() const override;

    qint64 insert(const QString& sql, const QVariantList& values) override;
    std::optional<QVariantList> first_row(const QString& sql, const QVariantList& values) override;
    void each_row(const QString& sql, const QVariantList& values,
                  const std::function<void(const ResultRow&)>& take) override;

    bool groups_reads() const override { return true; }
    int write_weight(int rows) const override;
    bool transaction_lost_after_failure() const override;

    bool try_lock_run(EngineConnection& connection, qint64 mandant_id) override;
    void unlock_run(EngineConnection& connection, qint64 mandant_id) override;
    bool run_lock_held(EngineConnection& connection, qint64 mandant_id) override;
    bool run_lock_held_by_other(EngineConnection& connection, qint64 mandant_id) override;

private:
    [[noreturn]] void fail_native(const QString& message) const;
    sqlite3_stmt* prepared(const QString& sql);
    // Hands each row to take, up to the last or until take answers false.
    void step_rows(const QString& sql, const QVariantList& values,
                   const std::function<bool(sqlite3_stmt*)>& take);
    // Whether the lock file's byte of the Mandant is locked, as a new open file sees it.
    bool lock_file_locked(qint64 mandant_id) const;
    QByteArray lock_file_path() const;
    void close_run_lock_file();

    QString path_;
    sqlite3* handle_ = nullptr;
    // Prepared on the connection's own handle, finalized before it closes.
    QHash<QString, sqlite3_stmt*> statements_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    int run_lock_file_ = -1;
};

} // namespace veluserver
