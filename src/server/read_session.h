#pragma once

#include <QString>
#include <optional>

// A session of a reading thread's own beside the program's, under the program's login: the
// program's thread asks the server for a ticket, the reading thread opens its session by it.
namespace velukons {

// A ticket of the program's logged-in session; nullopt where the server gives none (the reads
// then stay on the program's thread).
std::optional<QString> read_session_ticket();

// On the reading thread: its own server objects, logged in by the ticket. False where the server
// refused it.
bool open_read_session(const QString& ticket);
// On the reading thread, before it ends: the session's objects go.
void close_read_session();

} // namespace velukons
