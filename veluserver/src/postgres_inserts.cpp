/*
 * Runs INSERT statements through libpq and answers the new row's id. insert gets the statement's
 * name from prepared, which prepares it on the connection at first use and finds it in names_
 * afterwards, then sends the values as texts and reads the id from the one row that comes back. A
 * failed step throws ServerFailure with libpq's own message.
 */
#include "postgres_inserts.h"

#include "return_codes.h"
#include "server_failure.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace veluserver {
namespace {

[[noreturn]] void fail(pg_conn* connection, const QString& message) {
    throw ServerFailure(code::database_error, message,
                        QString::fromUtf8(PQerrorMessage(connection)).trimmed());
}

// "?" becomes "$1", "$2", ...; the statements are the server's own and hold no "?" in a literal.
QByteArray numbered_placeholders(const QString& sql) {
    QByteArray numbered;
    int next = 1;
    for (const QChar c : sql) {
        if (c == u'?') {
            numbered += '$' + QByteArray::number(next++);
        } else {
            numbered += QString(c).toUtf8();
        }
    }
    // The added clause makes the INSERT answer a row with the id: "VALUES (?, ?)" goes out as
    // "VALUES ($1, $2) RETURNING id".
    return numbered + " RETURNING id";
}

QByteArray text_of(const QVariant& value) {
    switch (value.typeId()) {
    // 1 and 0 suit integer columns as well as boolean ones; QVariant's own "true" would be refused
    // by an integer column.
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        return value.toString().toUtf8();
    }
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};

} // namespace

QByteArray PostgresInserts::prepared(const QString& sql, int value_count) {
    if (const auto found = names_.constFind(sql); found != names_.cend()) {
        return *found;
    }
    const QByteArray name = "velu_insert_" + QByteArray::number(names_.size() + 1);
    const std::unique_ptr<PGresult, ResultDeleter> result(
        PQprepare(connection_, name.constData(), numbered_placeholders(sql).constData(),
                  value_count, nullptr));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        fail(connection_, QStringLiteral("Cannot prepare a statement"));
    }
    // Kept only after success: a failed preparation leaves no entry, and the next attempt takes
    // the same number again.
    names_.insert(sql, name);
    return name;
}

qint64 PostgresInserts::insert(const QString& sql, const QVariantList& values) {
    const QByteArray name = prepared(sql, static_cast<int>(values.size()));
    // Owns the bytes that pointers refers to, so it must live until PQexecPrepared returns.
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) {
        texts.push_back(value.isNull() ? QByteArray() : text_of(value));
        pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
    }
    const std::unique_ptr<PGresult, ResultDeleter> result(
        PQexecPrepared(connection_, name.constData(), static_cast<int>(pointers.size()),
                       pointers.data(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
        fail(connection_, QStringLiteral("A database statement failed"));
    }
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
}

} // namespace veluserver
