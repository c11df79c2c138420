#include "server_state.h"

#include "platform/program_thread.h"
#include "profiles.h"
#include "program_contract.h"
#include "server_failure.h"
#include "session_tickets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdlib>

namespace veluserver {
namespace {

// Commits the last group of writes and closes the database when the program ends normally,
// while Qt's SQL layer is still there (it is gone by the time static objects are destroyed).
void flush_at_exit() {
    ServerState& state = server_state();
    if (state.database) {
        try {
            state.database->flush();
        } catch (...) {
            // The program is ending; there is nobody left to tell.
        }
        state.database.reset();
    }
}

void register_exit_flush() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    if (QCoreApplication::instance()) {
        qAddPostRoutine(flush_at_exit);
    }
    std::atexit(flush_at_exit);
}

} // namespace

ServerState& server_state() {
    return velukons::program_or_thread_own<ServerState>();
}

void open_server_database(const ConnectionSpec& given) {
    // A copy: the caller may name the connection of the database that is closed here.
    const ConnectionSpec connection = given;
    const Opening opening =
        connection.engine == ConnectionSpec::Engine::sqlite && !QFileInfo::exists(connection.path)
            ? Opening::create
            : Opening::existing;
    ServerState& state = server_state();
    if (state.database) {
        // Closing commits what it can; what it could not, or lost before, must not pass for
        // committed on the next connection.
        try {
            state.database->flush();
        } catch (const ServerFailure&) {
            // The failed commit counts its writes as undone.
        }
        state.writes_undone = state.database->take_undone_writes() || state.writes_undone;
    }
    state.database.reset();
    state.entries.reset();
    state.run_locks.clear(); // they ended with the connection
    state.database = std::make_unique<ServerDatabase>(connection, opening);
    register_exit_flush();
}

ServerDatabase& server_database() {
    ServerState& state = server_state();
    if (state.database && state.database->connection_lost()) {
        const ConnectionSpec connection = state.database->connection();
        for (RunToken& token : state.run_tokens) {
            if (token.database == connection) {
                token.connection_ended = true;
            }
        }
        open_server_database(connection);
    }
    if (!state.database) {
        if (read_profiles().has_value()) {
            throw ServerFailure(code::unknown_profile,
                                QStringLiteral("No database profile has been chosen"));
        }
        ConnectionSpec connection;
        connection.path = default_database_path();
        open_server_database(connection);
    }
    return *state.database;
}

void reset_server_state() {
    ServerState& state = server_state();
    withdraw_session_tickets(&state);
    ProfileChooser chooser = std::move(state.chooser);
    state.database.reset();
    state = ServerState();
    state.chooser = std::move(chooser);
}

void set_profile_chooser(ProfileChooser chooser) {
    server_state().chooser = std::move(chooser);
}

} // namespace veluserver
