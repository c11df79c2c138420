#include "server/read_session.h"

#include "contract/session_operations.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

namespace velukons {
namespace {

constexpr qint16 ok = 0;

} // namespace

std::optional<QString> read_session_ticket() {
    try {
        contract::GetSessionTicket ticket;
        if (contract::call(velusvr(ServerSlot::session), ticket) != ok) {
            return std::nullopt;
        }
        return ticket.ticket;
    } catch (const RunTimeError&) {
        return std::nullopt; // a server that has no tickets
    }
}

bool open_read_session(const QString& ticket) {
    ServerSession& session = server_session();
    try {
        for (const ServerSlot slot : {ServerSlot::session, ServerSlot::master_data}) {
            auto& object = session.objects[static_cast<std::size_t>(slot) - 1];
            if (!object) {
                object = create_object(server_progid(slot));
            }
        }
        contract::OpenSessionTicket opening{ticket};
        if (contract::call(velusvr(ServerSlot::session), opening) != ok) {
            return false;
        }
    } catch (const RunTimeError&) {
        return false;
    }
    session.logged_in = true;
    return true;
}

void close_read_session() {
    ServerSession& session = server_session();
    session.logged_in = false;
    del_velusvr();
}

} // namespace velukons
