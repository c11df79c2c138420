/*
 * Drives create_mand with scripted server answers and scripted dialog answers, then checks the
 * outcome from three sides: the returned code, the two keys it writes back, and the server
 * operations in the order they were recorded. A test first fills or leaves empty the key members,
 * queues what the server and the user will reply, and only then calls run. Replies have to be
 * queued before the call because create_mand asks for them while it runs. The session and the run
 * log are program-wide state, so the fixture sets them before a test and clears the log state
 * again afterwards.
 */
#include "common/run_log.h"
#include "fake_server.h"
#include "run/create_mand.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

using Calls = std::vector<QString>;

class CreateMand : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The exact operation lists below hold no login call, so the session is marked as logged
        // in before create_mand runs.
        server_session().logged_in = true;
        run_log_state() = RunLogState();
        run_log_state().log_to_window = true;
        run_log_state().window_raised = true;
    }
    void TearDown() override {
        run_log_state() = RunLogState();
        SessionFixture::TearDown();
    }
    qint16 run(qint16 mode) {
        // 99 is neither the success value -1 nor the failure value 0, so a create_mand that never
        // sets ret cannot pass for either.
        qint16 ret = 99;
        create_mand(mode, "Konzern", "Gruppe", man_key_, byr_key_, "01.01.2026", "31.12.2026",
                    login_, password_, ret);
        return ret;
    }
    // Scripts a full creation: the new Mandant key comes back in position 2 of set_man_info and
    // the new year key in position 2 of set_byr_info. The 1004 from get_byr_info is what leads
    // create_mand on to set_byr_info.
    void new_keys(const QString& mandant, const QString& year) {
        server_.answer("set_man_info", 0, {{2, mandant}});
        server_.answer("get_byr_info", 1004);
        server_.answer("set_byr_info", 0, {{2, year}});
    }

    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
    // Both keys are handed over by reference and updated in place. Empty means a set that has
    // never run; tests of an existing set fill them with 5 and 9.
    QString man_key_;
    QString byr_key_;
    QString login_ = "anna";
    QString password_ = "geheim";
};

TEST_F(CreateMand, ASetWithoutKeysGetsANewMandantAndYear) {
    new_keys("41", "77");
    EXPECT_EQ(run(create_mand_new), -1);
    EXPECT_EQ(man_key_, "41");
    EXPECT_EQ(byr_key_, "77");
    // The whole sequence is compared, so order counts: the Mandant is created and made current
    // before its years are looked up, and the new year is made current last.
    EXPECT_EQ(server_.operations(),
              (Calls{"set_man_info", "set_act_man", "create_byr_ds", "get_byr_info",
                     "release_byr_ds", "set_byr_info", "set_act_byr"}));
    const auto& names = server_.calls()[0].arguments;
    EXPECT_EQ(std::get<QString>(names[2]), "Konzern");
    EXPECT_EQ(std::get<QString>(names[4]), "Gruppe");
    EXPECT_EQ(std::get<qint32>(names[5]), 500);
    EXPECT_EQ(front_end_->protocol_rows,
              (std::vector<QString>{"L1/5 '01.01.2026 - 31.12.2026' L18/4", ""}));
    EXPECT_TRUE(front_end_->messages.empty());
}

TEST_F(CreateMand, AMandantThatIsGoneIsCreatedWithoutAQuestion) {
    man_key_ = "5";
    byr_key_ = "9";
    server_.answer("get_man_info", 1004);
    new_keys("42", "78");
    EXPECT_EQ(run(create_mand_lookup), -1);
    EXPECT_EQ(man_key_, "42");
    EXPECT_EQ(byr_key_, "78");
    EXPECT_TRUE(front_end_->messages.empty());
}

// Yes at the first question replaces both keys, so no second question is queued.
TEST_F(CreateMand, YesReplacesTheMandantAndTheYear) {
    man_key_ = "5";
    byr_key_ = "9";
    front_end_->queue_answer(Answer::yes);
    new_keys("43", "79");
    EXPECT_EQ(run(create_mand_lookup), -1);
    EXPECT_EQ(man_key_, "43");
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "\nL16/10\nL16/11\n");
    EXPECT_EQ(front_end_->messages[0].buttons, Buttons::yes_no_cancel);
    EXPECT_EQ(front_end_->messages[0].default_button, DefaultButton::second);
    const Calls calls = server_.operations();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "del_man"), calls.end());
    // Calls 0 and 1 are create_man_ds and get_man_info, so index 2 is the first call after the
    // answer. It must still carry the old key 5, not the new 43.
    EXPECT_EQ(std::get<QString>(server_.calls()[2].arguments[0]), "5");
}

TEST_F(CreateMand, NoKeepsBothAndDeletesOnlyThePreviousConsolidation) {
    man_key_ = "5";
    byr_key_ = "9";
    front_end_->queue_answer(Answer::no);
    front_end_->queue_answer(Answer::no);
    // Without the range operation the bookings are read and deleted one at a time, which lets the
    // test count the deletions.
    server_.lacks("del_rohbuc_range");
    server_.answer("get_rohbuc_count", 0, {{1, qint32{3}}});
    // The three bookings differ in number and date only. 01.01.2026 and 31.12.2026 are the first
    // and last day of the year passed by run, and both count as inside; 31.12.2025 lies one day
    // before it. Hence two deletions, not three.
    server_.answer("get_rohbuc_info", 0,
                   {{2, QString("1")}, {6, QString("01.01.2026")}, {20, qint32{500}}});
    server_.answer("get_rohbuc_info", 0,
                   {{2, QString("2")}, {6, QString("31.12.2026")}, {20, qint32{500}}});
    server_.answer("get_rohbuc_info", 0,
                   {{2, QString("3")}, {6, QString("31.12.2025")}, {20, qint32{500}}});
    EXPECT_EQ(run(create_mand_lookup), create_mand_kept);
    EXPECT_EQ(man_key_, "5");
    EXPECT_EQ(byr_key_, "9");
    const Calls calls = server_.operations();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "del_rohbuc"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_man_info"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_byr_info"), 0);
}

TEST_F(CreateMand, CancelEndsBeforeAnythingChanges) {
    man_key_ = "5";
    byr_key_ = "9";
    front_end_->queue_answer(Answer::cancel);
    EXPECT_EQ(run(create_mand_lookup), 0);
    EXPECT_EQ(server_.operations(), (Calls{"create_man_ds", "get_man_info"}));

    // No keeps the Mandant and leads to the question about the fiscal year; cancelling there
    // returns 0 as well.
    front_end_->queue_answer(Answer::no);
    front_end_->queue_answer(Answer::cancel);
    EXPECT_EQ(run(create_mand_lookup), 0);
}

// A refusal returns 0 just like a cancel. What tells them apart is the one message, and
// get_last_error as the final call shows that no further step followed.
TEST_F(CreateMand, ARefusalShowsTheServerErrorAndFails) {
    server_.answer("set_man_info", 1006);
    EXPECT_EQ(run(create_mand_new), 0);
    EXPECT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(server_.operations().back(), "get_last_error");
}

} // namespace
} // namespace velukons
