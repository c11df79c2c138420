/*
 * Keeps the process's unredeemed session tickets in one table under a mutex, so that one thread
 * can issue a ticket and another redeem it, once, since redeeming removes the entry.
 */
#include "session_tickets.h"

#include <QHash>
#include <QRandomGenerator>
#include <mutex>

namespace veluserver {
namespace {

struct Tickets {
    std::mutex mutex;
    QHash<QString, SessionTicket> open;
};

Tickets& tickets() {
    static Tickets instance;
    return instance;
}

QString random_text() {
    quint64 words[4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    // The 32 random bytes become 64 hex digits, plain text that serves as the table's key.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

} // namespace

QString issue_session_ticket(const SessionTicket& session) {
    const QString ticket = random_text();
    Tickets& all = tickets();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.open.insert(ticket, session);
    return ticket;
}

std::optional<SessionTicket> redeem_session_ticket(const QString& ticket) {
    Tickets& all = tickets();
    const std::lock_guard<std::mutex> lock(all.mutex);
    const auto found = all.open.constFind(ticket);
    if (found == all.open.cend()) {
        return std::nullopt;
    }
    // Copied before the erase, which ends what found points to. Lookup and removal share one lock,
    // so two threads cannot both redeem the same ticket.
    SessionTicket session = *found;
    all.open.erase(found);
    return session;
}

void withdraw_session_tickets(const void* issuer) {
    Tickets& all = tickets();
    const std::lock_guard<std::mutex> lock(all.mutex);
    all.open.removeIf([issuer](const auto& ticket) { return ticket.value().issuer == issuer; });
}

} // namespace veluserver
