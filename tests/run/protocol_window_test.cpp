/*
 * Drives the run log through its display paths: live lines filling the shared window, a summary in
 * the closing message box, a stored log opened in a separate window, and printing to PDF. Log
 * state and the installed front end are shared across calls, so the fixture resets the former and
 * each test swaps the latter as needed. Tests using the scripted front end read messages back from
 * it, while the others exercise real widgets.
 */
#include "common/run_log.h"
#include "gui/protocol_file.h"
#include "gui/protocol_window.h"
#include "gui/widgets_front_end.h"
#include "platform/run_time_error.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class ProtocolWindows : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        run_log_state() = RunLogState();
    }
    void TearDown() override {
        run_log_state() = RunLogState();
        SessionFixture::TearDown();
    }
};

TEST_F(ProtocolWindows, ARunLogsIntoTheSharedWindow) {
    std::unique_ptr<FrontEnd> previous = install_front_end(std::make_unique<WidgetsFrontEnd>());
    const QString log = folder_.filePath("run.log");
    do_log("Konsolidierung", 2, log, 1, 1);
    do_log("Zeile", 1);
    do_log("", 0);
    // Restored before the first assertion, because a failing ASSERT returns early and would leave
    // the widgets front end installed for later tests.
    install_front_end(std::move(previous));
    ProtocolWindow& window = run_protocol_window();
    EXPECT_EQ(window.column_caption(), log);
    // Three calls give four rows: "Zeile" sits at index 2, so the opening call accounts for rows 0
    // and 1.
    ASSERT_EQ(window.row_count(), 4);
    EXPECT_TRUE(window.row(0).startsWith("L19/8 "));
    EXPECT_EQ(window.row(2), "Zeile");
    EXPECT_TRUE(window.print_enabled());
    EXPECT_EQ(window.objectName(), "protocol");
    EXPECT_EQ(window.findChild<QPushButton*>("Command1")->text(), "L8/4");
    window.close();
}

// The message that ends a run names what the run did.
TEST_F(ProtocolWindows, TheRunsEndShowsItsSummaryInTheMessage) {
    WidgetsFrontEnd front_end;
    MessageBoxRequest end;
    end.text = "Die Konsolidierung wurde erfolgreich durchgeführt.\n";
    end.summary = {"Ergebnis des Laufs: erfolgreich", "Konsolidierungsmandant: Konzern (7)",
                   "Geschriebene Buchungen: 1.234", "Abstimmung ohne Differenz.",
                   "Protokoll: /tmp/run.log"};
    QString shown;
    // Queued before the call because message_box blocks in its modal loop; the zero timer fires
    // inside that loop, reads the text and accepts the box so the call can return.
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        box->accept();
    });
    front_end.message_box(end);
    // The text already ends in one newline, so the second one expected here leaves a blank line
    // above the summary.
    EXPECT_EQ(shown,
              "Die Konsolidierung wurde erfolgreich durchgeführt.\n\n" + end.summary.join(u'\n'));
}

TEST_F(ProtocolWindows, AnEarlierLogOpensInAWindowOfItsOwn) {
    testing::ScopedScriptedFrontEnd front_end;
    const QString log = folder_.filePath("earlier.log");
    // The byte E4 is ä in Latin-1 and invalid as UTF-8 here, so row 1 checks the decoding; the
    // final CRLF must not add a fourth row.
    testing::write_file(log,
                        "Start der Verarbeitung: 01.01.2026 10:00:00\r\nZeile \xE4\r\nEnde\r\n");
    ProtocolWindow& shared = run_protocol_window();
    ProtocolWindow* shown = show_protocol_file(log);
    ASSERT_NE(shown, &shared);
    EXPECT_EQ(shown->row_count(), 3);
    EXPECT_EQ(shown->row(1), "Zeile ä");
    EXPECT_EQ(shown->windowTitle(), "L8/1");
    EXPECT_TRUE(shown->isEnabled());
    shown->close();
    shared.close();
    // Opening a missing file throws, whereas printing one reports through a front end message.
    EXPECT_THROW(show_protocol_file(folder_.filePath("none.log")), RunTimeError);
}

TEST_F(ProtocolWindows, WithoutAPrinterTheLogBecomesAPdf) {
    testing::ScopedScriptedFrontEnd front_end;
    const QString log = folder_.filePath("print.log");
    testing::write_file(log, "eins\r\nzwei\r\n");
    print_protocol_file(log);
    EXPECT_TRUE(QFile::exists(log + ".pdf"));
    ASSERT_EQ(front_end->messages.size(), 1u);
    EXPECT_EQ(front_end->messages[0].text, "L26/1\n" + log + ".pdf");
    print_protocol_file(folder_.filePath("none.log"));
    EXPECT_TRUE(front_end->messages.back().text.startsWith("L19/15\rL19/16 53 L19/17"));

    // A preview's report prints from the window's rows, beside the log it does not write.
    print_protocol_rows(log, {"L31/2", "L31/15"});
    // The longer suffix keeps this PDF apart from the one already printed for the same log path.
    EXPECT_TRUE(QFile::exists(log + ".probelauf.pdf"));
    EXPECT_EQ(front_end->messages.back().text, "L26/1\n" + log + ".probelauf.pdf");
}

} // namespace
} // namespace velukons
