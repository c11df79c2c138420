/*
 * Calls server operations by name and checks their answer codes and output arguments for logins,
 * session tickets and profiles, then checks schema versions and the text comparison of a result
 * row. The slots of the fixture share one login and one active Mandant, so a test's steps build on
 * each other: log in, activate a Mandant, then call what needs both. Text results come back in
 * strings passed in full of blanks, which is why they are trimmed before comparing. The session
 * tests run once for each engine from test_engines(), the profile tests on SQLite alone. The
 * schema tests use no slot and open ServerDatabase directly on a temporary file.
 */
#include "platform/run_time_error.h"
#include "profiles.h"
#include "schema.h"
#include "server_failure.h"
#include "server_fixture.h"
#include "server_state.h"
#include "test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <thread>
#include <vector>

namespace veluserver::testing {
namespace {

using velukons::create_object;
using velukons::RunTimeError;

class Session : public ServerTest {
protected:
    // The last failure as get_last_error explains it.
    std::tuple<QString, QString, QString> last_error() {
        QString message = text();
        QString detail = text();
        QString code = text(20);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a tuple.
        EXPECT_EQ(slot1_->call("get_last_error", message, detail, code), 0);
        return {message.trimmed(), detail.trimmed(), code.trimmed()};
    }
};

TEST_P(Session, LoginChecksTheUser) {
    struct Case {
        QString user;
        QString password;
        qint16 code;
    };
    // Blanks around a user name are ignored, but a name of blanks alone is refused like an empty
    // one. The single accepted login stands last because the check after the loop expects the
    // session to be logged in.
    const Case cases[] = {{"", "geheim", 1000},     {"  ", "geheim", 1000},
                          {"anna", "falsch", 1000}, {"bert", "geheim", 1000},
                          {"anna", "", 1000},       {" anna ", "geheim", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(slot1_->call("Login", c.user, c.password), c.code) << c.user.toStdString();
    }
    EXPECT_TRUE(server_state().logged_in);
    EXPECT_EQ(slot1_->call("Logout"), 0);
    EXPECT_FALSE(server_state().logged_in);
}

TEST_P(Session, EveryFailureIsExplained) {
    EXPECT_EQ(slot1_->call("Login", QString(), QString()), 1000);
    const auto [message, detail, code] = last_error();
    EXPECT_TRUE(message.startsWith("Login:")) << message.toStdString();
    EXPECT_EQ(code, "1000");

    // A second failure with another code shows that the explanation is replaced: 1000 from the
    // login before, 1001 now.
    qint32 count = -1;
    EXPECT_EQ(slot1_->call("get_man_count", count), 1001);
    EXPECT_EQ(std::get<2>(last_error()), "1001");
}

TEST_P(Session, AllObjectsShareOneLoginAndMandant) {
    qint32 count = -1;
    // The login goes through slot 1 while slot 2 is asked, so the change from 1001 (no login) to
    // 1002 (no active Mandant) to 0 shows the shared state.
    EXPECT_EQ(slot2_->call("get_kkpl_count", count), 1001);
    login();
    EXPECT_EQ(slot2_->call("get_kkpl_count", count), 1002);
    active_mandant();
    EXPECT_EQ(slot2_->call("get_kkpl_count", count), 0);
    EXPECT_EQ(count, 0);
    qint32 number = 0;
    // 99 is neither 1001 nor 1002, so slot 3 sees the login and the Mandant as well.
    EXPECT_EQ(slot3_->call("get_next_rbuc_belnum", number), 99);
}

// A thread beside the program opens a session of its own by a ticket of the program's session:
// logged in as the program is, on its database, with a Mandant of its own. A ticket is good
// once, and none is given before the login.
TEST_P(Session, ATicketOpensASessionOfItsOwnOnAnotherThreadOnce) {
    QString ticket;
    EXPECT_EQ(slot1_->call("get_session_ticket", ticket), 1001);
    login();
    const QString mandant = active_mandant().first;
    const QString other_mandant = active_mandant(QStringLiteral("Zweiter")).first;
    // Creating the second Mandant made it the active one. The first is activated again so that the
    // check at the end can tell whether the thread's choice of the second leaked into this
    // session.
    ASSERT_EQ(slot1_->call("set_act_man", mandant), 0);
    ASSERT_EQ(slot1_->call("commit_writes"), 0);
    ASSERT_EQ(slot1_->call("get_session_ticket", ticket), 0);
    // The thread only stores its answers, and they are checked after join(). Each starts at -1,
    // which no check expects, so a call that never ran fails its check.
    qint16 before = -1;
    qint16 forged = -1;
    qint16 opened = -1;
    qint16 again = -1;
    qint16 other_active = -1;
    qint32 mandants = -1;
    // The object is created inside the thread: its first call answers 1001 although the program is
    // logged in, so the login does not reach over to another thread.
    std::thread([&] {
        const auto object = create_object(QStringLiteral("Velu.Server"));
        before = object->call("get_man_count", mandants);
        // The altered ticket is a copy and is tried before the real one, so the test also shows
        // that a refused attempt does not use up the real ticket.
        forged = object->call("open_session_ticket", QString(ticket).replace(0, 1, u'x'));
        opened = object->call("open_session_ticket", ticket);
        object->call("get_man_count", mandants);
        other_active = object->call("set_act_man", other_mandant);
        again = create_object(QStringLiteral("Velu.Server"))->call("open_session_ticket", ticket);
    }).join();
    EXPECT_EQ(before, 1001);
    EXPECT_EQ(forged, 1000);
    EXPECT_EQ(opened, 0);
    // The answer code of the second count is not kept; the value 2 shows that it succeeded and
    // that the new session reads the program's database.
    EXPECT_EQ(mandants, 2);
    EXPECT_EQ(other_active, 0);
    EXPECT_EQ(again, 1000);
    // The program's own session is as it was.
    EXPECT_EQ(server_state().mandant_id, mandant.toLongLong());
    EXPECT_TRUE(server_state().logged_in);
}

// A ticket goes with the login that issued it: after a logout, or a login anew, nobody opens a
// session by it.
TEST_P(Session, ATicketGoesWithTheLoginThatIssuedIt) {
    // The second round logs in over a session that is still open, with no logout between, so each
    // of the two endings is tested by itself.
    for (const char* ending : {"Logout", "Login"}) {
        login();
        QString ticket;
        ASSERT_EQ(slot1_->call("get_session_ticket", ticket), 0);
        if (QByteArray(ending) == "Logout") {
            ASSERT_EQ(slot1_->call("Logout"), 0);
        } else {
            login();
        }
        qint16 opened = -1;
        std::thread([&] {
            opened =
                create_object(QStringLiteral("Velu.Server"))->call("open_session_ticket", ticket);
        }).join();
        EXPECT_EQ(opened, 1000) << ending;
    }
}

TEST_P(Session, UnknownOperationsAndWrongArgumentsAreRunTimeErrors) {
    // Gives 0 when nothing is thrown, so a missing error shows up as a wrong number. Exceptions of
    // other types pass through and fail the test.
    const auto error_of = [](auto&& call) {
        try {
            call();
        } catch (const RunTimeError& error) {
            return error.number();
        }
        return 0;
    };
    // The numbers are those of Visual Basic's run-time errors: 438 for an unknown method, 450 for
    // a wrong number of arguments, 13 for a type mismatch, 429 for an object that cannot be
    // created.
    EXPECT_EQ(error_of([this] { slot1_->call("get_everything"); }), 438);
    EXPECT_EQ(error_of([this] { slot1_->call("Login", QStringLiteral("anna")); }), 450);
    EXPECT_EQ(error_of([this] { slot1_->call("Login", 1, 2); }), 13);
    EXPECT_EQ(error_of([] { create_object("Velu.Nothing"); }), 429);
}

INSTANTIATE_TEST_SUITE_P(Engines, Session, ::testing::ValuesIn(test_engines()), engine_name);

// Profiles need a profile file of their own; they run on SQLite.
class Profiles : public ServerTest {
protected:
    // The database path follows from the name, "Leer" giving Leer.db in the test's folder; the
    // test of the empty file relies on this to put its file in place.
    void add_profile(const QString& name) {
        ConnectionSpec connection;
        connection.path = folder_.filePath(name + QStringLiteral(".db"));
        write_profile({name, connection});
    }
};

TEST_P(Profiles, WithoutAProfileFileThereIsNoChoice) {
    qint32 count = -1;
    // Having no profiles has an answer of its own, 80, and still sets the count to 0. The login at
    // the end works without any profile being activated.
    EXPECT_EQ(slot1_->call("get_ces_count", count), 80);
    EXPECT_EQ(count, 0);
    QString active = text();
    EXPECT_EQ(slot1_->call("get_act_ces", active), 0);
    EXPECT_EQ(active.trimmed(), "");
    login();
}

TEST_P(Profiles, ProfilesAreCountedNamedAndActivated) {
    add_profile("Zentrale");
    add_profile("Archiv");
    qint32 count = 0;
    ASSERT_EQ(slot1_->call("get_ces_count", count), 0);
    EXPECT_EQ(count, 2);
    QString name = text(51);
    QString second = text(11);
    // Profiles are numbered from 1 in order of name, not of creation: "Archiv" was added second
    // and comes first. With two profiles, 3 is the first number out of range.
    ASSERT_EQ(slot1_->call("get_ces_info", 1, name, second), 0);
    // The text is written into the room the caller gave, so the length stays 51.
    EXPECT_EQ(name.size(), 51);
    EXPECT_EQ(name.trimmed(), "Archiv");
    EXPECT_EQ(second.trimmed(), "sqlite");
    EXPECT_EQ(slot1_->call("get_ces_info", 3, name, second), 1012);

    QString active = text();
    // Once profiles exist, one must be activated first: until then the active profile is answered
    // with -1 and a login with 1007.
    EXPECT_EQ(slot1_->call("get_act_ces", active), -1);
    EXPECT_EQ(slot1_->call("Login", QStringLiteral("anna"), QStringLiteral("geheim")), 1007);
    EXPECT_EQ(slot1_->call("set_act_ces", QStringLiteral("Unbekannt")), 1007);
    // The name is matched without regard to case, and the profile's own spelling is reported back.
    ASSERT_EQ(slot1_->call("set_act_ces", QStringLiteral("zentrale")), 0);
    ASSERT_EQ(slot1_->call("get_act_ces", active), 0);
    EXPECT_EQ(active.trimmed(), "Zentrale");
    // The profile's database is new: it has no users yet.
    EXPECT_EQ(slot1_->call("Login", QStringLiteral("anna"), QStringLiteral("geheim")), 1000);
}

TEST_P(Profiles, AnEmptyFileIsNoDatabase) {
    add_profile("Leer");
    QFile empty(folder_.filePath("Leer.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(slot1_->call("set_act_ces", QStringLiteral("Leer")), 1006);
    QString message = text(), detail = text(), code = text(20);
    ASSERT_EQ(slot1_->call("get_last_error", message, detail, code), 0);
    EXPECT_TRUE(message.contains("The database file is empty"));
    // The refusal must leave the file untouched; a schema created in it would have made it grow.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST_P(Profiles, BrowsingAsksTheChooser) {
    add_profile("Zentrale");
    add_profile("Archiv");
    EXPECT_EQ(slot1_->call("browse_ces"), 1010); // nobody to ask
    QStringList offered;
    // The chooser holds a reference to the local list, so it must be replaced before this test
    // returns. Below, one that chooses nothing gives 1010, the same answer as having no chooser.
    set_profile_chooser([&offered](const QStringList& names, const QString&) {
        offered = names;
        return std::optional<QString>(QStringLiteral("Zentrale"));
    });
    EXPECT_EQ(slot1_->call("browse_ces"), 0);
    EXPECT_EQ(offered, (QStringList{"Archiv", "Zentrale"}));
    EXPECT_EQ(server_state().active_profile, "Zentrale");
    set_profile_chooser([](const QStringList&, const QString&) { return std::nullopt; });
    EXPECT_EQ(slot1_->call("browse_ces"), 1010);
    set_profile_chooser(nullptr);
}

TEST_P(Profiles, AProfileFileNamingAnUnknownEngineIsReported) {
    ::velukons::testing::write_file(folder_.filePath("profiles.ini"), "[Alt]\nengine=oracle\n");
    // An unknown engine already fails the count, before any profile is activated.
    qint32 count = 0;
    EXPECT_EQ(slot1_->call("get_ces_count", count), 1014);
}

INSTANTIATE_TEST_SUITE_P(SQLite, Profiles, ::testing::Values(Engine::sqlite), engine_name);

TEST(ServerDatabaseSchema, ANewerSchemaIsRefused) {
    QTemporaryDir folder;
    ConnectionSpec connection;
    connection.path = folder.filePath("velu.db");
    {
        // The first opening creates the schema. The block closes this connection after flush() has
        // committed the new version, so the second opening reads 99 from the file.
        ServerDatabase db(connection);
        db.before_write();
        db.run("UPDATE schema_version SET version = 99");
        db.after_write();
        db.flush();
    }
    try {
        ServerDatabase db(connection);
        FAIL() << "opened a database of schema version 99";
    } catch (const ServerFailure& failure) {
        EXPECT_EQ(failure.code, 1006);
        EXPECT_TRUE(failure.detail.contains("99"));
    }
}

// A database of an older schema gains the indexes the range deletion reads by and the run lock's
// token.
TEST(ServerDatabaseSchema, AnOlderSchemaIsUpgraded) {
    QTemporaryDir folder;
    ConnectionSpec connection;
    connection.path = folder.filePath("velu.db");
    const QString index_count = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                "name IN ('bookings_range', 'bookings_posted')";
    {
        // Builds the older state from a current database by taking away what the upgrade adds and
        // setting the version back to 2.
        ServerDatabase db(connection);
        db.before_write();
        db.run("DROP INDEX bookings_range");
        db.run("DROP INDEX bookings_posted");
        db.run("ALTER TABLE run_locks DROP COLUMN token");
        db.run("UPDATE schema_version SET version = 2");
        db.after_write();
        db.flush();
        // Makes sure the indexes are really gone; otherwise the count of 2 after reopening would
        // prove nothing.
        ASSERT_EQ(db.scalar(index_count).toInt(), 0);
    }
    ServerDatabase db(connection);
    EXPECT_EQ(db.scalar(index_count).toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM pragma_table_info('run_locks') WHERE name = 'token'")
                  .toInt(),
              1);
    EXPECT_EQ(db.scalar("SELECT MAX(version) FROM schema_version").toInt(), schema_version);
}

// A row read from either engine compares its texts without decoding them where it can, and
// never takes one text for another that only shares its bytes or a prefix.
TEST_P(Session, ARowTellsWhichTextItHolds) {
    const auto db = direct_database();
    const QString e_acute = QString::fromUtf8("\xc3\xa9");           // bytes C3 A9
    // These two characters have the code points C3 and A9, the same numbers as the UTF-8 bytes of
    // the single character above. Comparing bytes with characters one by one would wrongly take
    // them as equal.
    const QString two_chars = QString::fromUtf8("\xc3\x83\xc2\xa9"); // U+00C3 U+00A9
    struct Case {
        QString stored;
        QString asked;
        bool holds;
    };
    // Prefixes and look-alikes are tested in both directions, since either the stored or the asked
    // text may be the longer one.
    const std::vector<Case> cases{
        {"2026-03-31", "2026-03-31", true}, {"2026-03-31", "2026-03-3", false},
        {"2026-03-3", "2026-03-31", false}, {"", "", true},
        {e_acute, e_acute, true},           {e_acute, two_chars, false},
        {two_chars, e_acute, false},        {"a" + e_acute, "b" + e_acute, false},
        {"x" + e_acute, "x", false},        {"x", "x" + e_acute, false},
    };
    for (const Case& c : cases) {
        // Stays empty if no row arrives, and an empty optional equals neither true nor false, so
        // the check below fails then.
        std::optional<bool> holds;
        QString same;
        db->each_row("SELECT CAST(? AS TEXT)", {c.stored}, [&](const ResultRow& row) {
            holds = row.holds_text(0, c.asked);
            // Must give the stored text whether or not it equals the one asked for.
            same = row.text_or_same(0, c.asked);
        });
        EXPECT_EQ(holds, c.holds) << c.stored.toStdString() << " / " << c.asked.toStdString();
        EXPECT_EQ(same, c.stored) << c.stored.toStdString() << " / " << c.asked.toStdString();
    }
}

} // namespace
} // namespace veluserver::testing
