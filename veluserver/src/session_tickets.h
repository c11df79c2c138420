#pragma once

#include "engine/database_engine.h"

#include <QString>
#include <optional>

// The tickets a logged-in session issues so that another thread of the process can open a
// session of its own under the same login: each is good for one opening, and never leaves the
// process.
namespace veluserver {

struct SessionTicket {
    ConnectionSpec database;
    QString active_profile;
    bool profile_active = false;
    QString user;
};

// A new ticket for session; its text is random and unguessable.
QString issue_session_ticket(const SessionTicket& session);
// The session the ticket was issued for, once; nullopt for a ticket unknown or used before.
std::optional<SessionTicket> redeem_session_ticket(const QString& ticket);

} // namespace veluserver
