/*
 * Sets up a demo database and registers the server on it, and builds the consolidation set and
 * fixtures that tests run against it. DemoServer prepares the server first; DemoSessionFixture
 * wraps it in a program session, and DemoRunFixture adds a saved set that run() hands to
 * run_consolidation. Environment variables, server state and run log are process-wide, so setting
 * up and tearing down have to stay in pairs.
 */
#include "demo_server.h"

#include "common/run_log.h"
#include "demo_data.h"
#include "platform/stop_request.h"
#include "register_server.h"
#include "server/server_session.h"
#include "server_state.h"
#include "set/set_file.h"
#include "store.h"

#include <gtest/gtest.h>

namespace velukons::testing {

DemoServer::DemoServer(const QTemporaryDir& folder) {
    qputenv("VELUSERVER_DB", folder.filePath("velu.db").toLocal8Bit());
    qputenv("VELUSERVER_PROFILES", folder.filePath("profiles.ini").toLocal8Bit());
    veluserver::reset_server_state();
    veluserver::register_veluserver();
    veluserver::ConnectionSpec connection;
    // Must be the file that VELUSERVER_DB names; otherwise the demo group and user go into a
    // different database.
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

// These keys have to match the records of create_demo_group. They also depend on each other:
// design key 20 is the middle part of BAB key 2_20_2.
SourceMandant demo_source_mandant() {
    SourceMandant source;
    source.mandant_text = QStringLiteral("2 / Südhaus AG");
    source.bab_text = QStringLiteral("Ist Quartal");
    source.mandant_key = QStringLiteral("2");
    source.fiscal_year_key = QStringLiteral("3");
    source.bab_key = QStringLiteral("2_20_2");
    source.design_key = QStringLiteral("20");
    return source;
}

ConsolidationSet demo_run_set(const QTemporaryDir& folder) {
    ConsolidationSet set;
    set.target_name1 = QStringLiteral("Konzern");
    set.fiscal_year_begin = QStringLiteral("01.01.2026");
    set.fiscal_year_end = QStringLiteral("31.12.2026");
    set.cutoff_date = QStringLiteral("31.12.2026");
    set.cutoff_period = QStringLiteral("4");
    // The stored login must be the user that DemoServer creates, so that a run can log in by
    // itself.
    set.store_login = 1;
    set.stored_user = QStringLiteral("anna");
    set.store_password = 1;
    set.stored_password = QStringLiteral("geheim");
    set.write_log_file = 1;
    set.log_path = folder.filePath(QStringLiteral("VELUKons.log"));
    set.source_mandants = {demo_source_mandant()};
    return set;
}

void DemoSessionFixture::SetUp() {
    SessionFixture::SetUp();
    // Set after folder_ and temp_ exist, so only temporary files made from here on land in temp_.
    qputenv("TMPDIR", temp_.path().toLocal8Bit());
    server_ = std::make_unique<DemoServer>(folder_);
    run_log_state() = RunLogState();
}

void DemoSessionFixture::TearDown() {
    clear_stop_request();
    // The session is dropped while the server is still registered; only then does server_ go.
    server_session() = ServerSession();
    server_.reset();
    qunsetenv("TMPDIR");
    SessionFixture::TearDown();
}

void DemoRunFixture::SetUp() {
    DemoSessionFixture::SetUp();
    set_ = demo_run_set(folder_);
    file_path_ = folder_.filePath(QStringLiteral("set.kno"));
    // A fatal failure here keeps the test body from running. A test that changes set_ later
    // changes only the copy in memory, not this file.
    ASSERT_TRUE(write_saveset(set_, file_path_));
}

RunOutcome DemoRunFixture::run(RunMode mode, const PreviewBookingObserver& preview_bookings) {
    return run_consolidation(set_, file_path_, modified_, view_, mode, preview_bookings);
}

} // namespace velukons::testing
