/*
 * Checks how a login picks a database profile, signs in, retries and gives up, mainly by the exact
 * order of the calls that reach a fake server. Each test queues answers for single operations;
 * they are used up in order, and an operation without a queued answer succeeds. Login dialogs are
 * queued in the same way in a scripted front end, which also collects messages and wait texts. The
 * functions under test return true for failure. They share one server session, so a second login
 * in the same test meets the state the first one left.
 */
#include "common/labels.h"
#include "common/program_info.h"
#include "fake_server.h"
#include "scripted_front_end.h"
#include "server/mandant_access.h"
#include "server/run_guard.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velukons {
namespace {

using testing::ProgramEnded;
using testing::RecordedCall;
using testing::ScriptedLogin;

// user_ and password_ are handed to the login by reference, so after a call they hold what the
// dialog last gave back.
class ServerLogin : public testing::SessionFixture {
protected:
    // Returns true when the login failed or was cancelled. By default no profile setting is
    // passed, as for a login that does not come from a set.
    bool login(std::optional<qint16> use_profile = std::nullopt, QString* profile = nullptr) {
        return server_login(user_, password_, use_profile, profile);
    }

    std::vector<QString> calls() const { return server_.operations(); }

    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
    QString user_ = "anna";
    QString password_ = "geheim";
};

using Calls = std::vector<QString>;

TEST_F(ServerLogin, AServerWithoutProfileChoiceIsLoggedInAtOnce) {
    // This answer means that there is no choice of profiles; it is no error to the user, and the
    // login goes straight on to "Login".
    server_.answer("get_ces_count", 80);
    EXPECT_FALSE(login());
    EXPECT_TRUE(server_session().logged_in);
    EXPECT_EQ(calls(), (Calls{"get_ces_count", "Login"}));
    EXPECT_TRUE(front_end_->messages.empty());
    // One call shows the wait window and one takes it away again.
    ASSERT_EQ(front_end_->wait_messages.size(), 2u);
    EXPECT_EQ(*front_end_->wait_messages[0].line1, "L19/13 VELUDA L19/14");
    EXPECT_EQ(*front_end_->wait_messages[0].line2, "L16/13");
    EXPECT_FALSE(front_end_->wait_messages[1].show);
}

TEST_F(ServerLogin, TheOnlyProfileIsActivatedWithoutAsking) {
    server_.answer("get_ces_count", 0, {{1, qint32{1}}});
    server_.answer("get_ces_info", 0, {{2, QStringLiteral("Zentrale")}});
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
    // Compared with "Zentrale" regardless of case, so the only profile counts as the one wanted
    // and no selection opens.
    QString profile = "zentrale"; // the server does not tell case apart
    EXPECT_FALSE(login(1, &profile));
    EXPECT_EQ(calls(),
              (Calls{"get_ces_count", "get_ces_info", "set_act_ces", "get_act_ces", "Login"}));
    // Call 2 is set_act_ces, counting from 0 in the sequence above. The argument is trimmed
    // because the name may be sent with padding.
    EXPECT_EQ(std::get<QString>(server_.calls()[2].arguments[0]).trimmed(), "Zentrale");
    // The caller's variable takes over the server's spelling.
    EXPECT_EQ(profile, "Zentrale");
}

// Another profile than the set's would book into another database: the user chooses, and a
// batch run, where nobody can, says so.
TEST_F(ServerLogin, TheOnlyProfileIsNotTakenForTheOneTheSetNames) {
    server_.answer("get_ces_count", 0, {{1, qint32{1}}});
    server_.answer("get_ces_info", 0, {{2, QStringLiteral("Zentrale")}});
    // The selection is cancelled, which ends the login. What matters is that it was opened at all:
    // neither set_act_ces nor "Login" may follow for a profile the set does not name.
    server_.answer("browse_ces", 1010);
    QString profile = "Archiv";
    EXPECT_TRUE(login(1, &profile));
    EXPECT_EQ(calls(), (Calls{"get_ces_count", "get_ces_info", "browse_ces"}));
    EXPECT_FALSE(server_session().logged_in);
}

// Without a profile file the server works on its default database, which is not the one a set
// names.
TEST_F(ServerLogin, ASetThatNamesAProfileIsNotRunOnTheServersDefaultDatabase) {
    server_.answer("get_ces_count", 80);
    QString profile = "Archiv";
    EXPECT_TRUE(login(1, &profile));
    // The same answer that lets a login without a profile pass stops this one right after the
    // first call, before anything is opened under the wrong data.
    EXPECT_EQ(calls(), (Calls{"get_ces_count"}));
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "L27/9 L37/11 (DBProfileName=Archiv)");
    EXPECT_FALSE(server_session().logged_in);
}

// With two profiles on the server the stored name is tried directly, without get_ces_info;
// browse_ces is missing from the sequence because the server accepted it.
TEST_F(ServerLogin, AStoredProfileTheServerAcceptsSkipsTheSelection) {
    server_.answer("get_ces_count", 0, {{1, qint32{2}}});
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Archiv")}});
    QString profile = "Archiv";
    EXPECT_FALSE(login(1, &profile));
    EXPECT_EQ(calls(), (Calls{"get_ces_count", "set_act_ces", "get_act_ces", "Login"}));
}

TEST_F(ServerLogin, ARefusedStoredProfileLeadsToTheSelection) {
    server_.answer("get_ces_count", 0, {{1, qint32{2}}});
    server_.answer("set_act_ces", 1007);
    // Queued twice because the sequence asks for the active profile twice after the selection.
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
    QString profile = "Alt";
    EXPECT_FALSE(login(1, &profile));
    EXPECT_EQ(calls(), (Calls{"get_ces_count", "set_act_ces", "browse_ces", "get_act_ces",
                              "get_act_ces", "Login"}));
    // The refused name is replaced by the one selected, and the refusal itself raises no message.
    EXPECT_EQ(profile, "Zentrale");
    EXPECT_TRUE(front_end_->messages.empty());
}

TEST_F(ServerLogin, CancellingTheSelectionEndsQuietly) {
    // Several profiles and no stored name: the user has to be asked.
    server_.answer("get_ces_count", 0, {{1, qint32{3}}});
    server_.answer("browse_ces", 1010);
    EXPECT_TRUE(login());
    EXPECT_FALSE(server_session().logged_in);
    EXPECT_TRUE(front_end_->messages.empty());
    // The wait window must be gone on this way out too, though no message follows.
    EXPECT_FALSE(front_end_->wait_messages.back().show);
}

TEST_F(ServerLogin, ALoginTheServerRefusesAsksAgainWithThePrefilledDialog) {
    server_.answer("get_ces_count", 80);
    // Two refusals, so "Login" is sent three times: first with the fixture's password, then with
    // each of the two typed ones. The third finds no queued answer and succeeds.
    server_.answer("Login", 1000);
    server_.answer("Login", 1000);
    front_end_->queue_login(ScriptedLogin{"anna", "falsch"});
    front_end_->queue_login(ScriptedLogin{"anna", "richtig"});
    EXPECT_FALSE(login());
    ASSERT_EQ(front_end_->login_prompts.size(), 2u);
    EXPECT_EQ(front_end_->login_prompts[0].user, "anna");
    // Each dialog is prefilled with what was tried last: "geheim" the first time, "falsch" the
    // second.
    EXPECT_EQ(front_end_->login_prompts[0].password, "geheim");
    EXPECT_EQ(front_end_->login_prompts[1].password, "falsch");
    EXPECT_EQ(password_, "richtig");
    // Argument 1 of the recorded call is the password, counting from 0.
    EXPECT_EQ(std::get<QString>(server_.calls().back().arguments[1]), "richtig");
    int shown = 0;
    for (const WaitMessage& m : front_end_->wait_messages) {
        shown += m.show ? 1 : 0;
    }
    EXPECT_EQ(shown, 1); // retries do not show the message window again
}

TEST_F(ServerLogin, ThreeRefusedLoginsEndWithTheRefusalSaid) {
    server_.answer("get_ces_count", 80);
    for (int i = 0; i < 3; ++i) {
        server_.answer("Login", 1000);
    }
    // Asked once, for the box that ends the login: the dialog says the refusal in the program's
    // language, not in the server's English.
    server_.answer("get_last_error", 0,
                   {{1, QStringLiteral("Login: User name or password is not right")},
                    {3, QStringLiteral("1000")}});
    // More dialogs than can be used, so that the limit of three attempts ends the login and not an
    // empty queue.
    for (int i = 0; i < 5; ++i) {
        front_end_->queue_login(ScriptedLogin{"anna", "falsch"});
    }
    EXPECT_TRUE(login());
    EXPECT_FALSE(server_session().logged_in);
    // Two dialogs lie between three attempts, and each is told why it came back. The third refusal
    // goes to a message box instead.
    EXPECT_EQ(front_end_->login_refusals, (std::vector<QString>{"L28/2", "L28/2"}));
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_TRUE(front_end_->messages[0].text.contains("L28/2"));
}

TEST_F(ServerLogin, CancellingTheLoginDialogFails) {
    server_.answer("get_ces_count", 80);
    server_.answer("Login", 1000);
    // An empty entry in the queue stands for a dialog that is cancelled.
    front_end_->queue_login(std::nullopt);
    EXPECT_TRUE(login());
    EXPECT_FALSE(server_session().logged_in);
    // A cancelled dialog must not change the caller's password.
    EXPECT_EQ(password_, "geheim");
}

TEST_F(ServerLogin, OtherRefusalsShowTheServerErrorWithoutThePassword) {
    server_.answer("get_ces_count", 80);
    // Only the answer 1000 leads back to the dialog. Any other refusal ends the login with a
    // message, since another password would not help.
    server_.answer("Login", 1006);
    server_.answer("get_last_error", 0,
                   {{1, QStringLiteral("Login: Cannot open the database")},
                    {2, QStringLiteral("disk I/O error")},
                    {3, QStringLiteral("1006")}});
    EXPECT_TRUE(login());
    ASSERT_EQ(front_end_->messages.size(), 1u);
    // The user reads what the answer means in the program's language; the detail stays.
    EXPECT_EQ(front_end_->messages[0].text,
              "L16/4\n\nL16/5 L28/1\n\nL16/6 disk I/O error\n\n(1006)");
    // Looks through everything the front end collected as text, not only the one message box.
    for (const QString& text : front_end_->texts()) {
        EXPECT_FALSE(text.contains(password_));
    }
}

// A second login keeps the session where it would reach the same database: the active profile,
// in any case, or no profile named at all (a set that keeps none). Logging in anew would open
// the database again and end the run lock of its connection.
TEST_F(ServerLogin, ALoginThatFindsTheSameServerKeepsTheSession) {
    server_.answer("get_ces_count", 80);
    ASSERT_FALSE(login());
    for (const char* wanted :
         std::initializer_list<const char*>{"Zentrale", "zentrale", "", nullptr}) {
        SCOPED_TRACE(wanted ? wanted : "no profile");
        const std::size_t before = server_.calls().size();
        // One answer per round: the second login asks for the active profile to compare it with
        // the wanted one.
        server_.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
        // A null pointer gives a null QString; in that round the profile is not passed on anyway.
        QString profile = QString::fromLatin1(wanted);
        // The rounds cover the same name, the name in other case, an empty name with the setting
        // on, and no name with the setting off.
        EXPECT_FALSE(login(wanted ? 1 : 0, wanted ? &profile : nullptr));
        EXPECT_EQ(server_.calls().size(), before + 1); // get_act_ces alone
        EXPECT_TRUE(server_session().logged_in);
    }
}

TEST_F(ServerLogin, AnotherProfileIsRefusedWhileARunHoldsItsLock) {
    server_.answer("get_ces_count", 80);
    ASSERT_FALSE(login());
    server_.answer("lock_man_run", 0, {{3, QStringLiteral("token")}});
    MandantRunLock lock;
    // The lock belongs to the connection, so it has to be held before the second login asks for
    // another profile.
    ASSERT_EQ(lock.acquire("4"), RunLockResult::acquired);
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
    QString profile = "Archiv";
    EXPECT_TRUE(login(1, &profile));
    const Calls made = calls();
    // The refusal must come before any "Logout", since that would end the run's lock.
    EXPECT_EQ(std::count(made.begin(), made.end(), "Logout"), 0);
    ASSERT_EQ(front_end_->messages.size(), 1u);
    // The message names the profile that stays active, not the one asked for.
    EXPECT_EQ(front_end_->messages[0].text, "L36/9\nZentrale");
    // Released while the session is still logged in; afterwards no lock may be left that would
    // block a later change of profile.
    lock.release_all();
    EXPECT_FALSE(run_locks_held());
}

TEST_F(ServerLogin, AnotherProfileLogsOutReleasesEverySlotAndConnectsAnew) {
    server_.answer("get_ces_count", 80);
    ASSERT_FALSE(login());
    // Fills two more slots, so that the test can see them emptied by the change of profile.
    check_velusvr(ServerSlot::master_data);
    check_velusvr(ServerSlot::bookings);
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
    // The second answer for this operation: the new login finds two profiles, where the first one
    // got 80.
    server_.answer("get_ces_count", 0, {{1, qint32{2}}});
    server_.answer("get_act_ces", 0, {{1, QStringLiteral("Archiv")}});
    QString profile = "Archiv";
    EXPECT_FALSE(login(1, &profile));
    EXPECT_EQ(server_.created("Velu.Server"), 2);
    // Objects of the old connection must not survive, or later calls through these slots would
    // still reach the old database.
    EXPECT_FALSE(server_session().objects[1]);
    EXPECT_FALSE(server_session().objects[2]);
    const Calls all = calls();
    // Only the last six calls belong to the second login. "Logout" comes right after the
    // comparison and before the profile is set.
    const Calls tail(all.end() - 6, all.end());
    EXPECT_EQ(tail, (Calls{"get_act_ces", "Logout", "get_ces_count", "set_act_ces", "get_act_ces",
                           "Login"}));
}

TEST_F(ServerLogin, AServerThatCannotExplainItselfEndsTheProgram) {
    check_velusvr(ServerSlot::session);
    // The question for the error's details fails itself. With nothing left to show but a fixed
    // text, velu_error() ends the program, which the tests see as an exception.
    server_.answer("get_last_error", 5);
    EXPECT_THROW(velu_error("man_count", 1004), ProgramEnded);
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text,
              "VELUDA OLE-Server Fehler !\n\nFehler in der Funtkion 'get_last_eror'\n"
              "Bitte kontaktieren Sie den Hersteller...");
}

TEST_F(ServerLogin, AMissingServerIsReportedByTheRoutineThatNeedsIt) {
    // Without the registration no server object can be created. The login still returns true, and
    // the message names check_velusvr, the routine that failed, rather than the login that called
    // it.
    unregister_progid("Velu.Server");
    server_.answer("get_ces_count", 80);
    EXPECT_TRUE(login());
    ASSERT_GE(front_end_->messages.size(), 1u);
    EXPECT_TRUE(front_end_->messages[0].text.contains("check_velusvr"));
    EXPECT_TRUE(front_end_->messages[0].text.contains("429"));
    EXPECT_FALSE(server_session().logged_in);
}

TEST_F(ServerLogin, MandantAndFiscalYearAreActivatedTogether) {
    check_velusvr(ServerSlot::session);
    // False is success. In the second call only the fiscal year is refused, yet the whole
    // activation counts as failed and gives one message.
    EXPECT_FALSE(set_act_man_byr("1", "2"));
    server_.answer("set_act_byr", 1004);
    EXPECT_TRUE(set_act_man_byr("1", "9"));
    EXPECT_EQ(front_end_->messages.size(), 1u);
}

TEST_F(ServerLogin, TheBabPeriodRecordIsRead) {
    // Answers number the arguments from 1, so 14 is the last of the 14 checked below; recorded
    // arguments count from 0, so the key passed first by the caller appears there at index 1.
    server_.answer("get_vts_info3", 0,
                   {{11, QStringLiteral("Q")},
                    {12, QStringLiteral("111100000000000000")},
                    {13, qint32{4}},
                    {14, qint32{4}}});
    QString mask, letter;
    qint32 n1 = 0, n2 = 0;
    bool failed = true;
    read_vts("1_20_2", mask, letter, n1, n2, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(letter, "Q");
    EXPECT_EQ(mask, "111100000000000000");
    EXPECT_EQ(n1, 4);
    const RecordedCall& call = server_.calls().back();
    EXPECT_EQ(call.arguments.size(), 14u);
    EXPECT_EQ(std::get<QString>(call.arguments[1]), "1_20_2");

    // A failure while the record set is created is reported through the flag, which was false
    // after the first read.
    server_.answer("create_vts_ds", 1003);
    read_vts("1_20_2", mask, letter, n1, n2, failed);
    EXPECT_TRUE(failed);
}

} // namespace
} // namespace velukons
