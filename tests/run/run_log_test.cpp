/*
 * Drives do_log through whole runs and checks what reaches the log file and the protocol window,
 * for which a scripted front end stands in. The second argument picks the step: 2 starts a run
 * with a path and the switches for file and window, 1 adds a line, -1 an empty one, and 0 ends the
 * run. Between calls the open log and the switches live in the shared run_log_state(), so the
 * start has to come first. The clock is pinned, which lets the tests compare time stamps exactly.
 */
#include "common/run_log.h"
#include "platform/clock.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class RunLog : public testing::SessionFixture {
protected:
    // The state outlives a test, and a test may stop with the log still open; resetting it here
    // and in TearDown keeps one test's run out of the next.
    void SetUp() override {
        SessionFixture::SetUp();
        run_log_state() = RunLogState();
        pin_clock(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7), Qt::UTC));
    }
    void TearDown() override {
        run_log_state() = RunLogState();
        unpin_clock();
        SessionFixture::TearDown();
    }
    QString log_path() const { return folder_.filePath("VELUKons.log"); }

    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(RunLog, AFileOnlyRunWritesStartLinesAndEnd) {
    testing::write_file(log_path(), "Start der Verarbeitung: 12.12.2026 10:00:00\r\nold run\r\n");
    do_log("Konsolidierung", 2, log_path(), 1, 0);
    do_log("Zeile mit ä", 1);
    do_log("", -1);
    do_log("ignored", 5);
    do_log("", 0);
    // The old content is gone, lines end in CRLF, and ä is written as the single byte E4, not as
    // UTF-8. The call with 5 leaves no trace.
    EXPECT_EQ(testing::read_file(log_path()),
              "Start der Verarbeitung: 13.12.2026 09:05:07\r\nKonsolidierung\r\nZeile mit \xE4\r\n"
              "\r\nL19/9 13.12.2026 09:05:07\r\n");
    EXPECT_TRUE(front_end_->protocol_rows.empty());
    EXPECT_FALSE(run_log_state().log_open);
    EXPECT_FALSE(run_log_state().log_to_file);
}

TEST_F(RunLog, BothOnShowTheSameLinesInTheWindow) {
    do_log("Konsolidierung", 2, log_path(), 1, 1);
    do_log("Zeile", 1);
    do_log("", 0);
    EXPECT_EQ(front_end_->protocol_rows,
              (std::vector<QString>{"L19/8 13.12.2026 09:05:07", "Konsolidierung", "Zeile",
                                    "L19/9 13.12.2026 09:05:07"}));
    EXPECT_EQ(front_end_->protocol_caption_text, log_path());
    EXPECT_TRUE(front_end_->print_enabled);
    EXPECT_EQ(front_end_->protocol_raised, 1);
}

TEST_F(RunLog, WindowOnlyCannotPrintAndWritesNoFile) {
    // Set beforehand so that the check below proves the run switched printing off.
    front_end_->print_enabled = true;
    do_log("Konsolidierung", 2, log_path(), 0, 1);
    do_log("", 0);
    EXPECT_FALSE(front_end_->print_enabled);
    EXPECT_FALSE(QFile::exists(log_path()));
    // The end of the run clears the switches for the next run.
    do_log("next", 1);
    EXPECT_EQ(front_end_->protocol_rows.back(), "L19/9 13.12.2026 09:05:07");
}

TEST_F(RunLog, ARunThatStoppedEarlyLeavesTheFileOpenForTheNext) {
    do_log("first run", 2, log_path(), 1, 0);
    // No end came before this start, so the file is still open and is carried on: both lines are
    // in it, under one start line.
    do_log("second run", 2, log_path(), 1, 0);
    do_log("", 0);
    const QByteArray file = testing::read_file(log_path());
    EXPECT_TRUE(file.contains("first run\r\nsecond run\r\n"));
    EXPECT_EQ(file.count("Start der Verarbeitung"), 1);
}

TEST_F(RunLog, AFileThatCannotBeOpenedIsReportedOnceAndNeverWritten) {
    // The parent folder does not exist, so opening fails. The window still gets its lines up to
    // the closing one.
    do_log("Konsolidierung", 2, folder_.filePath("no/folder/x.log"), 1, 1);
    do_log("Zeile", 1);
    do_log("", 0);
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_TRUE(front_end_->messages[0].text.contains("do_log"));
    EXPECT_EQ(front_end_->protocol_rows.back(), "L19/9 13.12.2026 09:05:07");
    EXPECT_FALSE(run_log_state().log_open);
}

// A log path names whatever the set says: only an earlier run log of this program is replaced.
TEST_F(RunLog, OnlyAnEarlierRunLogIsReplaced) {
    struct Case {
        const char* what;
        QByteArray content; // empty: a folder stands at the path
        bool replaceable;
    };
    // The text file shares the opening words "Start der" with a real log, so a match on those
    // alone would wrongly replace it. The database's explicit length of 16 keeps its trailing zero
    // byte.
    const Case cases[] = {
        {"an earlier log", "Start der Verarbeitung: 01.01.2026 08:00:00\r\nx\r\n", true},
        {"a database", QByteArray("SQLite format 3\0", 16), false},
        {"a text file", "Start der Woche\r\n", false},
        {"an empty file", QByteArray(), true},
        {"a folder", QByteArray(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder_.filePath(QString::fromLatin1(c.what) + ".log");
        // The empty file and the folder both have empty content, so the name has to tell them
        // apart.
        if (QByteArrayView(c.what) == "a folder") {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            testing::write_file(path, c.content);
        }
        // Asked before do_log runs, because a run replaces the file and the answer would then
        // concern the new log.
        EXPECT_EQ(is_replaceable_log(path), c.replaceable);
        front_end_->messages.clear();
        do_log("Konsolidierung", 2, path, 1, 0);
        do_log("", 0);
        if (c.replaceable) {
            EXPECT_TRUE(testing::read_file(path).startsWith("Start der Verarbeitung: 13.12.2026"));
            EXPECT_TRUE(front_end_->messages.empty());
        } else {
            EXPECT_EQ(front_end_->messages.size(), 1u);
            if (QByteArrayView(c.what) != "a folder") {
                EXPECT_EQ(testing::read_file(path), c.content);
            }
        }
    }
    EXPECT_TRUE(is_replaceable_log(folder_.filePath("new.log")));
}

} // namespace
} // namespace velukons
