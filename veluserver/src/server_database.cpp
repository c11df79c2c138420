#include "server_database.h"

#include "program_contract.h"
#include "schema.h"
#include "server_failure.h"

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>

namespace veluserver {
namespace {

constexpr int writes_per_commit = 2000;
constexpr int milliseconds_per_commit = 250;

ServerDatabase::FaultSeam& fault_seam() {
    static ServerDatabase::FaultSeam seam;
    return seam;
}

QString next_connection_name() {
    static QAtomicInt counter;
    return QStringLiteral("veluserver-%1").arg(counter.fetchAndAddRelaxed(1));
}

[[noreturn]] void fail(const QString& message, const QSqlError& error) {
    throw ServerFailure(code::database_error, message, error.text());
}

// PostgreSQL refuses a NUL in a text, and gives up the open transaction with it: such a text is
// refused on both engines before it reaches the database.
void refuse_nul_characters(const QVariantList& values) {
    for (const QVariant& value : values) {
        if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(u'\0'))) {
            throw ServerFailure(code::bad_argument, QStringLiteral("A text holds a NUL character"));
        }
    }
}

} // namespace

template <typename Call> auto ServerDatabase::native_call(const QVariantList& values, Call call) {
    refuse_nul_characters(values);
    try {
        return call();
    } catch (const ServerFailure&) {
        after_failed_statement();
        throw;
    }
}

ServerDatabase::ServerDatabase(const ConnectionSpec& connection, Opening opening)
    : connection_(connection), connection_name_(next_connection_name()),
      engine_(make_engine(connection)) {
    db_ = engine_->add_connection(connection_name_, opening);
    if (!db_.open()) {
        const QSqlError error = db_.lastError();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_name_);
        fail(QStringLiteral("Cannot open the database"), error);
    }
    try {
        engine_->attach(db_);
        create_or_upgrade_schema();
    } catch (const ServerFailure&) {
        close();
        throw;
    }
    commit_timer_.setSingleShot(true);
    // The writes and reads of a run commit their group themselves once it is this old; the timer
    // is for a group nothing closes (the program waits for the user), and comes later, so that a
    // running consolidation commits on its own path rather than inside a yield to the window.
    commit_timer_.setInterval(2 * milliseconds_per_commit);
    commit_timer_.callOnTimeout([this] { commit_when_due(); });
}

ServerDatabase::~ServerDatabase() {
    try {
        flush();
    } catch (const ServerFailure&) {
        // Nothing to report to at this point; the open transaction is rolled back.
    }
    close();
}

void ServerDatabase::close() {
    statements_.clear();
    engine_->detach();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_name_);
}

bool ServerDatabase::connection_lost() const {
    return engine_->connection_lost();
}

QString ServerDatabase::id_column() const {
    return engine_->id_column();
}

void ServerDatabase::create_or_upgrade_schema() {
    const bool exists = db_.tables().contains(QStringLiteral("schema_version"));
    if (!exists) {
        if (!db_.transaction()) {
            fail(QStringLiteral("Cannot start the schema transaction"), db_.lastError());
        }
        for (const QString& statement : schema_statements(id_column())) {
            QSqlQuery query(db_);
            if (!query.exec(statement)) {
                const QSqlError error = query.lastError();
                db_.rollback();
                fail(QStringLiteral("Cannot create the schema"), error);
            }
        }
        QSqlQuery version(db_);
        version.exec(
            QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(schema_version));
        if (!db_.commit()) {
            fail(QStringLiteral("Cannot create the schema"), db_.lastError());
        }
        return;
    }
    const int found = scalar(QStringLiteral("SELECT MAX(version) FROM schema_version")).toInt();
    if (found > schema_version) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("The database was made by a newer server"),
                            QStringLiteral("schema version %1, this server knows up to %2")
                                .arg(found)
                                .arg(schema_version));
    }
    if (found < 1) {
        throw ServerFailure(code::database_error, QStringLiteral("The database has no schema"),
                            QStringLiteral("schema version %1").arg(found));
    }
    if (found < schema_version) {
        commit_group();
        if (!db_.transaction()) {
            fail(QStringLiteral("Cannot start the schema transaction"), db_.lastError());
        }
        for (const QString& statement : schema_upgrade_statements(found)) {
            QSqlQuery query(db_);
            if (!query.exec(statement)) {
                const QSqlError error = query.lastError();
                db_.rollback();
                fail(QStringLiteral("Cannot upgrade the schema"), error);
            }
        }
        if (!db_.commit()) {
            fail(QStringLiteral("Cannot upgrade the schema"), db_.lastError());
        }
    }
}

QSqlQuery& ServerDatabase::prepared(const QString& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        auto query = std::make_shared<QSqlQuery>(db_);
        // Every read walks its rows once: a scrollable query would copy each row into a cache.
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            fail(QStringLiteral("Cannot prepare a statement"), query->lastError());
        }
        found = statements_.insert(sql, query);
    }
    return **found;
}

QSqlQuery& ServerDatabase::run(const QString& sql, const QVariantList& values) {
    refuse_nul_characters(values);
    send_batched_rows();
    QSqlQuery& query = prepared(sql);
    for (int i = 0; i < values.size(); ++i) {
        // A null text would bind as SQL NULL; the server keeps empty texts instead.
        const QVariant& value = values[i];
        query.bindValue(i, value.typeId() == QMetaType::QString && value.toString().isNull()
                               ? QVariant(QStringLiteral(""))
                               : value);
    }
    if (!query.exec()) {
        statement_failed(query.lastError());
    }
    return query;
}

qint64 ServerDatabase::insert(const QString& sql, const QVariantList& values) {
    send_batched_rows();
    return native_call(values, [&] { return engine_->insert(sql, values); });
}

qint64 ServerDatabase::insert_batched(const QString& sql, const QVariantList& values) {
    if (engine_->holds_batched_rows_of_other(sql)) {
        send_batched_rows();
    }
    const qint64 id = native_call(values, [&] { return engine_->insert_batched(sql, values); });
    if (engine_->batch_is_full()) {
        send_batched_rows();
    }
    return id;
}

void ServerDatabase::send_batched_rows() {
    try {
        native_call({}, [&] { engine_->send_batched_rows(); });
    } catch (const ServerFailure& failure) {
        // The rows were answered as written: their loss is this operation's failure, told once.
        const std::optional<QString> lost = take_deferred_failure();
        throw ServerFailure(code::database_error,
                            QStringLiteral("Earlier writes could not be committed"),
                            lost ? *lost + QStringLiteral(": ") + failure.detail : failure.detail);
    }
}

void ServerDatabase::execute(const QString& sql) {
    send_batched_rows();
    QSqlQuery query(db_);
    if (!query.exec(sql)) {
        statement_failed(query.lastError());
    }
}

std::optional<QVariantList> ServerDatabase::first_row(const QString& sql,
                                                      const QVariantList& values) {
    send_batched_rows();
    return native_call(values, [&] { return engine_->first_row(sql, values); });
}

void ServerDatabase::each_row(const QString& sql, const QVariantList& values,
                              const std::function<void(const ResultRow&)>& take) {
    send_batched_rows();
    native_call(values, [&] { engine_->each_row(sql, values, take); });
}

QVariant ServerDatabase::scalar(const QString& sql, const QVariantList& values) {
    const std::optional<QVariantList> row = first_row(sql, values);
    return row && !row->isEmpty() ? row->first() : QVariant();
}

void ServerDatabase::set_fault_seam(FaultSeam seam) {
    fault_seam() = std::move(seam);
}

void ServerDatabase::before_write() {
    if (fault_seam()) {
        try {
            fault_seam()();
        } catch (const ServerFailure&) {
            lose_pending_group();
            throw;
        }
    }
    if (in_transaction_ && reading_only_) {
        // A write never joins a group of reads: its snapshot may be older than another
        // process's last commit.
        commit_group();
    }
    if (!in_transaction_) {
        if (!db_.transaction()) {
            fail(QStringLiteral("Cannot start a transaction"), db_.lastError());
        }
        in_transaction_ = true;
        pending_writes_ = 0;
        transaction_age_.start();
        if (QAbstractEventDispatcher::instance()) {
            commit_timer_.start();
        }
    }
}

// On SQLite every read outside a transaction takes and gives back its locks on the log's index
// (system calls each): a run of reads that belong together (the lines of one BAB) shares one read
// transaction, which also reads them all as of one moment.
void ServerDatabase::begin_reads() {
    if (reading_only_ && (++pending_reads_ >= writes_per_commit ||
                          transaction_age_.elapsed() >= milliseconds_per_commit)) {
        commit_group();
    }
    if (!engine_->groups_reads() || in_transaction_) {
        return;
    }
    if (!db_.transaction()) {
        fail(QStringLiteral("Cannot start a transaction"), db_.lastError());
    }
    in_transaction_ = true;
    reading_only_ = true;
    pending_writes_ = 0;
    pending_reads_ = 0;
    transaction_age_.start();
    if (QAbstractEventDispatcher::instance()) {
        commit_timer_.start();
    }
}

void ServerDatabase::end_reads() {
    if (reading_only_) {
        commit_group();
    }
}

void ServerDatabase::after_write(int rows) {
    pending_writes_ += engine_->write_weight(rows);
    if (!holding_ && (pending_writes_ >= writes_per_commit ||
                      transaction_age_.elapsed() >= milliseconds_per_commit)) {
        flush();
    }
}

// PostgreSQL gives up the whole transaction after one failed statement, SQLite after some (a full
// disk, an I/O error). The writes of the group were answered as done: rather than a savepoint
// around every write (two more round trips each), the writes are checked before they are made,
// and a group lost all the same is rolled back and reported by the next operation, so that no
// later commit passes for them.
void ServerDatabase::after_failed_statement() {
    if (!in_transaction_) {
        return;
    }
    if (engine_->transaction_lost_after_failure()) {
        lose_pending_group();
    }
}

void ServerDatabase::statement_failed(const QSqlError& error) {
    after_failed_statement();
    fail(QStringLiteral("A database statement failed"), error);
}

void ServerDatabase::lose_pending_group() {
    const int lost = pending_writes_;
    if (lost > 0) {
        count_rollback();
    }
    discard_pending();
    if (lost > 0) {
        deferred_failure_ =
            QStringLiteral("%1 writes since the last commit were undone after a failed statement")
                .arg(lost);
    }
}

void ServerDatabase::discard_pending() {
    holding_ = false;
    engine_->drop_batched_rows();
    if (!in_transaction_) {
        return;
    }
    commit_timer_.stop();
    in_transaction_ = false;
    reading_only_ = false;
    for (const auto& statement : std::as_const(statements_)) {
        statement->finish();
    }
    db_.rollback();
}

void ServerDatabase::flush() {
    holding_ = false;
    commit_group();
}

void ServerDatabase::commit_group() {
    if (!in_transaction_) {
        return;
    }
    send_batched_rows();
    commit_timer_.stop();
    in_transaction_ = false;
    reading_only_ = false;
    for (const auto& statement : std::as_const(statements_)) {
        statement->finish();
    }
    if (fault_seam() && pending_writes_ > 0) {
        try {
            fault_seam()();
        } catch (const ServerFailure&) {
            db_.rollback();
            count_rollback();
            throw;
        }
    }
    if (!db_.commit()) {
        const QSqlError error = db_.lastError();
        db_.rollback();
        if (pending_writes_ > 0) {
            count_rollback();
        }
        fail(QStringLiteral("Cannot commit"), error);
    }
    answered_writes_ = 0;
}

void ServerDatabase::count_rollback() {
    ++groups_rolled_back_;
    answered_undone_ = answered_undone_ || answered_writes_ > 0;
    answered_writes_ = 0;
}

void ServerDatabase::commit_when_due() {
    if (!in_transaction_) {
        return;
    }
    if (holding_) {
        commit_timer_.start();
        return;
    }
    try {
        flush();
    } catch (const ServerFailure& failure) {
        deferred_failure_ = failure.message + QStringLiteral(": ") + failure.detail;
    }
}

std::optional<QString> ServerDatabase::take_deferred_failure() {
    return std::exchange(deferred_failure_, std::nullopt);
}

bool ServerDatabase::try_lock_run(qint64 mandant_id) {
    return engine_->try_lock_run(*this, mandant_id);
}

void ServerDatabase::unlock_run(qint64 mandant_id) {
    engine_->unlock_run(*this, mandant_id);
}

bool ServerDatabase::run_lock_held(qint64 mandant_id) {
    return engine_->run_lock_held(*this, mandant_id);
}

bool ServerDatabase::run_lock_held_by_other(qint64 mandant_id) {
    return engine_->run_lock_held_by_other(*this, mandant_id);
}

void ServerDatabase::refresh_stale_statistics(const QString& table, const QString& columns) {
    engine_->refresh_stale_statistics(*this, table, columns);
}

} // namespace veluserver
