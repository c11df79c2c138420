/*
 * Prepares one server per parameterized test on the engine given as its parameter, and takes it
 * down afterwards. Setup points the environment at the test's temporary folder, resets the shared
 * state, registers the server, stores a user over a direct connection and creates the slots. Login
 * and the Mandant helper both work through slot 1, so they need a setup that ran to its end.
 */
#include "server_fixture.h"

#include "postgres_cluster.h"
#include "profiles.h"
#include "register_server.h"
#include "server_state.h"
#include "store.h"

namespace veluserver::testing {

std::vector<Engine> test_engines() {
    return {Engine::sqlite, Engine::postgresql};
}

std::string engine_name(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::sqlite ? "SQLite" : "PostgreSQL";
}

void ServerTest::SetUp() {
    qputenv("VELUSERVER_DB", folder_.filePath(QStringLiteral("velu.db")).toLocal8Bit());
    qputenv("VELUSERVER_PROFILES", folder_.filePath(QStringLiteral("profiles.ini")).toLocal8Bit());
    reset_server_state();
    register_veluserver();
    if (GetParam() == Engine::postgresql) {
        if (!test_postgresql()) {
            // CI starts a cluster for these tests; there they must run.
            if (qEnvironmentVariableIsSet("CI")) {
                FAIL() << "no PostgreSQL cluster: run the tests through scripts/test.sh";
            }
            GTEST_SKIP() << "no PostgreSQL cluster (scripts/with-postgres.sh starts one)";
        }
        connection_ = *test_postgresql();
        // Unlike the SQLite file, which lies in a new temporary folder, this database is there
        // before the test, so earlier rows have to go.
        ASSERT_TRUE(empty_postgresql(connection_));
        write_profile({QStringLiteral("Gruppe"), connection_});
    } else {
        connection_.path = folder_.filePath(QStringLiteral("velu.db"));
    }
    {
        // The block closes the direct connection before the slots are created.
        auto db = direct_database();
        set_user(*db, QStringLiteral("anna"), QStringLiteral("geheim"));
        db->flush();
    }
    slot1_ = velukons::create_object(QStringLiteral("Velu.Server"));
    slot2_ = velukons::create_object(QStringLiteral("Velu.Server2"));
    slot3_ = velukons::create_object(QStringLiteral("Velu.Server3"));
    // The profile written above makes a choice necessary; without it a login would end with 1007.
    if (GetParam() == Engine::postgresql) {
        ASSERT_EQ(slot1_->call(QStringLiteral("set_act_ces"), QStringLiteral("Gruppe")), 0);
    }
}

void ServerTest::TearDown() {
    slot1_.reset();
    slot2_.reset();
    slot3_.reset();
    reset_server_state();
    qunsetenv("VELUSERVER_DB");
    qunsetenv("VELUSERVER_PROFILES");
}

std::unique_ptr<ServerDatabase> ServerTest::direct_database() const {
    return std::make_unique<ServerDatabase>(connection_);
}

void ServerTest::login() {
    ASSERT_EQ(
        slot1_->call(QStringLiteral("Login"), QStringLiteral("anna"), QStringLiteral("geheim")), 0);
}

std::pair<QString, QString> ServerTest::active_mandant(const QString& name) {
    // The key comes back in a blank-filled buffer and is passed on with its padding; only the
    // returned pair is trimmed.
    QString mandant = text();
    QString year = text();
    EXPECT_EQ(slot1_->call("set_man_info", 1, mandant, name, QStringLiteral("Zeile 2"),
                           QStringLiteral("Zeile 2"), 500),
              0);
    EXPECT_EQ(slot1_->call("set_act_man", mandant), 0);
    EXPECT_EQ(slot1_->call("set_byr_info", 1, year, QStringLiteral("01.01.2026"),
                           QStringLiteral("31.12.2026"), 500),
              0);
    EXPECT_EQ(slot1_->call("set_act_byr", year), 0);
    return {mandant.trimmed(), year.trimmed()};
}

} // namespace veluserver::testing
