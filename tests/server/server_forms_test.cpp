/*
 * Drives the login dialog and the Mandant chooser as a user would, by finding their controls by
 * object name, filling them and clicking. Modal dialogs block the test, so the actions are queued
 * first and run once the dialog's event loop turns. The chooser tests load the form directly
 * against a fake server with scripted answers, while the last test goes through the whole choice
 * on a demo server. Results are read from the shared server session, the forms' tags and a
 * scripted front end that collects messages.
 */
#include "common/labels.h"
#include "common/program_info.h"
#include "demo_server.h"
#include "fake_server.h"
#include "gui/login_dialog.h"
#include "gui/mandant_chooser.h"
#include "gui/multi_column_combo.h"
#include "gui/widgets_front_end.h"
#include "scripted_front_end.h"
#include "server/mandant_access.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// Acts on the modal dialog as soon as it is up.
void when_shown(std::function<void(QWidget*)> act) {
    // Has to be called before the call that opens the dialog: a zero timer fires only when an
    // event loop runs, and here that is the dialog's own. The function is captured by value
    // because the parameter is gone by then.
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// A missing form or control is reported under its name and comes back as null, so the log names
// the control before a caller goes on to use the pointer.
template <typename T> T* child(QWidget* form, const char* name) {
    T* found = form ? form->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using ServerForms = testing::SessionFixture;

TEST_F(ServerForms, TheLoginDialogKeepsAnEmptyUserAndHandsBackWhatWasTyped) {
    WidgetsFrontEnd desktop;
    bool stayed_open = false;
    QString caption;
    when_shown([&](QWidget* dialog) {
        // The text is copied while the dialog is up and compared after it has closed.
        caption = child<QLabel>(dialog, "lblLabels(0)")->text();
        EXPECT_EQ(child<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
        // The first click on cmdOK meets an empty user name and must leave the dialog open; the
        // second, with both fields filled, closes it. stayed_open is taken between the two.
        child<QLineEdit>(dialog, "txtUserName")->clear();
        child<QPushButton>(dialog, "cmdOK")->click();
        stayed_open = dialog->isVisible();
        child<QLineEdit>(dialog, "txtUserName")->setText("bert");
        child<QLineEdit>(dialog, "txtPassword")->setText("neu");
        child<QPushButton>(dialog, "cmdOK")->click();
    });
    QString user = "anna";
    QString password = "geheim";
    // Blocks until the queued actions have closed the dialog. Both arguments are in and out: they
    // prefill the fields and take back what was typed.
    EXPECT_TRUE(desktop.ask_login(user, password, QString()));
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(caption, "L4/12");
    EXPECT_EQ(user, "bert");
    EXPECT_EQ(password, "neu");
    // The tag tells how the dialog ended: "0" after a confirmation, "-1" after a cancel.
    EXPECT_EQ(login_dialog().tag(), "0");
    EXPECT_FALSE(login_dialog().isVisible());
}

TEST_F(ServerForms, CancellingTheLoginDialogChangesNothing) {
    WidgetsFrontEnd desktop;
    QString prefilled;
    when_shown([&](QWidget* dialog) {
        prefilled = child<QLineEdit>(dialog, "txtUserName")->text();
        child<QPushButton>(dialog, "cmdCancel")->click();
    });
    QString user = "anna";
    QString password = "geheim";
    EXPECT_FALSE(desktop.ask_login(user, password, QString()));
    EXPECT_EQ(prefilled, "anna");
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(login_dialog().tag(), "-1");
}

TEST_F(ServerForms, TheLoginDialogSaysWhenItComesBackAfterARefusal) {
    WidgetsFrontEnd desktop;
    std::vector<QString> shown;
    const auto look_and_cancel = [&](QWidget* dialog) {
        auto* refused = child<QLabel>(dialog, "lblRefused");
        // A hidden label is recorded as an empty text, so the list below shows in one comparison
        // when the label appeared and what it said.
        shown.push_back(refused->isVisible() ? refused->text() : QString());
        child<QPushButton>(dialog, "cmdCancel")->click();
    };
    QString user = "anna";
    QString password = "falsch";
    for (const QString& refusal : {QString(), QString("User name or password is not right")}) {
        // Each timer fires once, so the action is queued anew for each showing.
        when_shown(look_and_cancel);
        desktop.ask_login(user, password, refusal);
    }
    EXPECT_EQ(shown, (std::vector<QString>{"", "L26/17\nUser name or password is not right"}));
}

// Begins with a session already marked as logged in, so the chooser tests script only the calls
// for Mandants and fiscal years.
class ChooserWithFakeServer : public ServerForms {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        server_session().logged_in = true;
        // Fills the session's slot with an object. The fake server is a member and thus exists
        // before SetUp runs, so it is there when the slot is filled.
        check_velusvr(ServerSlot::session);
    }
    // Adds one answer for one Mandant; several calls are used up in the order they were queued,
    // which becomes the order of the list. The key comes back in argument 2 and the name in
    // argument 4.
    void answer_mandant(const QString& key, const QString& name) {
        server_.answer("get_man_info", 0, {{2, key}, {4, name}});
    }
    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(ChooserWithFakeServer, TheListHoldsAsManyRowsAsTheCountSays) {
    server_.answer("get_man_count", 0, {{1, qint32{2}}});
    // A different number on purpose: the list must follow get_man_count with its 2, not the 5
    // given here.
    server_.answer("create_man_ds", 0, {{1, qint32{5}}});
    answer_mandant("11", "Nordwerk");
    answer_mandant("12", "Südhaus");
    MandantChooser chooser;
    chooser.load();
    auto* list = child<MultiColumnCombo>(&chooser, "Combo1");
    EXPECT_EQ(list->count(), 2);
    // The row's number stands before the name, and load() has already chosen the first row and put
    // its key into the session.
    EXPECT_EQ(chooser.mandant_text(), "1 / Nordwerk");
    EXPECT_EQ(server_session().chosen_man_key, "11");
    EXPECT_EQ(child<QLineEdit>(&chooser, "mank")->text(), "11");
    EXPECT_EQ(chooser.windowTitle(), "VELUDA L6/6");
    // The first Mandant is made active before its fiscal years are read.
    const auto calls = server_.operations();
    const auto activated = std::find(calls.begin(), calls.end(), "set_act_man");
    const auto years = std::find(calls.begin(), calls.end(), "get_byr_count");
    // std::find gives end() for a call that was not made, so a missing activation fails here too.
    EXPECT_LT(activated, years);
}

TEST_F(ChooserWithFakeServer, TheExcludedMandantIsNotOffered) {
    server_.answer("get_man_count", 0, {{1, qint32{2}}});
    answer_mandant("11", "Konzern");
    answer_mandant("12", "Südhaus");
    MandantChooser chooser("11");
    chooser.load();
    EXPECT_EQ(child<MultiColumnCombo>(&chooser, "Combo1")->count(), 1);
    // The remaining Mandant keeps its number 2 from the server's order; leaving one out does not
    // renumber the rest.
    EXPECT_EQ(chooser.mandant_text(), "2 / Südhaus");
    EXPECT_EQ(server_session().chosen_man_key, "12");
}

TEST_F(ChooserWithFakeServer, ConfirmingWithoutAFiscalYearSaysSoTwice) {
    server_.answer("get_man_count", 0, {{1, qint32{1}}});
    answer_mandant("11", "Nordwerk");
    server_.answer("get_byr_count", 0, {{1, qint32{0}}});
    MandantChooser chooser;
    chooser.load();
    // isVisible() below says something only if the form was shown before the click.
    chooser.show();
    child<QPushButton>(&chooser, "Command1")->click();
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "\nL17/15 L17/16\n\nL17/15 L17/16\n");
    // "False" together with a visible form means that confirming was refused and the user can
    // still choose; a list that cannot be filled sets "True" instead.
    EXPECT_EQ(chooser.tag(), "False");
    EXPECT_TRUE(chooser.isVisible());
}

TEST_F(ChooserWithFakeServer, AListThatCannotBeFilledCancels) {
    server_.answer("get_man_count", 1006);
    MandantChooser chooser;
    chooser.load();
    EXPECT_EQ(chooser.tag(), "True");
    EXPECT_EQ(front_end_->messages.size(), 1u);
}

TEST_F(ServerForms, TheStandInsDemoGroupCanBeChosenAndItsBabRead) {
    testing::DemoServer demo(folder_);
    testing::ScopedScriptedFrontEnd front_end;
    ServerSession& session = server_session();
    session.login_user = "anna";
    session.login_password = "geheim";
    when_shown([](QWidget* chooser) {
        auto* list = child<MultiColumnCombo>(chooser, "Combo1");
        list->setCurrentIndex(1);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand to make the chooser react to the new row.
        emit list->activated(1);
        child<QPushButton>(chooser, "Command1")->click();
    });
    // False means success here, as with set_act_man_byr() below. The call logs in with the two
    // session values set above and returns after the queued click.
    EXPECT_FALSE(choose_mand());
    EXPECT_TRUE(session.logged_in);
    EXPECT_EQ(session.chosen_man_text, "2 / Südhaus AG");
    EXPECT_EQ(session.chosen_byr_text, "1 / 01.01.2026 - 31.12.2026");
    EXPECT_EQ(session.chosen_man_key, "2");
    EXPECT_FALSE(set_act_man_byr(session.chosen_man_key, session.chosen_byr_key));

    QString mask, letter;
    qint32 n1 = 0, n2 = 0;
    // Starts as true, so the check below holds only if read_vts() clears it.
    bool failed = true;
    read_vts("2_20_2", mask, letter, n1, n2, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(letter, "Q");
    EXPECT_EQ(mask, "111100000000000000");
    EXPECT_TRUE(front_end->messages.empty());
    // The session is shared by the whole program. A fresh one drops the login, the choice and the
    // server objects while the demo server still exists.
    server_session() = ServerSession();
}

} // namespace
} // namespace velukons
