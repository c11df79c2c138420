#pragma once

#include "platform/automation.h"

#include <QString>
#include <array>
#include <memory>

// The program's connection to the cost-accounting server: the five server objects (objects), the
// login and the results of the Mandant chooser. One for the whole program.
namespace velukons {

inline constexpr int slot_count = 5;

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

// The object of slot "1" to "5"; run-time error 91 when it has not been created.
AutomationObject& velusvr(const QString& slot);

// Creates the slot's object by its ProgID unless it exists; a failure shows the error box.
void check_velusvr(const QString& slot);
// Releases every created slot, 5 down to 1.
void del_velusvr();

} // namespace velukons
