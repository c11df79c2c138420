#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>

struct pg_conn;

namespace veluserver {

// Inserts on a PostgreSQL connection through the client library's own prepared statements:
// Qt's driver sends each execution as a statement text with its values written in, which the
// server parses anew every time, and a run inserts a row per booking.
class PostgresInserts {
public:
    explicit PostgresInserts(pg_conn* connection) : connection_(connection) {}

    // sql: an INSERT with "?" for each value; answers the new row's id. Throws ServerFailure
    // when the statement fails.
    qint64 insert(const QString& sql, const QVariantList& values);

private:
    QByteArray prepared(const QString& sql, int value_count);

    pg_conn* connection_;
    QHash<QString, QByteArray> names_;
};

} // namespace veluserver
