/*
 * Times the bare engines on booking rows: prepared inserts in one transaction, then one DELETE,
 * and on PostgreSQL a COPY as well. The rows are either made by bench_rows and converted by
 * raw_rows, or read from a run's database by stored_rows; both give values in the order of
 * booking_columns. raw_sqlite and raw_postgresql then create the server's schema, add one Mandant
 * and one fiscal year, and start the clock only when the statement is prepared. Failed database
 * calls that are checked end the process through give_up, so callers get no error value to test.
 */
#include "raw_baseline.h"

#include "schema.h"

#include <QElapsedTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace bench {
namespace {

constexpr int column_count = static_cast<int>(std::tuple_size_v<RawRow>);

// The order is a contract: raw_rows and the SELECT in stored_rows deliver their values by position
// in this list, and its length must equal column_count. The id is left out, so the engine assigns
// it.
const QByteArray booking_columns =
    "mandant_id, fiscal_year_id, mode, marker, voucher, voucher_number, booking_date, value_date, "
    "text1, text2, amount, account, cost_centre, cost_object, n13, t14, t15, side, n17, kind, "
    "origin";

// placeholder(1) gives "?" or "$1".
QByteArray insert_statement(const std::function<QByteArray(int)>& placeholder) {
    // For three columns the list would read (?, ?, ?) on SQLite and ($1, $2, $3) on PostgreSQL;
    // counting starts at 1 because PostgreSQL numbers its parameters from there.
    QByteArray sql = "INSERT INTO bookings (" + booking_columns + ") VALUES (";
    for (int column = 1; column <= column_count; ++column) {
        sql += (column > 1 ? ", " : "") + placeholder(column);
    }
    return sql + ')';
}

// Both keys are 1, the values that raw_rows and stored_rows put into every booking and that the
// timed DELETE looks for. The inserts name no columns, so they depend on the column order of the
// schema.
constexpr const char* master_rows = "INSERT INTO mandants VALUES (1, 1, 'Bench', '', '', 0);"
                                    "INSERT INTO fiscal_years VALUES (1, 1, '2026-01-01', "
                                    "'2026-12-31', 0)";

[[noreturn]] void give_up(const char* what, const char* detail) {
    std::fprintf(stderr, "raw baseline: %s: %s\n", what, detail);
    std::exit(1);
}

void sqlite_exec(sqlite3* db, const QByteArray& sql) {
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        give_up(sql.left(60).constData(), sqlite3_errmsg(db));
    }
}

// Hands the result back so that the check can wrap a call; the caller still has to clear it. A
// COPY that has started reports another status and would be refused here, which is why pg_copy
// tests that one itself.
PGresult* pg_checked(PGconn* db, PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        give_up("PostgreSQL", PQerrorMessage(db));
    }
    return result;
}

void pg_exec(PGconn* db, const QByteArray& sql) {
    PQclear(pg_checked(db, PQexec(db, sql.constData())));
}

// A value in COPY's text format: its backslashes, tabs and line ends escaped.
void append_copy_field(QByteArray& line, const QByteArray& text) {
    // An unescaped tab would end the field and an unescaped line feed the row, leaving PostgreSQL
    // with the wrong number of columns. The bytes of UTF-8 characters beyond ASCII never equal
    // these four and pass unchanged.
    for (const char c : text) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

// Expects an empty bookings table, so it runs after the timed DELETE. The text is built before the
// clock starts; an empty value becomes an empty field, which COPY reads as an empty string, since
// its default mark for NULL is a different one.
double pg_copy(PGconn* db, const std::vector<std::array<QByteArray, column_count>>& texts) {
    QByteArray data;
    for (const auto& row : texts) {
        for (int column = 0; column < column_count; ++column) {
            if (column > 0) {
                data += '\t';
            }
            append_copy_field(data, row[column]);
        }
        data += '\n';
    }
    QElapsedTimer timer;
    timer.start();
    pg_exec(db, "BEGIN");
    const QByteArray sql = "COPY bookings (" + booking_columns + ") FROM STDIN";
    PGresult* started = PQexec(db, sql.constData());
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        give_up("COPY", PQerrorMessage(db));
    }
    PQclear(started);
    if (PQputCopyData(db, data.constData(), static_cast<int>(data.size())) != 1 ||
        PQputCopyEnd(db, nullptr) != 1) {
        give_up("COPY", PQerrorMessage(db));
    }
    // The outcome of the COPY arrives only here, a refused row included. The results must be read
    // until there are none left before the connection takes the COMMIT.
    while (PGresult* result = PQgetResult(db)) {
        pg_checked(db, result);
        PQclear(result);
    }
    pg_exec(db, "COMMIT");
    return seconds_of(timer);
}

} // namespace

std::vector<BenchRow> bench_rows(int count) {
    std::vector<BenchRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // For i = 13 this gives voucher 14, date 28.02.2026 and amount 13,13. Day 28 exists in
        // every month, so each date is valid.
        rows.push_back({QString::number(i + 1),
                        QStringLiteral("%1.%2.2026").arg(28).arg(i % 12 + 1, 2, 10, QChar(u'0')),
                        QStringLiteral("%1,%2").arg(i % 9973).arg(i % 100, 2, 10, QChar(u'0'))});
    }
    return rows;
}

std::vector<RawRow> raw_rows(const std::vector<BenchRow>& rows) {
    std::vector<RawRow> raw;
    raw.reserve(rows.size());
    const QByteArray text = "Konsolidierung (Bench)";
    for (const BenchRow& row : rows) {
        QString amount = row.amount;
        amount.replace(u',', u'.');
        const QByteArray date = QDate::fromString(row.date, QStringLiteral("dd.MM.yyyy"))
                                    .toString(Qt::ISODate)
                                    .toUtf8();
        // The constants repeat what server_times books: text, value date, account 4000, cost
        // centre 100, cost object 0, side and kind. The explicit types choose the variant's
        // alternative and with it the bind call in raw_sqlite.
        raw.push_back({qint64(1),
                       qint64(1),
                       qint64(1),
                       QByteArray("f"),
                       row.voucher.toUtf8(),
                       row.voucher.toLongLong(),
                       date,
                       QByteArray("2026-12-31"),
                       text,
                       text,
                       amount.toDouble(),
                       QByteArray("4000"),
                       QByteArray("100"),
                       QByteArray("0"),
                       qint64(0),
                       QByteArray("0"),
                       QByteArray(),
                       QByteArray("s"),
                       qint64(0),
                       QByteArray("kst"),
                       qint64(500)});
    }
    return raw;
}

std::vector<RawRow> stored_rows(const QString& database, qint64 mandant_id) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        give_up("cannot open", database.toUtf8().constData());
    }
    sqlite3_stmt* select = nullptr;
    // The two leading constants replace the run's own keys with those of master_rows; the order by
    // id keeps the sequence in which the rows were stored.
    if (sqlite3_prepare_v2(db,
                           "SELECT 1, 1, mode, marker, voucher, voucher_number, booking_date, "
                           "value_date, text1, text2, amount, account, cost_centre, cost_object, "
                           "n13, t14, t15, side, n17, kind, origin FROM bookings "
                           "WHERE mandant_id = ? ORDER BY id",
                           -1, &select, nullptr) != SQLITE_OK) {
        give_up("prepare", sqlite3_errmsg(db));
    }
    sqlite3_bind_int64(select, 1, mandant_id);
    std::vector<RawRow> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        RawRow row;
        for (int column = 0; column < column_count; ++column) {
            switch (sqlite3_column_type(select, column)) {
            case SQLITE_INTEGER:
                row[column] = static_cast<qint64>(sqlite3_column_int64(select, column));
                break;
            case SQLITE_FLOAT:
                row[column] = sqlite3_column_double(select, column);
                break;
            default:
                // The bytes are copied, as SQLite's pointer holds only until the next step. A NULL
                // lands here too and becomes an empty text.
                row[column] =
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                               sqlite3_column_bytes(select, column));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    // Without rows the rate would mean nothing. A key that is no number arrives here as 0 and
    // normally ends at this point.
    if (rows.empty()) {
        give_up("no bookings of the Mandant in", database.toUtf8().constData());
    }
    return rows;
}

RawTimes raw_sqlite(const QString& path, const std::vector<RawRow>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        give_up("cannot open", path.toUtf8().constData());
    }
    // Set before BEGIN, because SQLite cannot switch to WAL inside a transaction.
    sqlite_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    for (const QString& statement :
         veluserver::schema_statements(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))) {
        sqlite_exec(db, statement.toUtf8());
    }
    sqlite_exec(db, master_rows);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, insert_statement([](int) { return QByteArray("?"); }).constData(),
                           -1, &insert, nullptr) != SQLITE_OK) {
        give_up("prepare", sqlite3_errmsg(db));
    }
    RawTimes times;
    QElapsedTimer timer;
    timer.start();
    sqlite_exec(db, "BEGIN");
    for (const RawRow& row : rows) {
        for (int column = 0; column < column_count; ++column) {
            const RawValue& value = row[column];
            if (const auto* integer = std::get_if<qint64>(&value)) {
                sqlite3_bind_int64(insert, column + 1, *integer);
            } else if (const auto* real = std::get_if<double>(&value)) {
                sqlite3_bind_double(insert, column + 1, *real);
            } else {
                const QByteArray& text = std::get<QByteArray>(value);
                // SQLITE_STATIC makes SQLite use the bytes in place without a copy, which holds
                // because rows outlives the statement. Columns count from 0 in the array but
                // parameters from 1.
                sqlite3_bind_text(insert, column + 1, text.constData(),
                                  static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) {
            give_up("insert", sqlite3_errmsg(db));
        }
        // A statement that has been stepped refuses new bindings until it is reset.
        sqlite3_reset(insert);
    }
    sqlite_exec(db, "COMMIT");
    times.insert_seconds = seconds_of(timer);
    sqlite3_finalize(insert);
    timer.start();
    sqlite_exec(db, "BEGIN; DELETE FROM bookings WHERE fiscal_year_id = 1; COMMIT");
    times.delete_seconds = seconds_of(timer);
    sqlite3_close(db);
    return times;
}

RawTimes raw_postgresql(const std::vector<RawRow>& rows) {
    const QByteArray info = QStringLiteral("host='%1' port='%2' dbname='%3' user='%4'")
                                .arg(qEnvironmentVariable("VELUSERVER_TEST_PG_HOST"),
                                     qEnvironmentVariable("VELUSERVER_TEST_PG_PORT"),
                                     qEnvironmentVariable("VELUSERVER_TEST_PG_DB"),
                                     qEnvironmentVariable("VELUSERVER_TEST_PG_USER"))
                                .toUtf8();
    PGconn* db = PQconnectdb(info.constData());
    if (PQstatus(db) != CONNECTION_OK) {
        give_up("cannot connect", PQerrorMessage(db));
    }
    // Dropping first clears what an interrupted run left behind. The search path makes the
    // unqualified table names of the schema, the inserts and the DELETE land in this schema and
    // not among the server's tables.
    pg_exec(db, "SET client_min_messages TO warning; DROP SCHEMA IF EXISTS raw_baseline CASCADE; "
                "CREATE SCHEMA raw_baseline; SET search_path TO raw_baseline");
    for (const QString& statement : veluserver::schema_statements(
             QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"))) {
        pg_exec(db, statement.toUtf8());
    }
    pg_exec(db, master_rows);
    PQclear(pg_checked(db, PQprepare(db, "insert", insert_statement([](int column) {
                                                       return "$" + QByteArray::number(column);
                                                   }).constData(),
                                     column_count, nullptr)));
    // Every value as text before the clock starts, as libpq sends them.
    std::vector<std::array<QByteArray, column_count>> texts(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (int column = 0; column < column_count; ++column) {
            const RawValue& value = rows[i][column];
            if (const auto* integer = std::get_if<qint64>(&value)) {
                texts[i][column] = QByteArray::number(*integer);
            } else if (const auto* real = std::get_if<double>(&value)) {
                // 17 significant digits bring any double back exactly, so PostgreSQL receives the
                // same amount that SQLite gets in binary.
                texts[i][column] = QByteArray::number(*real, 'g', 17);
            } else {
                texts[i][column] = std::get<QByteArray>(value);
            }
        }
    }
    RawTimes times;
    QElapsedTimer timer;
    timer.start();
    pg_exec(db, "BEGIN");
    for (const auto& row : texts) {
        std::array<const char*, column_count> values{};
        for (int column = 0; column < column_count; ++column) {
            // The pointers lead into texts, which stays unchanged throughout the loop. An empty
            // QByteArray still yields a pointer to an empty string, so it is sent as empty text; a
            // null pointer would mean NULL.
            values[column] = row[column].constData();
        }
        PQclear(pg_checked(
            db, PQexecPrepared(db, "insert", column_count, values.data(), nullptr, nullptr, 0)));
    }
    // The commit belongs to the measured time, as it does on SQLite.
    pg_exec(db, "COMMIT");
    times.insert_seconds = seconds_of(timer);
    timer.start();
    pg_exec(db, "BEGIN; DELETE FROM bookings WHERE fiscal_year_id = 1; COMMIT");
    times.delete_seconds = seconds_of(timer);
    times.copy_seconds = pg_copy(db, texts);
    pg_exec(db, "DROP SCHEMA raw_baseline CASCADE");
    PQfinish(db);
    return times;
}

} // namespace bench
