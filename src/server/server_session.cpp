/*
 * Keeps a session's server objects in an array by slot: check_velusvr has to fill a slot before
 * velusvr can hand its object out, and del_velusvr empties them all.
 */
#include "server/server_session.h"

#include "common/error_box.h"
#include "platform/program_thread.h"
#include "platform/run_time_error.h"

namespace velukons {
namespace {

const std::array<const char*, slot_count> progids = {"Velu.Server", "Velu.Server2", "Velu.Server3",
                                                     "Velu.Server4", "Velu.Server5"};

// Slots count from 1 and the array from 0: session (1) gives 0, spare5 (5) gives 4.
std::size_t index_of(ServerSlot slot) {
    return static_cast<std::size_t>(slot) - 1;
}

} // namespace

QString server_progid(ServerSlot slot) {
    return QLatin1String(progids[index_of(slot)]);
}

ServerSession& server_session() {
    return program_or_thread_own<ServerSession>();
}

AutomationObject& velusvr(ServerSlot slot) {
    const auto& object = server_session().objects[index_of(slot)];
    if (!object) {
        raise_error(error_number::object_not_set, QStringLiteral("velukons.velusvr"));
    }
    return *object;
}

void check_velusvr(ServerSlot slot) {
    try {
        auto& object = server_session().objects[index_of(slot)];
        if (!object) {
            object = create_object(server_progid(slot));
        }
    } catch (...) {
        // The failure ends here: the slot stays empty, and the caller meets it as error 91 at the
        // next velusvr.
        show_error(QStringLiteral("check_velusvr"), current_exception_as_run_time_error());
    }
}

void del_velusvr() {
    try {
        // Only the objects go; logged_in and the chosen keys keep their values.
        auto& objects = server_session().objects;
        for (int i = slot_count - 1; i >= 0; --i) {
            objects[static_cast<std::size_t>(i)].reset();
        }
    } catch (...) {
        show_error(QStringLiteral("del_velusvr"), current_exception_as_run_time_error());
    }
}

} // namespace velukons
