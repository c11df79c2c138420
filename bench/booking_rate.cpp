// Bookings per second through the late-bound set_rohbuc_info of the stand-in server, beside the
// rate of a raw sqlite3 prepared insert of the same rows in one transaction.
#include "platform/automation.h"
#include "register_server.h"
#include "schema.h"
#include "server_state.h"
#include "store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace veluserver;

namespace {

struct Row {
    QString voucher;
    QString date;
    QString amount;
};

std::vector<Row> rows_of(int count) {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        rows.push_back({QString::number(i + 1),
                        QStringLiteral("%1.%2.2026").arg(28).arg(i % 12 + 1, 2, 10, QChar(u'0')),
                        QStringLiteral("%1,%2").arg(i % 9973).arg(i % 100, 2, 10, QChar(u'0'))});
    }
    return rows;
}

[[gnu::noinline]] double server_rate(const QString& path, const std::vector<Row>& rows) {
    qputenv("VELUSERVER_DB", path.toLocal8Bit());
    qputenv("VELUSERVER_PROFILES", (path + QStringLiteral(".profiles")).toLocal8Bit());
    {
        ConnectionSpec connection;
        connection.path = path;
        ServerDatabase db(connection);
        const qint64 mandant = insert_mandant(db, 1, "Bench", "", "", 0);
        insert_fiscal_year(db, mandant, {2026, 1, 1}, {2026, 12, 31}, 0);
        insert_account(db, mandant, {"4000", "Material", "", "", "a", "kar", "", 1, 0, 0});
        insert_account(db, mandant, {"100", "Verwaltung", "", "2", "", "kst", "", 1, 0, 0});
        set_user(db, "bench", "bench");
        db.flush();
    }
    register_veluserver();
    auto slot1 = velukons::create_object("Velu.Server");
    auto slot3 = velukons::create_object("Velu.Server3");
    slot1->call("Login", QStringLiteral("bench"), QStringLiteral("bench"));
    slot1->call("set_act_man", QStringLiteral("1"));
    slot1->call("set_act_byr", QStringLiteral("1"));

    QElapsedTimer timer;
    timer.start();
    for (const Row& row : rows) {
        QString key(200, u' ');
        QString voucher = row.voucher, date = row.date, amount = row.amount;
        QString marker = "f", value_date = "31.12.2026", text = "Konsolidierung (Bench)",
                account = "4000", centre = "100", object = "0", t14 = "0", t15, side = "s",
                kind = "kst";
        qint32 mode = 1, n13 = 0, n17 = 0, origin = 500;
        if (slot3->call("set_rohbuc_info", mode, key, marker, voucher, date, value_date, text, text,
                        amount, account, centre, object, n13, t14, t15, side, n17, kind,
                        origin) != 0) {
            std::fprintf(stderr, "booking refused\n");
            return 0;
        }
    }
    slot1->call("Logout"); // commits the last group
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    reset_server_state();
    return static_cast<double>(rows.size()) / seconds;
}

[[gnu::noinline]] double raw_rate(const QString& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                 nullptr);
    for (const QString& statement :
         schema_statements(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))) {
        sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db,
                 "INSERT INTO mandants VALUES (1, 1, 'Bench', '', '', 0);"
                 "INSERT INTO fiscal_years VALUES (1, 1, '2026-01-01', '2026-12-31', 0)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO bookings (mandant_id, fiscal_year_id, mode, marker, voucher, "
                       "voucher_number, booking_date, value_date, text1, text2, amount, account, "
                       "cost_centre, cost_object, n13, t14, t15, side, n17, kind, origin) VALUES "
                       "(1, 1, 1, 'f', ?, ?, ?, '2026-12-31', 'Konsolidierung (Bench)', "
                       "'Konsolidierung (Bench)', ?, '4000', '100', '0', 0, '0', '', 's', 0, "
                       "'kst', 500)",
                       -1, &insert, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Row& row : rows) {
        const QByteArray voucher = row.voucher.toUtf8();
        const QByteArray date =
            QDate::fromString(row.date, "dd.MM.yyyy").toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(insert, 1, voucher.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, row.voucher.toLongLong());
        sqlite3_bind_text(insert, 3, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, QLocale().toDouble(row.amount));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return static_cast<double>(rows.size()) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    QTemporaryDir folder;
    const std::vector<Row> rows = rows_of(count);
    const double raw = raw_rate(folder.filePath("raw.db"), rows);
    const double server = server_rate(folder.filePath("server.db"), rows);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bookings:               %d\n", count);
    std::printf("set_rohbuc_info:        %.0f bookings/s\n", server);
    std::printf("raw sqlite3 insert:     %.0f rows/s\n", raw);
    std::printf("ratio (goal >= 0.5):    %.2f\n", server / raw);
    std::printf("peak memory:            %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}
