/*
 * Prepares the server session for reading a source: log in if needed, activate the Mandant, then
 * its fiscal year, and last check the master-data object.
 */
#include "run/source_access.h"

#include "contract/mandant_operations.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {

bool open_source_mandant(QString& login, QString& password, const QString& man_key,
                         const QString& byr_key) {
    // server_login answers true on failure. It is skipped while a login stands, so login and
    // password then go unused.
    if (!server_session().logged_in && server_login(login, password)) {
        return false;
    }
    check_velusvr(ServerSlot::session);
    AutomationObject& server = velusvr(ServerSlot::session);
    require_success(contract::call(server, contract::SetActMan{man_key}),
                    QStringLiteral("set_act_man"));
    require_success(contract::call(server, contract::SetActByr{byr_key}),
                    QStringLiteral("set_act_byr"));
    check_velusvr(ServerSlot::master_data);
    return true;
}

} // namespace velukons
