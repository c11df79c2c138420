#include "server_database.h"

namespace veluserver {
namespace {

// Autovacuum's own default pace and threshold: a table is looked at once a minute and analysed
// when more rows changed than 50 and a tenth of its size.
constexpr qint64 milliseconds_between_checks = 60'000;

} // namespace

void ServerDatabase::refresh_stale_statistics(const QString& table, const QString& columns) {
    if (!is_postgresql() || holding_ ||
        (statistics_checked_.isValid() &&
         statistics_checked_.elapsed() < milliseconds_between_checks)) {
        return;
    }
    statistics_checked_.start();
    // Only the owner may analyse; for anyone else the server would only warn.
    const QVariant stale =
        scalar(QStringLiteral("SELECT s.n_mod_since_analyze > 50 + 0.1 * GREATEST(c.reltuples, 0) "
                              "AND pg_has_role(c.relowner, 'MEMBER') FROM pg_stat_user_tables s "
                              "JOIN pg_class c ON c.oid = s.relid WHERE s.relid = to_regclass(?)"),
               {table});
    if (!stale.toBool()) {
        return;
    }
    // Outside the group's transaction, which would keep the table's analyse lock for its length.
    commit_group();
    execute(QStringLiteral("ANALYZE %1 (%2)").arg(table, columns));
}

} // namespace veluserver
