/*
 * Runs statements on a PostgreSQL connection through libpq, with parameters and results both
 * travelling as text. Each SQL text is prepared once, remembered in names_ and then executed by
 * name; a failed result becomes a ServerFailure with the server's message. Batched inserts go
 * another way: insert_batched gives each row an id reserved from the table's sequence and stores
 * its values, and send_batched_rows writes them as one INSERT of many rows. The caller has to send
 * a full batch, or one of another statement, before it adds the next row.
 */
#include "engine/postgres_statements.h"

#include "program_contract.h"
#include "server_failure.h"

#include <QRegularExpression>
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

// Frees the result on every way out, including the exceptions thrown by fail.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The detail is the connection's latest error, so call this before any other libpq call on the
// connection replaces it.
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
    // PostgreSQL reads "1" and "0" both as booleans and as integers, so a bool fits either kind of
    // column.
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
        // Seventeen significant digits bring a double back unchanged.
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        return value.toString().toUtf8();
    }
}

// Reads row 0 of the result. NULL becomes a null qlonglong for the integer types and a null
// QString for every other type, floating-point ones included.
QVariant column_value(const PGresult* result, int column) {
    const Oid type = PQftype(result, column);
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
        return QVariant(QByteArray(text).toDouble());
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(result, 0, column)));
    }
}

// Rows sent in one statement: one round trip and one execution on the server for all of them.
constexpr int rows_per_batch = 128;

// Null only where no value was given; a null text goes as an empty one, as the server keeps
// texts.
std::optional<QByteArray> parameter_of(const QVariant& value) {
    return value.isValid() ? std::optional(text_of(value)) : std::nullopt;
}

// Leaves the status of the result unchecked; each caller compares it with the status it expects.
Result execute(pg_conn* connection, const QByteArray& name,
               const std::vector<std::optional<QByteArray>>& texts) {
    std::vector<const char*> pointers;
    pointers.reserve(texts.size());
    for (const std::optional<QByteArray>& text : texts) {
        // A null pointer is sent as SQL NULL, while an empty text still gives a pointer to an
        // empty string. The pointers refer into texts, which must outlive the call.
        pointers.push_back(text ? text->constData() : nullptr);
    }
    return Result(PQexecPrepared(connection, name.constData(), static_cast<int>(pointers.size()),
                                 pointers.data(), nullptr, nullptr, 0));
}

Result execute(pg_conn* connection, const QByteArray& name, const QVariantList& values) {
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values) {
        texts.push_back(parameter_of(value));
    }
    return execute(connection, name, texts);
}

// The rows of a statement that answers rows; throws ServerFailure when it fails.
Result rows_of(pg_conn* connection, const QByteArray& name, const QVariantList& values) {
    Result result = execute(connection, name, values);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        fail(connection, QStringLiteral("A database statement failed"));
    }
    return result;
}

// "(?, ?, ...), (?, ...)": rows of count values each.
QString value_rows(int rows, int count) {
    // Both counts must be at least 1: value_rows(2, 3) gives "(?, ?, ?), (?, ?, ?)".
    const QString row =
        QStringLiteral("(") + QStringLiteral("?, ").repeated(count - 1) + QStringLiteral("?)");
    return (row + QStringLiteral(", ")).repeated(rows - 1) + row;
}

} // namespace

// The key is the SQL without its suffix, so one text must always come with the same suffix;
// otherwise the form prepared first would be used for both. Prepared statements belong to the
// session and survive a rollback, so names_ stays valid after one.
QByteArray PostgresStatements::prepared(const QString& sql, int value_count, const char* suffix) {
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

bool PostgresStatements::connection_lost() const {
    // Reports what libpq has noticed so far; it sends nothing to the server to find out.
    return PQstatus(connection_) == CONNECTION_BAD;
}

qint64 PostgresStatements::insert(const QString& sql, const QVariantList& values) {
    // Looked up by the statement as given: no text to build and hash for every booking.
    const Result result = rows_of(
        connection_, prepared(sql, static_cast<int>(values.size()), " RETURNING id"), values);
    if (PQntuples(result.get()) != 1) {
        fail(connection_, QStringLiteral("A database statement failed"));
    }
    return QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
}

std::optional<QVariantList> PostgresStatements::first_row(const QString& sql,
                                                          const QVariantList& values) {
    const Result result =
        rows_of(connection_, prepared(sql, static_cast<int>(values.size())), values);
    // No row is an ordinary answer here, not a failure; rows after the first are ignored.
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

// The whole result is in memory before the first call of take. It is freed when this returns or
// take throws, so take must not keep the pointer.
void PostgresStatements::each_row(const QString& sql, const QVariantList& values,
                                  const std::function<void(const pg_result*, int)>& take) {
    const Result result =
        rows_of(connection_, prepared(sql, static_cast<int>(values.size())), values);
    const int rows = PQntuples(result.get());
    for (int row = 0; row < rows; ++row) {
        take(result.get(), row);
    }
}

// Splits "INSERT INTO t (a, b) VALUES (?, ?)" into the head "INSERT INTO t (id, a, b) VALUES " and
// a value count of 3, the id included. Other forms are refused. The reference points into
// batch_forms_, so it should not be held while another form is added.
const PostgresStatements::BatchForm& PostgresStatements::batch_form(const QString& sql) {
    if (const auto found = batch_forms_.constFind(sql); found != batch_forms_.cend()) {
        return *found;
    }
    static const QRegularExpression form(
        QStringLiteral("^INSERT INTO (\\w+) \\(([\\w ,]+)\\) VALUES \\(([?, ]+)\\)$"));
    const QRegularExpressionMatch match = form.match(sql);
    if (!match.hasMatch()) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("A batched insert has an unexpected form"), sql);
    }
    BatchForm batch;
    batch.table = match.captured(1);
    batch.head = QStringLiteral("INSERT INTO %1 (id, %2) VALUES ")
                     .arg(batch.table, match.captured(2))
                     .toUtf8();
    batch.value_count = static_cast<int>(match.captured(3).count(u'?')) + 1;
    return *batch_forms_.insert(sql, batch);
}

// Ids of a generated column are taken from its sequence a batch at a time; a rolled-back
// transaction leaves a gap in them, as a rolled-back single insert does.
qint64 PostgresStatements::next_id(const QString& table) {
    // Ids left over from another table are dropped and become gaps in its sequence.
    if (reserved_ids_table_ != table) {
        reserved_ids_.clear();
        reserved_ids_table_ = table;
    }
    if (reserved_ids_.empty()) {
        const Result result =
            execute(connection_,
                    prepared(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, 'id')) FROM "
                                            "generate_series(1, ?)"),
                             2),
                    QVariantList{table, rows_per_batch});
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK ||
            PQntuples(result.get()) != rows_per_batch) {
            fail(connection_, QStringLiteral("Cannot take ids for new rows"));
        }
        // Filled from the last row to the first because ids are taken from the back: of 1 to 128,
        // 1 is handed out first.
        for (int row = rows_per_batch - 1; row >= 0; --row) {
            reserved_ids_.push_back(QByteArray(PQgetvalue(result.get(), row, 0)).toLongLong());
        }
    }
    const qint64 id = reserved_ids_.back();
    reserved_ids_.pop_back();
    return id;
}

qint64 PostgresStatements::insert_batched(const QString& sql, const QVariantList& values) {
    if (holds_other_rows(sql) || batch_is_full()) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("The batched rows were not sent first"), sql);
    }
    const BatchForm& form = batch_form(sql);
    if (values.size() + 1 != form.value_count) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("A batched insert has the wrong number of values"), sql);
    }
    // Taken before the batch is touched: if no ids can be had, the exception leaves the waiting
    // rows as they were.
    const qint64 id = next_id(form.table);
    if (batched_rows_ == 0) {
        batched_values_.reserve(static_cast<std::size_t>(rows_per_batch * form.value_count));
    }
    batch_sql_ = sql;
    // The id goes first, where the head of the batch form names its column.
    batched_values_.push_back(QByteArray::number(id));
    for (const QVariant& value : values) {
        batched_values_.push_back(parameter_of(value));
    }
    ++batched_rows_;
    return id;
}

bool PostgresStatements::holds_other_rows(const QString& sql) const {
    return batched_rows_ > 0 && batch_sql_ != sql;
}

bool PostgresStatements::batch_is_full() const {
    return batched_rows_ >= rows_per_batch;
}

void PostgresStatements::send_batched_rows() {
    if (batched_rows_ == 0) {
        return;
    }
    // Fetched before drop_batched_rows clears batch_sql_, the key it is found by.
    const BatchForm form = batch_form(batch_sql_);
    const int rows = batched_rows_;
    // The batch is emptied before the statement runs, so rows of a failed statement are not sent a
    // second time.
    const std::vector<std::optional<QByteArray>> values = std::move(batched_values_);
    drop_batched_rows();
    const QString sql = QString::fromUtf8(form.head) + value_rows(rows, form.value_count);
    // The text depends on the number of rows, so each size of a partly filled batch is prepared as
    // a statement of its own. PostgreSQL takes at most 65535 parameters, which at 128 rows allows
    // 511 values per row.
    const Result result = execute(connection_, prepared(sql, rows * form.value_count), values);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        fail(connection_, QStringLiteral("A database statement failed"));
    }
}

// Reserved ids are kept: a sequence does not go back on a rollback, so they remain unused and
// valid.
void PostgresStatements::drop_batched_rows() {
    batch_sql_.clear();
    batched_rows_ = 0;
    batched_values_.clear();
}

} // namespace veluserver
