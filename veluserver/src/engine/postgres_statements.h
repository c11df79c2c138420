#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace veluserver {

// The hot statements of a run on a PostgreSQL connection, through the client library's own
// prepared statements: Qt's driver sends each execution as a statement text with its values
// written in, which the server parses anew every time, and a run inserts a row per booking and
// reads a row per BAB line.
class PostgresStatements {
public:
    explicit PostgresStatements(pg_conn* connection) : connection_(connection) {}

    // sql: an INSERT with "?" for each value; answers the new row's id. Throws ServerFailure
    // when the statement fails.
    qint64 insert(const QString& sql, const QVariantList& values);
    // The first row's columns as Qt's driver gives them (whole numbers as int or qlonglong by
    // their column type, double precision and numeric as double, booleans as bool, texts as
    // QString, NULL as a null value), or nullopt when there is no row.
    std::optional<QVariantList> first_row(const QString& sql, const QVariantList& values);
    // Every row, row after row, read in the client library's text form while `take` runs. The
    // rows come in one piece: `take` may use the connection again.
    void each_row(const QString& sql, const QVariantList& values,
                  const std::function<void(const pg_result* result, int row)>& take);

    // sql: "INSERT INTO table (columns) VALUES (?, ...)" into a table with a generated "id"; the
    // row's id comes from ids taken from the table's sequence in advance, and the row waits to
    // be sent with the rows that follow it, many in one statement. The caller sends the rows
    // held (send_batched_rows) when the batch is full, before rows of another statement, and
    // before anything else uses the connection, this class's other statements included; a
    // failure of the row then surfaces there. Throws ServerFailure when the statement has
    // another form.
    qint64 insert_batched(const QString& sql, const QVariantList& values);
    bool holds_other_rows(const QString& sql) const;
    bool batch_is_full() const;
    // Throws ServerFailure when the insert fails (the rows are dropped all the same).
    void send_batched_rows();
    // Forgets the rows not sent yet: their transaction is being rolled back.
    void drop_batched_rows();
    // Whether the server ended the connection (it was stopped, or the session terminated).
    bool connection_lost() const;

private:
    struct BatchForm {
        QString table;
        QByteArray head;   // "INSERT INTO table (id, columns) VALUES "
        int value_count{}; // per row, the id included
    };
    const BatchForm& batch_form(const QString& sql);
    qint64 next_id(const QString& table);

    // suffix: text added to the prepared statement, not to the key it is found by.
    QByteArray prepared(const QString& sql, int value_count, const char* suffix = "");

    pg_conn* connection_;
    QHash<QString, QByteArray> names_;
    QHash<QString, BatchForm> batch_forms_;
    // The ids taken in advance for the table whose rows are batched, the last one first.
    QString reserved_ids_table_;
    std::vector<qint64> reserved_ids_;
    // The rows waiting to be sent: all of one statement (batch_sql_), their values in order,
    // null where no value was given.
    QString batch_sql_;
    int batched_rows_ = 0;
    std::vector<std::optional<QByteArray>> batched_values_;
};

} // namespace veluserver
