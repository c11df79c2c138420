/*
 * Finds the PostgreSQL test server through environment variables and resets its database. An unset
 * or empty host means there is no such server, and callers get nullopt; otherwise the spec they
 * get is what the reset connects with.
 */
#include "postgres_cluster.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace veluserver::testing {

std::optional<ConnectionSpec> test_postgresql() {
    const QString host = qEnvironmentVariable("VELUSERVER_TEST_PG_HOST");
    if (host.isEmpty()) {
        return std::nullopt;
    }
    ConnectionSpec connection;
    connection.engine = ConnectionSpec::Engine::postgresql;
    connection.host = host;
    connection.port = qEnvironmentVariableIntValue("VELUSERVER_TEST_PG_PORT");
    connection.database = qEnvironmentVariable("VELUSERVER_TEST_PG_DB");
    connection.user = qEnvironmentVariable("VELUSERVER_TEST_PG_USER");
    return connection;
}

bool empty_postgresql(const ConnectionSpec& connection) {
    const QString name = QStringLiteral("velutest-cleanup");
    bool emptied = false;
    {
        // Handle and query live in a block of their own, because Qt warns that the connection is
        // still in use if either outlives removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(connection.host);
        db.setPort(connection.port);
        db.setDatabaseName(connection.database);
        db.setUserName(connection.user);
        if (db.open()) {
            QSqlQuery query(db);
            // The first failing statement stops the chain, so a refused drop gives false. The
            // warning level silences the notices that CASCADE sends.
            emptied = query.exec(QStringLiteral("SET client_min_messages TO warning")) &&
                      query.exec(QStringLiteral("DROP SCHEMA public CASCADE")) &&
                      query.exec(QStringLiteral("CREATE SCHEMA public"));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return emptied;
}

} // namespace veluserver::testing
