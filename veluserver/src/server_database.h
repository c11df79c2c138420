#pragma once

#include "engine/database_engine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One open database of the server with its schema, its prepared statements and its grouped
// commits, on the engine its connection names.
namespace veluserver {

class ServerDatabase final : private EngineConnection {
public:
    // Opens the database, creating the schema in a new one and upgrading an older one. Throws
    // ServerFailure when it cannot be opened or its schema is newer than this server knows.
    explicit ServerDatabase(const ConnectionSpec& connection, Opening opening = Opening::create);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool is_postgresql() const { return connection_.engine == ConnectionSpec::Engine::postgresql; }
    const ConnectionSpec& connection() const { return connection_; }
    // Whether the server ended this connection: only a new one can go on.
    bool connection_lost() const;

    // A statement prepared once per connection; bind with addBindValue and run with run().
    QSqlQuery& prepared(const QString& sql);
    // Runs a prepared statement with its values bound in order; throws ServerFailure on error.
    QSqlQuery& run(const QString& sql, const QVariantList& values = {});
    // Inserts one row and answers its generated id. Through the engine's own prepared statement:
    // Qt's parameter binding costs more than the insert itself.
    qint64 insert(const QString& sql, const QVariantList& values);
    // The same for the rows a run writes by the thousand: on PostgreSQL the row travels with the
    // ones that follow it, many in one statement, before anything else uses the connection (reads
    // see it as before). A failure of the row then surfaces at that point, and the group is
    // rolled back and reported as after any failed statement. sql: "INSERT INTO table (columns)
    // VALUES (?, ...)" into a table with a generated "id".
    qint64 insert_batched(const QString& sql, const QVariantList& values);

    // Runs a statement that cannot be prepared (transaction control, settings).
    void execute(const QString& sql) override;
    // The first row's columns, or nullopt when there is no row. Through the engine's own prepared
    // statements: the hot reads of a run are single rows.
    std::optional<QVariantList> first_row(const QString& sql,
                                          const QVariantList& values = {}) override;
    // Every row, one by one, through the engine's own prepared statement, without a QVariant per
    // column.
    void each_row(const QString& sql, const QVariantList& values,
                  const std::function<void(const ResultRow&)>& take);
    // The first column of the first row, or an invalid value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    // Writes join a transaction that is committed in groups: after many writes, after a short
    // time (also when no further write comes, as soon as the event loop runs), and whenever
    // flush() is called. Reads on this connection see every write at once. A failed statement
    // that takes the group's transaction with it rolls the group back; the next operation
    // reports it (take_deferred_failure).
    // rows: how many rows the write changed (a statement that deletes a range changes many).
    void before_write();
    void after_write(int rows = 1);
    void flush();
    // For work that must land whole or not at all: no group commit while held; then flush()
    // or discard_pending() ends it.
    void hold_commits() { holding_ = true; }
    void discard_pending();
    // Reads that belong together share one snapshot until end_reads(), the next write, flush(),
    // or a short time; other reads see every commit at once.
    void begin_reads();
    void end_reads();
    // A group commit that failed where nobody could be told (the timer), or a group a failed
    // statement took with it: the next operation reports it once.
    std::optional<QString> take_deferred_failure();
    // Whether writes answered as done were undone since the last call: a group rolled back after
    // a failed statement or a failed commit held writes of operations that had answered. Told
    // apart from the failure's report, which any next operation takes: what a caller counts as
    // committed asks this. A group that held only the failing operation's own writes is told by
    // its failure.
    bool take_undone_writes() { return std::exchange(answered_undone_, false); }
    // An operation answered: its writes are done as far as its caller knows.
    void operation_answered() { answered_writes_ = in_transaction_ ? pending_writes_ : 0; }
    // How many groups of writes this connection rolled back: what was read or kept from writes
    // answered as done before the last of them may be gone.
    int groups_rolled_back() const { return groups_rolled_back_; }
    // What a statement that fails in the engine does to the writes since the last commit, on
    // either engine: they are rolled back, and the next operation reports it.
    void lose_pending_group();

    // A seam for tests, for every database of the process: called before each write and each
    // commit of writes. A ServerFailure it throws fails that write or commit as the engine would
    // (a full disk, a refused statement): the writes since the last commit are lost with it.
    using FaultSeam = std::function<void()>;
    static void set_fault_seam(FaultSeam seam);

    // The lock that keeps a second run off a consolidation Mandant: PostgreSQL's advisory lock on
    // this connection, on SQLite a byte-range lock of a file beside the database. Both end with
    // the connection or the process, so a killed run leaves no lock behind. try_lock_run answers
    // false when another connection holds it.
    bool try_lock_run(qint64 mandant_id);
    void unlock_run(qint64 mandant_id);
    // Whether the engine still keeps a lock of this connection's on the Mandant: a connection
    // that was ended or opened anew has lost it.
    bool run_lock_held(qint64 mandant_id);
    // Whether another connection holds the Mandant's lock, found without taking it.
    bool run_lock_held_by_other(qint64 mandant_id);

    // The column definition of a generated 64-bit key.
    QString id_column() const;

    // Before a statement over much of a table that selects by these columns: statistics the
    // engine plans from, gathered anew where they are stale (PostgreSQL).
    void refresh_stale_statistics(const QString& table, const QString& columns);

private:
    // Lets go of the engine's handle and Qt's connection.
    void close();
    void create_or_upgrade_schema();
    void commit_when_due();
    // A group of writes was rolled back.
    void count_rollback();
    void after_failed_statement();
    // Commits the open transaction, whether of writes or of reads, and leaves a hold as it is.
    void commit_group() override;
    bool holding_commits() const override { return holding_; }
    [[noreturn]] void statement_failed(const QSqlError& error);
    // A statement on the engine's own handle, with the checks and the failure handling of run().
    template <typename Call> auto native_call(const QVariantList& values, Call call);
    // Before the connection is used otherwise: the rows insert_batched still holds.
    void send_batched_rows();

    ConnectionSpec connection_;
    QString connection_name_;
    QSqlDatabase db_;
    QHash<QString, std::shared_ptr<QSqlQuery>> statements_;
    std::unique_ptr<DatabaseEngine> engine_;
    bool in_transaction_ = false;
    bool holding_ = false;
    bool reading_only_ = false; // the open transaction holds reads only
    int pending_reads_ = 0;
    int pending_writes_ = 0;
    QElapsedTimer transaction_age_;
    QTimer commit_timer_;
    std::optional<QString> deferred_failure_;
    int groups_rolled_back_ = 0;
    int answered_writes_ = 0; // of the open group, by operations that answered
    bool answered_undone_ = false;
};

} // namespace veluserver
