#include "raw_baseline.h"

#include "schema.h"

#include <QElapsedTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace bench {
namespace {

// The fixed columns of every bench booking, as the server writes them for the bench.
constexpr const char* insert_columns =
    "INSERT INTO bookings (mandant_id, fiscal_year_id, mode, marker, voucher, voucher_number, "
    "booking_date, value_date, text1, text2, amount, account, cost_centre, cost_object, n13, t14, "
    "t15, side, n17, kind, origin) VALUES (1, 1, 1, 'f', ";
constexpr const char* insert_rest = ", '2026-12-31', 'Konsolidierung (Bench)', "
                                    "'Konsolidierung (Bench)', %4, '4000', '100', '0', 0, '0', "
                                    "'', 's', 0, 'kst', 500)";
constexpr const char* master_rows = "INSERT INTO mandants VALUES (1, 1, 'Bench', '', '', 0);"
                                    "INSERT INTO fiscal_years VALUES (1, 1, '2026-01-01', "
                                    "'2026-12-31', 0)";

QByteArray insert_statement(const char* voucher, const char* number, const char* date,
                            const char* amount) {
    QByteArray rest(insert_rest);
    rest.replace("%4", amount);
    return QByteArray(insert_columns) + voucher + ", " + number + ", " + date + rest;
}

[[noreturn]] void give_up(const char* what, const char* detail) {
    std::fprintf(stderr, "raw baseline: %s: %s\n", what, detail);
    std::exit(1);
}

void sqlite_exec(sqlite3* db, const QByteArray& sql) {
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        give_up(sql.left(60).constData(), sqlite3_errmsg(db));
    }
}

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

} // namespace

std::vector<BenchRow> bench_rows(int count) {
    std::vector<BenchRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back({QString::number(i + 1),
                        QStringLiteral("%1.%2.2026").arg(28).arg(i % 12 + 1, 2, 10, QChar(u'0')),
                        QStringLiteral("%1,%2").arg(i % 9973).arg(i % 100, 2, 10, QChar(u'0'))});
    }
    return rows;
}

std::vector<RawRow> raw_rows(const std::vector<BenchRow>& rows) {
    std::vector<RawRow> raw;
    raw.reserve(rows.size());
    for (const BenchRow& row : rows) {
        QString amount = row.amount;
        amount.replace(u',', u'.');
        raw.push_back({row.voucher.toUtf8(), row.voucher.toLongLong(),
                       QDate::fromString(row.date, QStringLiteral("dd.MM.yyyy"))
                           .toString(Qt::ISODate)
                           .toUtf8(),
                       amount.toDouble()});
    }
    return raw;
}

RawTimes raw_sqlite(const QString& path, const std::vector<RawRow>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        give_up("cannot open", path.toUtf8().constData());
    }
    sqlite_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    for (const QString& statement :
         veluserver::schema_statements(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))) {
        sqlite_exec(db, statement.toUtf8());
    }
    sqlite_exec(db, master_rows);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, insert_statement("?", "?", "?", "?").constData(), -1, &insert,
                           nullptr) != SQLITE_OK) {
        give_up("prepare", sqlite3_errmsg(db));
    }
    RawTimes times;
    QElapsedTimer timer;
    timer.start();
    sqlite_exec(db, "BEGIN");
    for (const RawRow& row : rows) {
        sqlite3_bind_text(insert, 1, row.voucher.constData(), static_cast<int>(row.voucher.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, row.voucher_number);
        sqlite3_bind_text(insert, 3, row.booking_date.constData(),
                          static_cast<int>(row.booking_date.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, row.amount);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            give_up("insert", sqlite3_errmsg(db));
        }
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
    pg_exec(db, "SET client_min_messages TO warning; DROP SCHEMA IF EXISTS raw_baseline CASCADE; "
                "CREATE SCHEMA raw_baseline; SET search_path TO raw_baseline");
    for (const QString& statement : veluserver::schema_statements(
             QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"))) {
        pg_exec(db, statement.toUtf8());
    }
    pg_exec(db, master_rows);
    PQclear(
        pg_checked(db, PQprepare(db, "insert", insert_statement("$1", "$2", "$3", "$4").constData(),
                                 4, nullptr)));
    std::vector<std::array<QByteArray, 2>> numbers;
    numbers.reserve(rows.size());
    for (const RawRow& row : rows) {
        numbers.push_back({QByteArray::number(row.voucher_number), QByteArray::number(row.amount)});
    }
    RawTimes times;
    QElapsedTimer timer;
    timer.start();
    pg_exec(db, "BEGIN");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const char* values[] = {rows[i].voucher.constData(), numbers[i][0].constData(),
                                rows[i].booking_date.constData(), numbers[i][1].constData()};
        PQclear(pg_checked(db, PQexecPrepared(db, "insert", 4, values, nullptr, nullptr, 0)));
    }
    pg_exec(db, "COMMIT");
    times.insert_seconds = seconds_of(timer);
    timer.start();
    pg_exec(db, "BEGIN; DELETE FROM bookings WHERE fiscal_year_id = 1; COMMIT");
    times.delete_seconds = seconds_of(timer);
    pg_exec(db, "DROP SCHEMA raw_baseline CASCADE");
    PQfinish(db);
    return times;
}

} // namespace bench
