/*
 * Tests the modal dialog behind open_bab_det by clicking and typing in it while it is open, then
 * checks the row it hands back together with the keep, changed and share results. A fake server
 * supplies the BAB count, the BAB descriptions and the period records, and a scripted front end
 * records message boxes. Replies have to be set before the dialog opens, because it reads them on
 * the way in. The row is a list of strings addressed by position: 2 holds the BAB's name, 5 its
 * key, 10 the text, 11 the design and 13 the basis.
 */
#include "common/form_position.h"
#include "common/labels.h"
#include "fake_server.h"
#include "gui/source_details.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "set/consolidation_set.h"
#include "set/group_rules.h"
#include "test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class SourceDetails : public testing::SessionFixture {
protected:
    // The session is marked as logged in before its slot is checked. The server then reports two
    // BABs and describes Quartal first, which is why a new row finds it preselected.
    void SetUp() override {
        SessionFixture::SetUp();
        server_session().logged_in = true;
        check_velusvr(ServerSlot::session);
        server_.answer("create_vts_ds", 0, {{1, qint32{2}}});
        bab("1_20_2", "BAB Quartal", 20);
        bab("1_10_1", "BAB Monat", 10);
    }
    // Adds one get_vts_info2 reply. Replies to the same operation are told apart by their order,
    // so the number of calls has to agree with the count given for create_vts_ds.
    void bab(const QString& key, const QString& description, qint32 design) {
        server_.answer("get_vts_info2", 0,
                       {{2, key}, {4, description}, {5, QString("31.12.2026")}, {7, design}});
    }
    // Adds one period record reply. Opening a row can read the record twice, once for the BAB and
    // once for the basis shown, hence the pairs of calls in the tests.
    void period_record(const QString& letter, const QString& mask) {
        server_.answer("get_vts_info3", 0, {{11, letter}, {12, mask}});
    }
    // Runs the dialog for fields; act sees it while it is open.
    void run(QStringList& fields, std::function<void(QDialog*)> act) {
        // open_bab_det blocks in the dialog's own event loop, so act has to be scheduled before
        // the call; the zero timer fires once that loop runs.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            act(dialog);
            // A dialog that act leaves open would block open_bab_det for good, so it is rejected
            // here. After an accepted OK or a Cancel it is already hidden and is left alone.
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        QString user, password, profile;
        // keep_, changed_ and share_ bring the results out; share_ also goes in as the value the
        // dialog starts with.
        open_bab_det(fields, user, password, "0", 0, profile,
                     {"01.01.2026", "31.12.2026", "2", "31.12.2026"}, keep_, changed_, share_);
    }
    // Gives null when no widget of this type has that object name. The callers use the pointer
    // directly, so the names have to match those set in the dialog.
    template <typename T> static T* child(QDialog* dialog, const char* name) {
        return dialog->findChild<T*>(QLatin1String(name));
    }

    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
    bool keep_ = false;
    bool changed_ = false;
    // Counted in hundredths of a percent: 60 % is 6000 and 75,5 % is 7550.
    int share_ = whole_share;
};

TEST_F(SourceDetails, ANewRowOpensWithTheFirstBab) {
    period_record("Q", "111100000000000000");
    period_record("Q", "111100000000000000");
    QStringList fields =
        SourceMandant::from_fields({"1 / Nordwerk", "1 / 2026", "", "1", "2", "", "", "", "1"})
            .fields();
    run(fields, [](QDialog* d) {
        EXPECT_EQ(child<QComboBox>(d, "SSDBC1")->currentText(), "BAB Quartal");
        // 20 is the design given with BAB Quartal in SetUp; 10 would mean that BAB Monat had been
        // picked.
        EXPECT_EQ(child<QLineEdit>(d, "deskey")->text(), "20");
        EXPECT_TRUE(child<QCheckBox>(d, "ck3")->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, "ck2")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(d, "ck4")->isHidden());
        EXPECT_TRUE(child<QLineEdit>(d, "ktnr")->isHidden());
        EXPECT_EQ(child<QLineEdit>(d, "Text1")->text(), "L9/14");
        EXPECT_EQ(child<QLineEdit>(d, "perbase")->text(), "L3/11");
        EXPECT_TRUE(child<QPushButton>(d, "Command1")->isEnabled());
        // The title ends with the row's first two fields, joined by a blank.
        EXPECT_TRUE(d->windowTitle().endsWith("1 / Nordwerk 1 / 2026"));
        child<QPushButton>(d, "Command1")->click();
    });
    // keep_ starts as false, so only the click on OK can have set it.
    EXPECT_TRUE(keep_);
    EXPECT_EQ(fields[2], "BAB Quartal");
    EXPECT_EQ(fields[5], "1_20_2");
    EXPECT_EQ(fields[8], "1");
    EXPECT_EQ(fields[11], "20");
    EXPECT_EQ(fields[13], "L3/11");
}

// The group's share is typed in the dialog as the user reads numbers; one outside (0, 100] or
// with more than two decimals keeps the dialog open with a message.
TEST_F(SourceDetails, TheShareIsTypedAndChecked) {
    period_record("Q", "111100000000000000");
    period_record("Q", "111100000000000000");
    QStringList fields =
        SourceMandant::from_fields({"1 / Nordwerk", "1 / 2026", "", "1", "2", "", "", "", "1"})
            .fields();
    share_ = 6000;
    run(fields, [this](QDialog* d) {
        QLineEdit* share = child<QLineEdit>(d, "txtshare");
        // The text is parsed back instead of compared, so the check does not depend on how the
        // dialog writes 60 %.
        EXPECT_EQ(parse_share(share->text()), 6000);
        share->setText("0");
        child<QPushButton>(d, "Command1")->click();
        // The refused value leaves the dialog open, which lets the same act correct it and click
        // OK a second time.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(front_end_->messages.back().text, "L39/13");
        share->setText("75,5");
        child<QPushButton>(d, "Command1")->click();
    });
    EXPECT_TRUE(keep_);
    EXPECT_TRUE(changed_);
    EXPECT_EQ(share_, 7550);
}

// What the row of the set file cannot hold is never typed in, and a BAB name from the server that
// holds the field separator is taken over with "y" in its place, and said.
TEST_F(SourceDetails, TextsKeepTheRowWhole) {
    // SetUp has already queued replies for two BABs. They have to go first, or the dialog would
    // read those instead of the single BAB below.
    server_.forget("create_vts_ds");
    server_.forget("get_vts_info2");
    server_.answer("create_vts_ds", 0, {{1, qint32{1}}});
    bab("1_20_2", "BAB L'Ha\u00FF", 20);
    period_record("Q", "111100000000000000");
    period_record("Q", "111100000000000000");
    QStringList fields =
        SourceMandant::from_fields({"1 / Nordwerk", "1 / 2026", "", "1", "2", "", "", "", "1"})
            .fields();
    run(fields, [](QDialog* d) {
        QLineEdit* text = child<QLineEdit>(d, "Text1");
        text->clear();
        // Key events go the way a user's typing does; setText would bypass a validator. The
        // separator is dropped and the blanks on both sides of it stay, which leaves 12
        // characters.
        QTest::keyClicks(text, QStringLiteral("Umlage \u00FF Haus"));
        EXPECT_EQ(text->text(), "Umlage  Haus");
        QTest::keyClicks(text, QString(80, u'x'));
        // Of the 80 characters typed only 48 still fit after the 12 already there.
        EXPECT_EQ(text->text().size(), 60);
        EXPECT_EQ(child<QLineEdit>(d, "ktnr")->maxLength(), 15);
        child<QPushButton>(d, "Command1")->click();
    });
    ASSERT_TRUE(keep_);
    EXPECT_EQ(fields[2], "BAB L'Hay");
    EXPECT_EQ(fields[10].size(), 60);
    ASSERT_EQ(front_end_->messages.size(), 1u);
    // The message shows the name as it was taken over, with the replacement already made.
    EXPECT_EQ(front_end_->messages[0].text, "L37/1\nBAB L'Hay");
}

// A row that names a design reads the design's period record for the basis it shows; a row
// without one reads its BAB's.
TEST_F(SourceDetails, TheBasisIsReadFromTheRowsDesignWhenItNamesOne) {
    for (const auto& [design, expected] :
         {std::pair<QString, QString>{"30", "30"}, std::pair<QString, QString>{"", "1_20_2"}}) {
        // Each round opens the dialog anew and uses up replies, so a full set is added per round.
        server_.answer("create_vts_ds", 0, {{1, qint32{2}}});
        bab("1_20_2", "BAB Quartal", 20);
        bab("1_10_1", "BAB Monat", 10);
        period_record("Q", "111100000000000000");
        period_record("Q", "111100000000000000");
        // The fake server's call list keeps growing across rounds; counting from here looks only
        // at this round's calls.
        const std::size_t before = server_.calls().size();
        QStringList fields =
            SourceMandant::from_fields({"1 / Nordwerk", "1 / 2026", "BAB Quartal", "1", "2",
                                        "1_20_2", "", "", "", "", "", design})
                .fields();
        // Opening is all that matters here, so act does nothing and run rejects the dialog.
        run(fields, [](QDialog*) {});
        std::vector<QString> keys;
        for (std::size_t i = before; i < server_.calls().size(); ++i) {
            if (server_.calls()[i].operation == u"get_vts_info3") {
                keys.push_back(std::get<QString>(server_.calls()[i].arguments[1]));
            }
        }
        // Stops before keys is indexed if the number of reads is not two. The first read is for
        // the BAB, the second for the basis: design 30 gives "30", an empty design gives the BAB's
        // key again.
        ASSERT_EQ(keys.size(), 2u) << design.toStdString();
        EXPECT_EQ(keys[0], "1_20_2");
        EXPECT_EQ(keys[1], expected) << design.toStdString();
    }
}

TEST_F(SourceDetails, ABabThatDoesNotFitKeepsOkDisabled) {
    period_record("M", "111111111111000000");
    QStringList fields = SourceMandant::from_fields({"1 / Nordwerk", "", "", "1", "2"}).fields();
    run(fields, [](QDialog* d) {
        EXPECT_EQ(child<QLineEdit>(d, "perbase")->text(), "L13/14");
        EXPECT_FALSE(child<QPushButton>(d, "Command1")->isEnabled());
    });
    // OK cannot be clicked, so the dialog is left through the reject in run, which must not turn
    // keep_ on.
    EXPECT_FALSE(keep_);
}

TEST_F(SourceDetails, CombiningWithoutAnAccountIsRefused) {
    period_record("Q", "111100000000000000");
    period_record("Q", "111100000000000000");
    QStringList fields =
        SourceMandant::from_fields({"1 / Nordwerk", "", "", "1", "2", "", "", "1", "1"}).fields();
    run(fields, [this](QDialog* d) {
        child<QCheckBox>(d, "ck4")->click();
        // Blanks alone count as no account.
        child<QLineEdit>(d, "ktnr")->setText("   ");
        child<QPushButton>(d, "Command1")->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_FALSE(front_end_->messages.empty());
        EXPECT_EQ(front_end_->messages.back().text, "L17/4\nL17/5");
        // Switching ck2 off takes the dependent choice with it: ck4 loses its tick and the account
        // field disappears.
        child<QCheckBox>(d, "ck2")->click();
        EXPECT_FALSE(child<QCheckBox>(d, "ck4")->isChecked());
        EXPECT_TRUE(child<QLineEdit>(d, "ktnr")->isHidden());
    });
}

// The example is the text the bookings get; a BAB that fits shows its basis in plain colours.
TEST_F(SourceDetails, TheExampleShowsTheMandantWhenAsked) {
    period_record("Q", "111100000000000000");
    period_record("Q", "111100000000000000");
    QStringList fields = SourceMandant::from_fields({"1 / Nordwerk", "", "", "1", "2"}).fields();
    run(fields, [](QDialog* d) {
        child<QLineEdit>(d, "Text1")->setText("Umlage");
        child<QCheckBox>(d, "ck1")->click();
        // The example is the text followed by the row's first field in brackets.
        EXPECT_EQ(child<QLineEdit>(d, "Text2")->text(), "Umlage (1 / Nordwerk)");
        // setText leaves the cursor at the end, so the typed letter is appended and the example
        // has to follow at once.
        QTest::keyClicks(child<QLineEdit>(d, "Text1"), "n");
        EXPECT_EQ(child<QLineEdit>(d, "Text2")->text(), "Umlagen (1 / Nordwerk)");
        child<QCheckBox>(d, "ck1")->click();
        EXPECT_EQ(child<QLineEdit>(d, "Text2")->text(), "Umlagen");
        EXPECT_EQ(child<QLineEdit>(d, "perbase")->styleSheet(), "");
        EXPECT_TRUE(d->grab().save(QStringLiteral(VELUKONS_RENDER_FOLDER "/Konsdetman.png")));
    });
}

// The dialog keeps its place however it is left: OK and Cancel as much as its frame.
TEST_F(SourceDetails, OkAndCancelKeepTheDialogsPlace) {
    const testing::TemporaryRegistry registry;
    for (const char* button : {"Command1", "Command2"}) {
        // A stored width of 1 serves as a marker: if leaving the dialog did not save its place,
        // the width read back below would still be 1. It is set again for each button.
        save_form_position("Konsdetman", {0, 0, 0, 1, 1});
        period_record("Q", "111100000000000000");
        period_record("Q", "111100000000000000");
        server_.answer("create_vts_ds", 0, {{1, qint32{2}}});
        bab("1_20_2", "BAB Quartal", 20);
        bab("1_10_1", "BAB Monat", 10);
        QStringList fields =
            SourceMandant::from_fields({"1 / Nordwerk", "", "", "1", "2"}).fields();
        run(fields, [button](QDialog* d) { child<QPushButton>(d, button)->click(); });
        EXPECT_GT(load_form_position("Konsdetman", {}).width, 1) << button;
    }
}

TEST_F(SourceDetails, NoBabOnTheServerKeepsTheRow) {
    server_session() = ServerSession();
    server_session().logged_in = true;
    check_velusvr(ServerSlot::session);
    // This server has no replies at all, unlike the one filled in SetUp. keep_ starts as false, so
    // the call itself has to set it for the row to stay.
    testing::FakeServer empty;
    QStringList fields = SourceMandant::from_fields({"1 / Nordwerk"}).fields();
    QString user, password, profile;
    open_bab_det(fields, user, password, "0", 0, profile, {}, keep_, changed_, share_);
    EXPECT_TRUE(keep_);
}

// A Mandant without BAB: Cancel on the box drops the row, OK keeps it (the run then stops at it).
TEST(SourceDetailsWithoutBab, CancelDropsTheRowOkKeepsIt) {
    // Without the fixture, the test installs the labels and the session itself and resets both.
    const testing::TemporaryRegistry registry;
    testing::install_label_file(registry.path("lbl_d.txt"), testing::reference_labels());
    for (const Answer answer : {Answer::cancel, Answer::ok}) {
        testing::FakeServer server;
        testing::ScopedScriptedFrontEnd front_end;
        server_session().logged_in = true;
        check_velusvr(ServerSlot::session);
        server.answer("create_vts_ds", 0, {{1, qint32{0}}});
        // The answer has to be waiting before the call, since the box is raised inside
        // open_bab_det.
        front_end->queue_answer(answer);
        QStringList fields{"1 / A", "", "", "1", "2"};
        QString user, password, profile;
        // Starts as true, so the Cancel round passes only if the call clears it.
        bool keep = true;
        bool changed = false;
        int share = whole_share;
        open_bab_det(fields, user, password, "0", 0, profile,
                     {"01.01.2026", "31.12.2026", "2", "31.12.2026"}, keep, changed, share);
        ASSERT_EQ(front_end->messages.size(), 1u);
        EXPECT_EQ(front_end->messages[0].title, "L27/15");
        EXPECT_EQ(keep, answer == Answer::ok);
        server_session() = ServerSession();
    }
    set_label_file(QString());
}

} // namespace
} // namespace velukons
