// A run started from a set editor inside the MDI area, while the user closes the editor or edits
// its list: the run keeps what it needs, and the editor goes only once the run has ended.
#include "common/run_log.h"
#include "demo_server.h"
#include "gui/set_editor.h"
#include "platform/stop_request.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class SetEditorRun : public testing::DemoSessionFixture {
protected:
    void SetUp() override {
        DemoSessionFixture::SetUp();
        ConsolidationSet set = testing::demo_run_set(folder_);
        set.show_log_window = 0;
        set.source_mandants.push_back(testing::demo_source_mandant());
        path_ = folder_.filePath("set.kno");
        ASSERT_TRUE(write_saveset(set, path_));
        editor_ = new SetEditor(path_);
        window_ = area_.addSubWindow(editor_);
        area_.show();
        window_->show();
    }
    // Whether the run has started to book (the progress window names the source).
    bool booking() const {
        for (const ProgressUpdate& update : front_end_->progress) {
            if (update.line1 && update.line1->startsWith("L24/2")) {
                return true;
            }
        }
        return false;
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
    QString path_;
    QMdiArea area_;
    SetEditor* editor_ = nullptr;
    QMdiSubWindow* window_ = nullptr;
};

TEST_F(SetEditorRun, ClosingTheEditorDuringARunStopsItAndClosesAfterwards) {
    QPointer<SetEditor> editor = editor_;
    bool closed_during_run = false;
    front_end_->on_pending_events = [&] {
        if (!closed_during_run && booking()) {
            closed_during_run = true;
            front_end_->queue_answer(Answer::yes); // stop the run?
            window_->close();
            // As the event loop of the program would: a window closed now is deleted now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(editor.isNull());
            EXPECT_TRUE(editor->isVisible()); // still there while the run goes on
        }
    };
    editor_->findChild<QPushButton*>("cmd5")->click();
    ASSERT_TRUE(closed_during_run);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(area_.subWindowList().isEmpty());
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(path_, stored));
    EXPECT_EQ(stored.last_run_status, "L26/7");
    EXPECT_FALSE(stored.target_mandant_key.isEmpty());
}

TEST_F(SetEditorRun, TheListCannotBeChangedWhileItsRunIsUnderWay) {
    bool tried = false;
    front_end_->on_pending_events = [&] {
        if (!tried && booking()) {
            tried = true;
            auto* grid = editor_->findChild<QTableWidget*>("ssdbg1");
            EXPECT_FALSE(grid->isEnabled());
            EXPECT_FALSE(editor_->findChild<QPushButton*>("cmd2")->isEnabled());
            grid->selectAll();
            front_end_->queue_answer(Answer::yes);
            EXPECT_FALSE(editor_->delete_selected_rows());
        }
    };
    editor_->run();
    ASSERT_TRUE(tried);
    EXPECT_EQ(editor_->set().source_mandants.size(), 2u);
    EXPECT_EQ(editor_->set().last_run_status, "L14/18");
    EXPECT_TRUE(editor_->findChild<QTableWidget*>("ssdbg1")->isEnabled());
}

// A run's end names what it did: in its last message, and, where its log shows in the protocol
// window, as the window's last lines.
TEST_F(SetEditorRun, TheRunsSummaryEndsItsMessageAndItsProtocol) {
    editor_->set().show_log_window = 1;
    editor_->run();
    ASSERT_FALSE(front_end_->messages.empty());
    const QStringList summary = front_end_->messages.back().summary;
    ASSERT_FALSE(summary.isEmpty());
    EXPECT_EQ(summary.first(), "L35/1 L36/10");
    const std::vector<QString>& rows = front_end_->protocol_rows;
    ASSERT_GE(rows.size(), static_cast<std::size_t>(summary.size()));
    const QStringList last(rows.end() - summary.size(), rows.end());
    EXPECT_EQ(last, summary);
}

} // namespace
} // namespace velukons
