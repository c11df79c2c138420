#include "server/read_session.h"

#include "contract/server_codes.h"
#include "contract/session_operations.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

namespace velukons {

std::optional<QString> read_session_ticket() {
    try {
        contract::GetSessionTicket ticket;
        if (contract::call(velusvr(ServerSlot::session), ticket) != server_code::ok) {
            return std::nullopt;
        }
        return ticket.ticket;
    } catch (const RunTimeError&) {
        return std::nullopt; // a server that has no tickets
    }
}

bool open_read_session(const QString& ticket) {
    // The objects the reading uses; one that cannot be made fails the call below.
    check_velusvr(ServerSlot::session);
    check_velusvr(ServerSlot::master_data);
    try {
        contract::OpenSessionTicket opening{ticket};
        if (contract::call(velusvr(ServerSlot::session), opening) != server_code::ok) {
            return false;
        }
    } catch (const RunTimeError&) {
        return false;
    }
    server_session().logged_in = true;
    return true;
}

void close_read_session() {
    server_session().logged_in = false;
    del_velusvr();
}

} // namespace velukons
