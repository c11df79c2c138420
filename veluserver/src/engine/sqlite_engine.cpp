#include "engine/sqlite_engine.h"

#include "engine/encoded_row.h"
#include "engine/wal_checkpointer.h"
#include "program_contract.h"
#include "server_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace veluserver {
namespace {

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

// The texts a statement is bound to, kept by the caller until the statement is reset: the engine
// then reads them where they are instead of copying each.
using BoundTexts = QVarLengthArray<QByteArray, 24>;

[[nodiscard]] BoundTexts bind(sqlite3_stmt* statement, const QVariantList& values) {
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

// The columns as Qt's driver gives them: whole numbers as qlonglong, texts as QString, NULL as a
// null (but valid) value.
QVariantList columns_of(sqlite3_stmt* statement) {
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

} // namespace

void configure_sqlite_library() {
    // By default the engine counts every allocation under one lock for the whole process, a
    // tenth of the time of an insert; nothing here reads the count. The engine takes the setting
    // only before its first use, and keeps counting after.
    static const int unmetered = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    static_cast<void>(unmetered);
}

SqliteEngine::SqliteEngine(QString path) : path_(std::move(path)) {
    configure_sqlite_library();
}

SqliteEngine::~SqliteEngine() {
    detach();
}

QSqlDatabase SqliteEngine::add_connection(const QString& name, Opening opening) {
    const QFileInfo file(path_);
    if (opening == Opening::existing && (!file.isFile() || file.size() == 0)) {
        throw ServerFailure(code::database_error,
                            file.exists() ? QStringLiteral("The database file is empty")
                                          : QStringLiteral("No database at this path"),
                            path_);
    }
    if (path_.isEmpty() || !QDir().mkpath(file.absolutePath())) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("Cannot create the database folder"), path_);
    }
    create_private_file(path_);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path_);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    return db;
}

void SqliteEngine::attach(QSqlDatabase& db) {
    // WAL keeps readers of other processes going while a run writes. A run reads the BAB lines
    // and checks master data between its writes: a larger cache spares it a system call for most
    // of them.
    for (const char* setting : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                "PRAGMA foreign_keys=ON", "PRAGMA cache_size=-16384"}) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(setting))) {
            throw ServerFailure(code::database_error, QStringLiteral("A database statement failed"),
                                query.lastError().text());
        }
    }
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("The database driver gives no SQLite handle"), path_);
    }
    handle_ = *static_cast<sqlite3* const*>(handle.constData());
    checkpointer_ = std::make_unique<WalCheckpointer>(handle_, path_);
}

void SqliteEngine::detach() {
    for (sqlite3_stmt* statement : std::as_const(statements_)) {
        sqlite3_finalize(statement);
    }
    statements_.clear();
    checkpointer_.reset();
    handle_ = nullptr;
    close_run_lock_file();
}

QString SqliteEngine::id_column() const {
    return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

void SqliteEngine::fail_native(const QString& message) const {
    throw ServerFailure(code::database_error, message, QString::fromUtf8(sqlite3_errmsg(handle_)));
}

sqlite3_stmt* SqliteEngine::prepared(const QString& sql) {
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement && sqlite3_prepare_v2(handle_, sql.toUtf8().constData(), -1, &statement,
                                         nullptr) != SQLITE_OK) {
        statements_.remove(sql);
        fail_native(QStringLiteral("Cannot prepare a statement"));
    }
    return statement;
}

qint64 SqliteEngine::insert(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = prepared(sql);
    const BoundTexts texts = bind(statement, values);
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result != SQLITE_DONE) {
        fail_native(QStringLiteral("A database statement failed"));
    }
    return sqlite3_last_insert_rowid(handle_);
}

void SqliteEngine::step_rows(const QString& sql, const QVariantList& values,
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

std::optional<QVariantList> SqliteEngine::first_row(const QString& sql,
                                                    const QVariantList& values) {
    std::optional<QVariantList> row;
    step_rows(sql, values, [&row](sqlite3_stmt* statement) {
        row = columns_of(statement);
        return false;
    });
    return row;
}

void SqliteEngine::each_row(const QString& sql, const QVariantList& values,
                            const std::function<void(const ResultRow&)>& take) {
    step_rows(sql, values, [&take](sqlite3_stmt* statement) {
        take(SqliteRow(statement));
        return true;
    });
}

// A commit writes every page the group changed, and a large one holds the run up: a statement
// counts by the rows it changed.
int SqliteEngine::write_weight(int rows) const {
    return std::max(rows, 1);
}

// SQLite gives up the transaction after some failures only (a full disk, an I/O error).
bool SqliteEngine::transaction_lost_after_failure() const {
    return handle_ && sqlite3_get_autocommit(handle_);
}

} // namespace veluserver
