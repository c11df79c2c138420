#include "demo_server.h"

#include "demo_data.h"
#include "register_server.h"
#include "server_state.h"
#include "store.h"

namespace velukons::testing {

DemoServer::DemoServer(const QTemporaryDir& folder) {
    qputenv("VELUSERVER_DB", folder.filePath("velu.db").toLocal8Bit());
    qputenv("VELUSERVER_PROFILES", folder.filePath("profiles.ini").toLocal8Bit());
    veluserver::reset_server_state();
    veluserver::register_veluserver();
    veluserver::ConnectionSpec connection;
    connection.path = folder.filePath("velu.db");
    veluserver::ServerDatabase db(connection);
    veluserver::create_demo_group(db, 1);
    veluserver::set_user(db, "anna", "geheim");
    db.flush();
}

DemoServer::~DemoServer() {
    veluserver::reset_server_state();
    qunsetenv("VELUSERVER_DB");
    qunsetenv("VELUSERVER_PROFILES");
}

SourceMandant demo_source_mandant() {
    SourceMandant source;
    source.mandant_text = QStringLiteral("2 / Südhaus AG");
    source.bab_text = QStringLiteral("BAB Ist Quartal");
    source.mandant_key = QStringLiteral("2");
    source.fiscal_year_key = QStringLiteral("3");
    source.bab_key = QStringLiteral("2_20_2");
    source.design_key = QStringLiteral("20");
    return source;
}

} // namespace velukons::testing
