/*
 * Runs prepared statements through libpq, either to insert a row and answer its id or to read the
 * first row of a result. Both ways get a statement name from prepared, which prepares each SQL
 * text once per connection and remembers it in names_, and pass it with the values to execute.
 * Values travel as texts in both directions; column_value turns them back into typed variants by
 * the column's type.
 */
#include "postgres_statements.h"

#include "return_codes.h"
#include "server_failure.h"

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace veluserver {
namespace {

// Column types by their PostgreSQL type number.
constexpr Oid bool_type = 16;
constexpr Oid int8_type = 20;
constexpr Oid int2_type = 21;
constexpr Oid int4_type = 23;
constexpr Oid float4_type = 700;
constexpr Oid float8_type = 701;
constexpr Oid numeric_type = 1700;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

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
    return numbered;
}

QByteArray text_of(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
        // 17 significant digits bring every finite double back unchanged: 0.1 goes out as
        // 0.10000000000000001 and is read as the same number.
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        return value.toString().toUtf8();
    }
}

QVariant column_value(const PGresult* result, int column) {
    const Oid type = PQftype(result, column);
    // Tested before the value is read, because PQgetvalue gives an empty string for NULL too. The
    // null keeps a type: qlonglong for the three integer types, QString for all others, doubles
    // and booleans included.
    if (PQgetisnull(result, 0, column)) {
        return type == int8_type || type == int2_type || type == int4_type
                   ? QVariant(QMetaType::fromType<qlonglong>())
                   : QVariant(QMetaType::fromType<QString>());
    }
    const char* text = PQgetvalue(result, 0, column);
    switch (type) {
    case bool_type:
        return QVariant(text[0] == 't');
    case int8_type:
        return QVariant(QByteArray(text).toLongLong());
    case int2_type:
    case int4_type:
        return QVariant(QByteArray(text).toInt());
    case float4_type:
    case float8_type:
    case numeric_type:
        // A numeric goes through double as well, so digits beyond a double's precision are lost.
        return QVariant(QByteArray(text).toDouble());
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(result, 0, column)));
    }
}

// Null only where no value was given; a null text goes as an empty one, as the server keeps
// texts.
Result execute(pg_conn* connection, const QByteArray& name, const QVariantList& values) {
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) {
        // libpq sends SQL NULL for a null pointer only. A null QString is still a valid variant,
        // and constData of its empty byte array is not null, so it arrives as ''.
        texts.push_back(value.isValid() ? text_of(value) : QByteArray());
        pointers.push_back(value.isValid() ? texts.back().constData() : nullptr);
    }
    return Result(PQexecPrepared(connection, name.constData(), static_cast<int>(pointers.size()),
                                 pointers.data(), nullptr, nullptr, 0));
}

} // namespace

QByteArray PostgresStatements::prepared(const QString& sql, int value_count, const char* suffix) {
    // The suffix plays no part in the lookup, so one SQL text must stay with either insert or
    // first_row. An INSERT first prepared by first_row would lack RETURNING id, and insert would
    // then find that statement and fail on its result status.
    if (const auto found = names_.constFind(sql); found != names_.cend()) {
        return *found;
    }
    const QByteArray name = "velu_statement_" + QByteArray::number(names_.size() + 1);
    const Result result(PQprepare(connection_, name.constData(),
                                  (numbered_placeholders(sql) + suffix).constData(), value_count,
                                  nullptr));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        fail(connection_, QStringLiteral("Cannot prepare a statement"));
    }
    names_.insert(sql, name);
    return name;
}

qint64 PostgresStatements::insert(const QString& sql, const QVariantList& values) {
    // Looked up by the statement as given: no longer text to build and hash for every booking.
    const Result result = execute(
        connection_, prepared(sql, static_cast<int>(values.size()), " RETURNING id"), values);
    // The SQL must add exactly one row: no row, or two from a longer VALUES list, counts as a
    // failure.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
        fail(connection_, QStringLiteral("A database statement failed"));
    }
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
}

std::optional<QVariantList> PostgresStatements::first_row(const QString& sql,
                                                          const QVariantList& values) {
    // The whole result is fetched before the first row is taken, so a query that matches many rows
    // should limit itself.
    const Result result =
        execute(connection_, prepared(sql, static_cast<int>(values.size())), values);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        fail(connection_, QStringLiteral("A database statement failed"));
    }
    // column_value reads row 0 without checking that it exists, so an empty result must leave
    // here.
    if (PQntuples(result.get()) == 0) {
        return std::nullopt;
    }
    const int count = PQnfields(result.get());
    QVariantList columns;
    columns.reserve(count);
    for (int column = 0; column < count; ++column) {
        columns.append(column_value(result.get(), column));
    }
    return columns;
}

} // namespace veluserver
