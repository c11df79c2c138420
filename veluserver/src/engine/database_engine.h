#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

// What differs between the database engines the server can keep its data in. The connection
// (ServerDatabase) holds what they share: Qt's connection, the grouped commits and what a failed
// statement does to them; an engine adds its own handle for the hot statements, its locks and its
// tuning. Another engine is one more implementation of DatabaseEngine and a line in make_engine.
namespace veluserver {

struct ConnectionSpec {
    enum class Engine { sqlite, postgresql };
    Engine engine = Engine::sqlite;
    QString path;     // SQLite
    QString host;     // PostgreSQL: a host name or a socket folder
    int port = 0;     // 0: the driver's default
    QString database; // PostgreSQL
    QString user;     // PostgreSQL; the password comes from the client's own password file

    bool operator==(const ConnectionSpec&) const = default;
};

// Whether opening an SQLite database may make a new one: a missing or empty file then becomes a
// new database; otherwise it is refused, so that a mistyped path or a file emptied by accident
// never passes for a database without Mandanten.
enum class Opening { create, existing };

// One row of a result, read column by column as the caller needs it.
class ResultRow {
public:
    virtual ~ResultRow() = default;
    virtual QString text(int column) const = 0;
    virtual double number(int column) const = 0;
    // The column's text, or `previous` itself where the column holds the same text: rows that
    // repeat a value then share one string instead of each making its own.
    virtual QString text_or_same(int column, const QString& previous) const {
        QString current = text(column);
        return current == previous ? previous : current;
    }
    // Whether the column holds this text, without a string of its own where that can be told.
    virtual bool holds_text(int column, const QString& text) const {
        return this->text(column) == text;
    }
};

// What an engine may ask of the connection it serves: statements that fail as any of the
// connection's does (taking the group of writes with them where the engine gives it up).
class EngineConnection {
public:
    virtual std::optional<QVariantList> first_row(const QString& sql,
                                                  const QVariantList& values) = 0;
    virtual void execute(const QString& sql) = 0;
    // Commits the open transaction, whether of writes or of reads.
    virtual void commit_group() = 0;
    // Whether work that must land whole holds the commits.
    virtual bool holding_commits() const = 0;

protected:
    ~EngineConnection() = default;
};

class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;

    // Qt's connection to the database, named `name`, set up but not open. Throws ServerFailure
    // where the database cannot be there (see Opening).
    virtual QSqlDatabase add_connection(const QString& name, Opening opening) = 0;
    // Once Qt's connection is open: the engine's settings and its own handle of the connection.
    // Throws ServerFailure when the engine cannot use it.
    virtual void attach(QSqlDatabase& db) = 0;
    // Before Qt's connection closes: lets go of everything the engine holds of it.
    virtual void detach() = 0;
    // Whether the server ended this connection: only a new one can go on.
    virtual bool connection_lost() const { return false; }
    // The column definition of a generated 64-bit key.
    virtual QString id_column() const = 0;

    // The hot statements, on the engine's own handle; each throws ServerFailure when the
    // statement fails. sql takes "?" for each value.
    virtual qint64 insert(const QString& sql, const QVariantList& values) = 0;
    // The columns as Qt's driver gives them: whole numbers as qlonglong, texts as QString, NULL
    // as a null value.
    virtual std::optional<QVariantList> first_row(const QString& sql,
                                                  const QVariantList& values) = 0;
    virtual void each_row(const QString& sql, const QVariantList& values,
                          const std::function<void(const ResultRow&)>& take) = 0;

    // Rows a run writes by the thousand may wait to travel together: insert_batched answers the
    // row's id at once, and the connection sends what waits (send_batched_rows) when the batch is
    // full, before rows of another statement and before anything else uses it. An engine that
    // gains nothing by it inserts each row at once.
    virtual qint64 insert_batched(const QString& sql, const QVariantList& values) {
        return insert(sql, values);
    }
    virtual bool holds_batched_rows_of_other(const QString& /*sql*/) const { return false; }
    virtual bool batch_is_full() const { return false; }
    virtual void send_batched_rows() {}
    // The rows not sent yet are forgotten: their transaction is being rolled back.
    virtual void drop_batched_rows() {}

    // Whether reads that belong together pay for sharing one read transaction.
    virtual bool groups_reads() const = 0;
    // How much a write of `rows` rows weighs toward the commit of its group.
    virtual int write_weight(int rows) const = 0;
    // Whether the failed statement has taken the open transaction with it.
    virtual bool transaction_lost_after_failure() const = 0;

    // The lock that keeps a second run off a consolidation Mandant; it ends with the connection
    // or the process, so that a killed run leaves none behind. try_lock_run answers false when
    // another connection holds it; run_lock_held whether the engine still keeps this
    // connection's (an ended or new connection has lost it); run_lock_held_by_other looks
    // without taking it.
    virtual bool try_lock_run(EngineConnection& connection, qint64 mandant_id) = 0;
    virtual void unlock_run(EngineConnection& connection, qint64 mandant_id) = 0;
    virtual bool run_lock_held(EngineConnection& connection, qint64 mandant_id) = 0;
    virtual bool run_lock_held_by_other(EngineConnection& connection, qint64 mandant_id) = 0;

    // Before a statement over much of `table` that selects by `columns`: where the engine plans
    // from statistics gathered a while after a change, it gathers them anew if they are stale.
    virtual void refresh_stale_statistics(EngineConnection& /*connection*/,
                                          const QString& /*table*/, const QString& /*columns*/) {}
};

std::unique_ptr<DatabaseEngine> make_engine(const ConnectionSpec& connection);

} // namespace veluserver
