#pragma once

#include "platform/automation.h"

#include <QString>
#include <array>
#include <memory>

// The program's connection to the cost-accounting server: the five server objects (objects), the
// login and the results of the Mandant chooser. One for the whole program, and one more for each
// thread that reads beside it.
namespace velukons {

inline constexpr int slot_count = 5;

// The server objects by what the program uses them for. Only the session slot logs in and holds
// the active Mandant and fiscal year; the others act under its login.
enum class ServerSlot {
    session = 1,     // profile, login, errors, Mandanten, fiscal years, the active ones
    master_data = 2, // BAB, BAB lines, accounts, charts of accounts, VTS; creates accounts
    bookings = 3,    // raw bookings
    spare4 = 4,      // created on request, never called
    spare5 = 5,
};

struct ServerSession {
    std::array<std::unique_ptr<AutomationObject>, slot_count> objects;
    bool logged_in = false;
    QString login_user;
    QString login_password;
    QString chosen_man_key;
    QString chosen_byr_key;
    QString chosen_man_text;
    QString chosen_byr_text;
};

ServerSession& server_session();

// The ProgID the slot's object is created by.
QString server_progid(ServerSlot slot);

// The slot's object; run-time error 91 when it has not been created.
AutomationObject& velusvr(ServerSlot slot);

// Creates the slot's object by its ProgID unless it exists; a failure shows the error box.
void check_velusvr(ServerSlot slot);
// Releases every created slot, 5 down to 1.
void del_velusvr();

} // namespace velukons
