#pragma once

#include "platform/automation.h"
#include "postgres_cluster.h"
#include "qt_printers.h"
#include "server_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace veluserver::testing {

enum class Engine { sqlite, postgresql };

inline void PrintTo(Engine engine, std::ostream* out) {
    *out << (engine == Engine::sqlite ? "SQLite" : "PostgreSQL");
}

// The engines the server tests run on; the PostgreSQL runs need the cluster.
std::vector<Engine> test_engines();
std::string engine_name(const ::testing::TestParamInfo<Engine>& info);

// A fresh server on an empty database of the engine under test, with the user "anna" whose
// password is "geheim", and the three slots the program uses.
class ServerTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    // False when SetUp skipped the test or failed; a derived SetUp then stops.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // Logs slot 1 in as anna.
    void login();
    // Creates a Mandant with one fiscal year (2026) and makes both active; returns the keys.
    std::pair<QString, QString> active_mandant(const QString& name = QStringLiteral("Konzern"));
    // A second connection to the database under test, as the admin command opens it.
    std::unique_ptr<ServerDatabase> direct_database() const;

    QString text(int length = 250) const { return QString(length, u' '); }

    QTemporaryDir folder_;
    ConnectionSpec connection_;
    std::unique_ptr<velukons::AutomationObject> slot1_;
    std::unique_ptr<velukons::AutomationObject> slot2_;
    std::unique_ptr<velukons::AutomationObject> slot3_;
};

} // namespace veluserver::testing
