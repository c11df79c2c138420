#pragma once

#include "engine/database_engine.h"

#include <QString>
#include <optional>

// The tickets a logged-in session issues so that another thread of the process can open a
// session of its own under the same login: each is good for one opening, never leaves the
// process, and goes when the session that issued it logs in or out.
namespace veluserver {

struct SessionTicket {
    const void* issuer = nullptr; // the issuing session's state
    ConnectionSpec database;
    QString active_profile;
    bool profile_active = false;
    QString user;
};

// A new ticket for session; its text is random and unguessable.
QString issue_session_ticket(const SessionTicket& session);
// The session the ticket was issued for, once; nullopt for a ticket unknown or used before.
std::optional<SessionTicket> redeem_session_ticket(const QString& ticket);
// Every ticket the session issued and nobody redeemed: its login changes.
void withdraw_session_tickets(const void* issuer);

} // namespace veluserver
