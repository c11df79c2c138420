/*
 * Picks the engine implementation for a connection: PostgreSQL receives the whole specification,
 * SQLite, which is also the fallback after the switch, just the path.
 */
#include "engine/database_engine.h"

#include "engine/postgres_engine.h"
#include "engine/sqlite_engine.h"

namespace veluserver {

std::unique_ptr<DatabaseEngine> make_engine(const ConnectionSpec& connection) {
    switch (connection.engine) {
    case ConnectionSpec::Engine::postgresql:
        return std::make_unique<PostgresEngine>(connection);
    case ConnectionSpec::Engine::sqlite:
        break;
    }
    return std::make_unique<SqliteEngine>(connection.path);
}

} // namespace veluserver
