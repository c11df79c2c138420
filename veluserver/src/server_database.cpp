#include "server_database.h"

#include "postgres_statements.h"
#include "program_contract.h"
#include "schema.h"
#include "server_failure.h"
#include "wal_checkpointer.h"

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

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

// The database holds the logins' password hashes and the figures of every Mandant: a new file is
// readable by its owner only (SQLite gives its journal files the same rights).
void create_private_file(const QString& path) {
    if (QFileInfo::exists(path)) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw ServerFailure(code::database_error, QStringLiteral("Cannot create the database"),
                            path + QStringLiteral(": ") + file.errorString());
    }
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

// SQLite statements prepared on the connection's own handle, finalized before it closes.
struct ServerDatabase::NativeStatements {
    sqlite3* handle = nullptr;
    QHash<QString, sqlite3_stmt*> statements;

    ~NativeStatements() {
        for (sqlite3_stmt* statement : std::as_const(statements)) {
            sqlite3_finalize(statement);
        }
    }

    [[noreturn]] void fail_native(const QString& message) const {
        throw ServerFailure(code::database_error, message,
                            QString::fromUtf8(sqlite3_errmsg(handle)));
    }

    sqlite3_stmt* prepared(const QString& sql) {
        sqlite3_stmt*& statement = statements[sql];
        if (!statement && sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement,
                                             nullptr) != SQLITE_OK) {
            statements.remove(sql);
            fail_native(QStringLiteral("Cannot prepare a statement"));
        }
        return statement;
    }

    // The texts a statement is bound to, kept by the caller until the statement is reset: the
    // engine then reads them where they are instead of copying each.
    using BoundTexts = QVarLengthArray<QByteArray, 24>;

    [[nodiscard]] static BoundTexts bind(sqlite3_stmt* statement, const QVariantList& values) {
        BoundTexts texts;
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            const int position = i + 1;
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                sqlite3_bind_int64(statement, position, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(statement, position, value.toDouble());
                break;
            default: {
                // The database keeps UTF-8: Qt's conversion is much faster than the engine's.
                texts.append(value.toString().toUtf8());
                sqlite3_bind_text(statement, position, texts.back().constData(),
                                  static_cast<int>(texts.back().size()), SQLITE_STATIC);
            }
            }
        }
        return texts;
    }

    qint64 insert(const QString& sql, const QVariantList& values) {
        sqlite3_stmt* statement = prepared(sql);
        const BoundTexts texts = bind(statement, values);
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (result != SQLITE_DONE) {
            fail_native(QStringLiteral("A database statement failed"));
        }
        return sqlite3_last_insert_rowid(handle);
    }

    // The columns come back as Qt's driver gives them: whole numbers as qlonglong, texts as
    // QString, NULL as a null (but valid) value.
    static QVariantList columns_of(sqlite3_stmt* statement) {
        const int count = sqlite3_column_count(statement);
        QVariantList columns;
        columns.reserve(count);
        for (int column = 0; column < count; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                columns.append(
                    QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column))));
                break;
            case SQLITE_FLOAT:
                columns.append(QVariant(sqlite3_column_double(statement, column)));
                break;
            case SQLITE_NULL:
                columns.append(QVariant(QMetaType::fromType<QString>()));
                break;
            case SQLITE_BLOB:
                columns.append(QVariant(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                               sqlite3_column_bytes(statement, column))));
                break;
            default: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                columns.append(
                    QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column))));
            }
            }
        }
        return columns;
    }

    // Hands each row to take, up to the last or until take answers false.
    void each_row(const QString& sql, const QVariantList& values,
                  const std::function<bool(sqlite3_stmt*)>& take) {
        sqlite3_stmt* statement = prepared(sql);
        const BoundTexts texts = bind(statement, values);
        int result = SQLITE_ROW;
        bool more = true;
        while (more && (result = sqlite3_step(statement)) == SQLITE_ROW) {
            more = take(statement);
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            fail_native(QStringLiteral("A database statement failed"));
        }
    }

    std::optional<QVariantList> first_row(const QString& sql, const QVariantList& values) {
        std::optional<QVariantList> row;
        each_row(sql, values, [&row](sqlite3_stmt* statement) {
            row = columns_of(statement);
            return false;
        });
        return row;
    }
};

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
    : connection_(connection), connection_name_(next_connection_name()) {
    if (connection.engine == ConnectionSpec::Engine::sqlite) {
        const QFileInfo file(connection.path);
        if (opening == Opening::existing && (!file.isFile() || file.size() == 0)) {
            throw ServerFailure(code::database_error,
                                file.exists() ? QStringLiteral("The database file is empty")
                                              : QStringLiteral("No database at this path"),
                                connection.path);
        }
        if (connection.path.isEmpty() || !QDir().mkpath(file.absolutePath())) {
            throw ServerFailure(code::database_error,
                                QStringLiteral("Cannot create the database folder"),
                                connection.path);
        }
        create_private_file(connection.path);
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_name_);
        db_.setDatabaseName(connection.path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_name_);
        db_.setHostName(connection.host);
        if (connection.port > 0) {
            db_.setPort(connection.port);
        }
        db_.setDatabaseName(connection.database);
        db_.setUserName(connection.user);
    }
    if (!db_.open()) {
        const QSqlError error = db_.lastError();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_name_);
        fail(QStringLiteral("Cannot open the database"), error);
    }
    if (is_postgresql()) {
        const QVariant handle = db_.driver()->handle();
        // Qt names the handle's type by the client library's struct, not by its typedef.
        if (handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 ||
                                 qstrcmp(handle.typeName(), "PGconn*") == 0)) {
            postgres_ = std::make_unique<PostgresStatements>(
                *static_cast<pg_conn* const*>(handle.constData()));
        }
    } else {
        // WAL keeps readers of other processes going while a run writes.
        execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        execute(QStringLiteral("PRAGMA foreign_keys=ON"));
        // A run reads the BAB lines and checks master data between its writes: a larger cache
        // spares it a system call for most of them.
        execute(QStringLiteral("PRAGMA cache_size=-16384"));
        const QVariant handle = db_.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            native_ = std::make_unique<NativeStatements>();
            native_->handle = *static_cast<sqlite3* const*>(handle.constData());
            checkpointer_ = std::make_unique<WalCheckpointer>(native_->handle, connection.path);
        }
    }
    create_or_upgrade_schema();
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
    statements_.clear();
    checkpointer_.reset();
    native_.reset();
    close_run_lock_file();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_name_);
}

bool ServerDatabase::connection_lost() const {
    return postgres_ && postgres_->connection_lost();
}

QString ServerDatabase::id_column() const {
    return is_postgresql() ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                           : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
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
    if (native_) {
        return native_call(values, [&] { return native_->insert(sql, values); });
    }
    if (postgres_) {
        send_batched_rows();
        return native_call(values, [&] { return postgres_->insert(sql, values); });
    }
    QSqlQuery& query = run(sql + QStringLiteral(" RETURNING id"), values);
    const qint64 id = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return id;
}

qint64 ServerDatabase::insert_batched(const QString& sql, const QVariantList& values) {
    if (!postgres_) {
        return insert(sql, values);
    }
    if (postgres_->holds_other_rows(sql)) {
        send_batched_rows();
    }
    const qint64 id = native_call(values, [&] { return postgres_->insert_batched(sql, values); });
    if (postgres_->batch_is_full()) {
        send_batched_rows();
    }
    return id;
}

void ServerDatabase::send_batched_rows() {
    if (!postgres_) {
        return;
    }
    try {
        native_call({}, [&] { postgres_->send_batched_rows(); });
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
    if (native_) {
        return native_call(values, [&] { return native_->first_row(sql, values); });
    }
    if (postgres_) {
        send_batched_rows();
        return native_call(values, [&] { return postgres_->first_row(sql, values); });
    }
    QSqlQuery& query = run(sql, values);
    std::optional<QVariantList> row;
    if (query.next()) {
        const int count = query.record().count();
        QVariantList columns;
        columns.reserve(count);
        for (int column = 0; column < count; ++column) {
            columns.append(query.value(column));
        }
        row = std::move(columns);
    }
    query.finish();
    return row;
}

namespace {

// Whether UTF-8 bytes spell text, where that shows without decoding them: up to the first byte
// beyond ASCII each byte is one character. nullopt where only decoding tells.
std::optional<bool> ascii_match(QByteArrayView bytes, const QString& text) {
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            return std::nullopt;
        }
        if (i >= text.size() || byte != chars[i].unicode()) {
            return false;
        }
    }
    return bytes.size() == text.size();
}

// A row whose columns the engine hands over as UTF-8 bytes: repeated and known texts are told
// from the bytes where they are plain ASCII, and by decoding them as any row does elsewhere.
class EncodedRow : public ResultRow {
public:
    QString text_or_same(int column, const QString& previous) const override {
        const std::optional<bool> match = ascii_match(utf8(column), previous);
        if (!match) {
            return ResultRow::text_or_same(column, previous);
        }
        return *match ? previous : text(column);
    }
    bool holds_text(int column, const QString& text) const override {
        const std::optional<bool> match = ascii_match(utf8(column), text);
        return match ? *match : ResultRow::holds_text(column, text);
    }

protected:
    virtual QByteArrayView utf8(int column) const = 0;
};

class SqliteRow : public EncodedRow {
public:
    explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
    QString text(int column) const override { return QString::fromUtf8(utf8(column)); }
    double number(int column) const override { return sqlite3_column_double(statement_, column); }

private:
    // The text first, then its size, as the engine asks: the size may only be known after the
    // conversion.
    QByteArrayView utf8(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return {text, sqlite3_column_bytes(statement_, column)};
    }

    sqlite3_stmt* statement_;
};

// A row of the client library's result, whose columns all come as text: NULL as a null text
// and as 0, as Qt's driver gives them.
class PostgresRow : public EncodedRow {
public:
    PostgresRow(const pg_result* result, int row) : result_(result), row_(row) {}
    QString text(int column) const override {
        return PQgetisnull(result_, row_, column) ? QString() : QString::fromUtf8(utf8(column));
    }
    double number(int column) const override {
        const QByteArrayView digits = utf8(column);
        double value = 0;
        const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value);
        return error == std::errc() && end == digits.end() ? value : 0;
    }

private:
    QByteArrayView utf8(int column) const override {
        return {PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column)};
    }

    const pg_result* result_;
    int row_;
};

class QueryRow : public ResultRow {
public:
    explicit QueryRow(QSqlQuery& query) : query_(query) {}
    QString text(int column) const override { return query_.value(column).toString(); }
    double number(int column) const override { return query_.value(column).toDouble(); }

private:
    QSqlQuery& query_;
};

} // namespace

void ServerDatabase::each_row(const QString& sql, const QVariantList& values,
                              const std::function<void(const ResultRow&)>& take) {
    if (native_) {
        native_call(values, [&] {
            native_->each_row(sql, values, [&take](sqlite3_stmt* statement) {
                take(SqliteRow(statement));
                return true;
            });
        });
        return;
    }
    if (postgres_) {
        send_batched_rows();
        native_call(values, [&] {
            postgres_->each_row(sql, values, [&take](const pg_result* result, int row) {
                take(PostgresRow(result, row));
            });
        });
        return;
    }
    QSqlQuery& query = run(sql, values);
    while (query.next()) {
        take(QueryRow(query));
    }
    query.finish();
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
    if (!native_ || in_transaction_) {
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
    // On SQLite a commit writes every page the group changed, and a large one holds the run up;
    // PostgreSQL writes its log as it goes and pays one flush per commit, however large.
    pending_writes_ += is_postgresql() ? 1 : std::max(rows, 1);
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
    const bool group_lost = is_postgresql() || (native_ && sqlite3_get_autocommit(native_->handle));
    if (group_lost) {
        lose_pending_group();
    }
}

void ServerDatabase::statement_failed(const QSqlError& error) {
    after_failed_statement();
    fail(QStringLiteral("A database statement failed"), error);
}

void ServerDatabase::lose_pending_group() {
    const int lost = pending_writes_;
    discard_pending();
    if (lost > 0) {
        deferred_failure_ =
            QStringLiteral("%1 writes since the last commit were undone after a failed statement")
                .arg(lost);
    }
}

void ServerDatabase::discard_pending() {
    holding_ = false;
    if (postgres_) {
        postgres_->drop_batched_rows();
    }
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
            throw;
        }
    }
    if (!db_.commit()) {
        const QSqlError error = db_.lastError();
        db_.rollback();
        fail(QStringLiteral("Cannot commit"), error);
    }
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

} // namespace veluserver
