#include "schema.h"

namespace veluserver {

QStringList amount_columns() {
    QStringList columns;
    for (int i = 1; i <= 18; ++i) {
        columns << QStringLiteral("month%1").arg(i);
    }
    for (int i = 1; i <= 6; ++i) {
        columns << QStringLiteral("quarter%1").arg(i);
    }
    for (int i = 1; i <= 3; ++i) {
        columns << QStringLiteral("half%1").arg(i);
    }
    columns << QStringLiteral("year_total");
    return columns;
}

namespace {

// The previous consolidation's bookings are deleted by fiscal year, origin and date range, a
// month at a time: without this index every month scans the whole year.
QString bookings_range_index() {
    return QStringLiteral(
        "CREATE INDEX bookings_range ON bookings (fiscal_year_id, origin, booking_date)");
}

// A deletion answers how many bookings of its range it left because they are posted: this index
// holds the posted bookings only, so that counting them does not walk the range again (on
// PostgreSQL through every row the deletion just removed).
QString bookings_posted_index() {
    return QStringLiteral("CREATE INDEX bookings_posted ON bookings (fiscal_year_id, origin, "
                          "booking_date) WHERE posted <> 0");
}

// Who runs a consolidation into a Mandant, so that a refused second run can name them, and the
// token of that run, by which it tells that the lock is still its own. The lock itself is the
// engine's (see ServerDatabase::try_lock_run); a row left by a killed run is removed by the next
// run.
QString run_locks_table() {
    return QStringLiteral("CREATE TABLE run_locks (mandant_id BIGINT PRIMARY KEY, "
                          "holder_user TEXT NOT NULL, holder_host TEXT NOT NULL, "
                          "holder_pid BIGINT NOT NULL, started TEXT NOT NULL, "
                          "token TEXT NOT NULL DEFAULT '')");
}

} // namespace

QStringList schema_upgrade_statements(int from_version) {
    QStringList statements;
    if (from_version < 2) {
        statements << run_locks_table();
    }
    if (from_version < 3) {
        statements << bookings_range_index();
    }
    if (from_version < 4) {
        statements << bookings_posted_index();
    }
    if (from_version >= 2 && from_version < 5) {
        statements << QStringLiteral(
            "ALTER TABLE run_locks ADD COLUMN token TEXT NOT NULL DEFAULT ''");
    }
    statements
        << QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(schema_version);
    return statements;
}

QStringList schema_statements(const QString& id_column) {
    QString amounts;
    for (const QString& column : amount_columns()) {
        amounts += column + QStringLiteral(" DOUBLE PRECISION NOT NULL DEFAULT 0, ");
    }
    return {
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE users (name TEXT PRIMARY KEY, password_hash TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE mandants (id %1, number INTEGER NOT NULL, "
                       "name1 TEXT NOT NULL, name2 TEXT NOT NULL, name3 TEXT NOT NULL, "
                       "origin INTEGER NOT NULL)")
            .arg(id_column),
        QStringLiteral("CREATE TABLE fiscal_years (id %1, "
                       "mandant_id BIGINT NOT NULL REFERENCES mandants(id) ON DELETE CASCADE, "
                       "begin_date TEXT NOT NULL, end_date TEXT NOT NULL, "
                       "origin INTEGER NOT NULL)")
            .arg(id_column),
        QStringLiteral("CREATE INDEX fiscal_years_mandant ON fiscal_years (mandant_id)"),
        QStringLiteral(
            "CREATE TABLE bab_versions (id %1, "
            "mandant_id BIGINT NOT NULL REFERENCES mandants(id) ON DELETE CASCADE, "
            "fiscal_year_id BIGINT NOT NULL REFERENCES fiscal_years(id) ON DELETE CASCADE, "
            "design_key INTEGER NOT NULL, bab_number INTEGER NOT NULL, description TEXT NOT NULL, "
            "bab_date TEXT NOT NULL, file_name TEXT NOT NULL, bab_type TEXT NOT NULL, "
            "periodicity TEXT NOT NULL, period_mask TEXT NOT NULL, vts_number INTEGER NOT NULL, "
            "UNIQUE (mandant_id, design_key, bab_number))")
            .arg(id_column),
        QStringLiteral("CREATE TABLE bab_lines (id %1, "
                       "bab_id BIGINT NOT NULL REFERENCES bab_versions(id) ON DELETE CASCADE, "
                       "line_no INTEGER NOT NULL, cost_type_number TEXT NOT NULL, "
                       "cost_type_description TEXT NOT NULL, cost_centre TEXT NOT NULL, "
                       "cost_object TEXT NOT NULL, centre_description TEXT NOT NULL, %2"
                       "consolidation_mark INTEGER NOT NULL, line_account TEXT NOT NULL, "
                       "type1 INTEGER NOT NULL, type2 INTEGER NOT NULL, substitute TEXT NOT NULL, "
                       "UNIQUE (bab_id, line_no))")
            .arg(id_column, amounts),
        QStringLiteral("CREATE TABLE accounts (id %1, "
                       "mandant_id BIGINT NOT NULL REFERENCES mandants(id) ON DELETE CASCADE, "
                       "number TEXT NOT NULL, description TEXT NOT NULL, group_text TEXT NOT NULL, "
                       "text6 TEXT NOT NULL, kind TEXT NOT NULL, entry_type TEXT NOT NULL, "
                       "text9 TEXT NOT NULL, n10 INTEGER NOT NULL, n11 INTEGER NOT NULL, "
                       "origin INTEGER NOT NULL, UNIQUE (mandant_id, entry_type, number))")
            .arg(id_column),
        QStringLiteral(
            "CREATE TABLE bookings (id %1, "
            "mandant_id BIGINT NOT NULL REFERENCES mandants(id) ON DELETE CASCADE, "
            "fiscal_year_id BIGINT NOT NULL REFERENCES fiscal_years(id) ON DELETE CASCADE, "
            "mode INTEGER NOT NULL, marker TEXT NOT NULL, voucher TEXT NOT NULL, "
            "voucher_number BIGINT NOT NULL, booking_date TEXT NOT NULL, "
            "value_date TEXT NOT NULL, text1 TEXT NOT NULL, text2 TEXT NOT NULL, "
            "amount DOUBLE PRECISION NOT NULL, account TEXT NOT NULL, cost_centre TEXT NOT NULL, "
            "cost_object TEXT NOT NULL, n13 INTEGER NOT NULL, t14 TEXT NOT NULL, "
            "t15 TEXT NOT NULL, side TEXT NOT NULL, n17 INTEGER NOT NULL, kind TEXT NOT NULL, "
            "origin INTEGER NOT NULL, posted INTEGER NOT NULL DEFAULT 0)")
            .arg(id_column),
        QStringLiteral("CREATE INDEX bookings_year ON bookings (fiscal_year_id, voucher_number)"),
        bookings_range_index(),
        bookings_posted_index(),
        run_locks_table(),
    };
}

} // namespace veluserver
