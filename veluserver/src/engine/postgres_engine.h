#pragma once

#include "engine/database_engine.h"

#include <QElapsedTimer>
#include <memory>

namespace veluserver {

class PostgresStatements;

// A PostgreSQL database, reached through Qt's driver and, for the hot statements, through the
// client library on the driver's own connection.
class PostgresEngine final : public DatabaseEngine {
public:
    explicit PostgresEngine(ConnectionSpec connection);
    ~PostgresEngine() override;
    PostgresEngine(const PostgresEngine&) = delete;
    PostgresEngine& operator=(const PostgresEngine&) = delete;

    QSqlDatabase add_connection(const QString& name, Opening opening) override;
    void attach(QSqlDatabase& db) override;
    void detach() override;
    bool connection_lost() const override;
    QString id_column() const override;

    qint64 insert(const QString& sql, const QVariantList& values) override;
    std::optional<QVariantList> first_row(const QString& sql, const QVariantList& values) override;
    void each_row(const QString& sql, const QVariantList& values,
                  const std::function<void(const ResultRow&)>& take) override;

    qint64 insert_batched(const QString& sql, const QVariantList& values) override;
    bool holds_batched_rows_of_other(const QString& sql) const override;
    bool batch_is_full() const override;
    void send_batched_rows() override;
    void drop_batched_rows() override;

    bool groups_reads() const override { return false; }
    // The server writes its log as it goes and pays one flush per commit, however large.
    int write_weight(int /*rows*/) const override { return 1; }
    // The server gives up the whole transaction after any failed statement.
    bool transaction_lost_after_failure() const override { return true; }

    bool try_lock_run(EngineConnection& connection, qint64 mandant_id) override;
    void unlock_run(EngineConnection& connection, qint64 mandant_id) override;
    bool run_lock_held(EngineConnection& connection, qint64 mandant_id) override;
    bool run_lock_held_by_other(EngineConnection& connection, qint64 mandant_id) override;

    void refresh_stale_statistics(EngineConnection& connection, const QString& table,
                                  const QString& columns) override;

private:
    // How many backends hold the Mandant's advisory lock, counted among this one (backend "=")
    // or the others ("<>").
    static qint64 advisory_holders(EngineConnection& connection, qint64 mandant_id,
                                   const QString& backend);

    ConnectionSpec connection_;
    std::unique_ptr<PostgresStatements> statements_;
    QElapsedTimer statistics_checked_;
    qint64 changes_at_own_analysis_ = 0;
};

} // namespace veluserver
