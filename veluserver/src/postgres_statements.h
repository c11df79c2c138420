#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <optional>

struct pg_conn;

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

private:
    // suffix: text added to the prepared statement, not to the key it is found by.
    QByteArray prepared(const QString& sql, int value_count, const char* suffix = "");

    pg_conn* connection_;
    QHash<QString, QByteArray> names_;
};

} // namespace veluserver
