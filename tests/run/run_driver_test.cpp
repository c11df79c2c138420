/*
 * Drives run_consolidation into its early refusals: an unreadable date, a missing log folder,
 * declined unsaved changes and a second run started inside the first. A fake server records the
 * calls it gets and a scripted front end supplies the answers and keeps the messages, so each test
 * can tell why a run ended and, for some, that it ended before the server was asked for anything.
 * The fixture starts from a set whose dates pass the checks, and each test spoils or adds just
 * what it needs.
 */
#include "common/run_log.h"
#include "fake_server.h"
#include "run/run_driver.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

class RunDriver : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The log state outlives a single run, so it is reset here and again in TearDown to keep
        // one test's log out of the next.
        run_log_state() = RunLogState();
        set_.target_name1 = "Konzern";
        set_.fiscal_year_begin = "01.01.2026";
        set_.fiscal_year_end = "31.12.2026";
        set_.cutoff_date = "31.12.2026";
        set_.cutoff_period = "4";
        set_.log_path = folder_.filePath("VELUKons.log");
        file_path_ = folder_.filePath("set.kno");
    }
    void TearDown() override {
        run_log_state() = RunLogState();
        SessionFixture::TearDown();
    }
    RunOutcome run() { return run_consolidation(set_, file_path_, modified_, view_); }

    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
    ConsolidationSet set_;
    QString file_path_;
    bool modified_ = false;
    PlainRunView view_;
};

TEST_F(RunDriver, DatesAreCheckedFirstAndNeedNoServer) {
    struct Case {
        const char* field;
        QString ConsolidationSet::*member;
        QString message;
    };
    const Case cases[] = {{"dbeg", &ConsolidationSet::fiscal_year_begin, "L15/9"},
                          {"dend", &ConsolidationSet::fiscal_year_end, "L15/10"},
                          {"dkons", &ConsolidationSet::cutoff_date, "L15/18"}};
    for (const Case& c : cases) {
        // Restored at the end of the pass, so that just one date is bad at a time: in the second
        // case the begin is 01.01.2026 again, and the answer is L15/10 with the focus on "dend".
        ConsolidationSet good = set_;
        set_.*c.member = "kein Datum";
        EXPECT_EQ(run(), RunOutcome::stopped_before_booking);
        EXPECT_EQ(front_end_->messages.back().text, c.message);
        EXPECT_EQ(view_.focused, c.field);
        set_ = good;
    }
    EXPECT_TRUE(server_.calls().empty());
}

TEST_F(RunDriver, AMissingLogFolderStopsBeforeAnythingIsLogged) {
    server_.answer("get_ces_count", 80);
    set_.log_path = folder_.filePath("none/VELUKons.log");
    EXPECT_EQ(run(), RunOutcome::stopped_before_booking);
    EXPECT_EQ(front_end_->messages.back().text, set_.log_path + "\nL25/6");
    EXPECT_TRUE(front_end_->protocol_rows.empty());
}

TEST_F(RunDriver, UnsavedChangesDeclinedStopTheRun) {
    modified_ = true;
    front_end_->queue_answer(Answer::no);
    EXPECT_EQ(run(), RunOutcome::stopped_before_booking);
    EXPECT_EQ(front_end_->messages.back().text, "L14/15 L14/16");
    EXPECT_TRUE(server_.calls().empty());
}

// A view that tries to start a second run while the first one is under way.
class ImpatientView : public PlainRunView {
public:
    // Calls back into the driver from inside the outer run. second is filled only once the inner
    // call returns, so the guard stops later attempts but not a nested one; it is the refusal that
    // ends the recursion.
    void set_row_style(int r, int first, int last, const QString& style) override {
        PlainRunView::set_row_style(r, first, last, style);
        if (!second) {
            second = run_consolidation(*set, *path, *modified, *this);
        }
    }
    // Borrowed from the test and dereferenced unchecked, so all three must be set before the run
    // starts.
    ConsolidationSet* set = nullptr;
    QString* path = nullptr;
    bool* modified = nullptr;
    std::optional<RunOutcome> second;
};

TEST_F(RunDriver, ASecondRunWhileOneIsUnderWayIsRefused) {
    server_.answer("get_ces_count", 80);
    server_.answer("get_ces_count", 80);
    set_.source_mandants.push_back(
        SourceMandant::from_fields({"1 / A", "", "", "1", "2", "1_20_2"}));
    ImpatientView view;
    view.set = &set_;
    view.path = &file_path_;
    view.modified = &modified_;
    // The outer outcome is left unchecked, as only the inner run matters here.
    run_consolidation(set_, file_path_, modified_, view);
    ASSERT_TRUE(view.second.has_value());
    EXPECT_EQ(*view.second, RunOutcome::already_running);
    EXPECT_EQ(front_end_->texts().front(), "L26/2");
}

} // namespace
} // namespace velukons
