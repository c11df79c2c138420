#include "server_database.h"

namespace veluserver {
namespace {

// The server reports a connection's changes at most once a second, so looking more often tells
// nothing new; a run's deletion asks once per month of every source.
constexpr qint64 milliseconds_between_checks = 1'000;

} // namespace

void ServerDatabase::refresh_stale_statistics(const QString& table, const QString& columns) {
    if (!is_postgresql() || holding_ ||
        (statistics_checked_.isValid() &&
         statistics_checked_.elapsed() < milliseconds_between_checks)) {
        return;
    }
    statistics_checked_.start();
    // Stale: more rows changed since the last analysis than autovacuum tolerates (50 and a
    // tenth of the table). A plan from old statistics walks the index, which costs more than
    // gathering new ones only once the table outgrows the server's buffers (measured: at
    // 100,000 bookings gathering costs more than it saves, at 1,000,000 the deletion takes a
    // third of the time). Only the owner may analyse; for anyone else the server would only warn.
    const std::optional<QVariantList> row = first_row(
        QStringLiteral("SELECT s.n_mod_since_analyze, 50 + 0.1 * GREATEST(c.reltuples, 0), "
                       "pg_relation_size(c.oid) > "
                       "pg_size_bytes(current_setting('shared_buffers')) "
                       "AND pg_has_role(c.relowner, 'MEMBER') FROM pg_stat_user_tables s "
                       "JOIN pg_class c ON c.oid = s.relid WHERE s.relid = to_regclass(?)"),
        {table});
    if (!row) {
        return; // no such table
    }
    const qint64 changes = row->at(0).toLongLong();
    // Analysing some columns leaves the server's count of changes as it was (only a whole
    // analysis resets it): later changes count from the count at this connection's own.
    if (changes < changes_at_own_analysis_) {
        changes_at_own_analysis_ = 0;
    }
    if (!row->at(2).toBool() || changes - changes_at_own_analysis_ <= row->at(1).toDouble()) {
        return;
    }
    // Outside the group's transaction, which would keep the table's analyse lock for its length.
    commit_group();
    execute(QStringLiteral("ANALYZE %1 (%2)").arg(table, columns));
    changes_at_own_analysis_ = changes;
}

} // namespace veluserver
