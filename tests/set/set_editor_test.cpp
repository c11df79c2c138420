/*
 * Drives the set editor without a main loop: each test opens an editor on "N" for a new set or on
 * a path for a stored one, acts on its widgets, and checks the set behind them, the window and the
 * file. Widgets are reached by object name, and file dialogs and message boxes are replaced by a
 * scripted front end. Answers are queued before the call that asks for them, and messages are read
 * from the recorded list afterwards. Expected texts such as L15/5 name a label by its two numbers,
 * as get_label takes them.
 */
#include "common/labels.h"
#include "common/recent_files.h"
#include "common/settings_store.h"
#include "gui/main_window.h"
#include "gui/multi_column_combo.h"
#include "gui/set_editor.h"
#include "platform/locale_format.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class SetEditorTest : public testing::SessionFixture {
protected:
    // Looks a widget up by type and object name, so renaming a widget in the editor breaks the
    // lookup. A failed lookup is recorded with the name asked for, and null goes back to the
    // caller.
    template <typename T> T* child(SetEditor& editor, const char* name) {
        T* found = editor.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Writes a set with three source rows into the fixture's folder. The row counts expected
    // further down, and the 3 in the delete question, come from this list.
    QString saved_set(const char* name) {
        const QString path = folder_.filePath(QLatin1String(name));
        EXPECT_TRUE(testing::write_quarterly_set(path, {"1 / A", "2 / B", "3 / C"}));
        return path;
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(SetEditorTest, ANewSetIsQuarterlyWithALogFileAndUnchanged) {
    SetEditor editor("N");
    EXPECT_EQ(editor.set().periodicity_code, "2");
    EXPECT_EQ(child<MultiColumnCombo>(editor, "SSDBC2")->currentText(), "L3/11");
    EXPECT_TRUE(editor.set().log_path.endsWith("VELUKons.log"));
    EXPECT_TRUE(child<QCheckBox>(editor, "ck9")->isChecked());
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.windowTitle(), "VELUDA L3/1");
    EXPECT_EQ(child<QTabWidget>(editor, "tbs1")->tabText(1), "L2/11");
    EXPECT_EQ(child<QLabel>(editor, "ssdbg1caption")->text(), "L2/3");
}

// A set edited in French shows its periodicities in German to a German user, and the other way.
TEST_F(SetEditorTest, TheGridShowsThePeriodicityInTheProgramsLanguage) {
    // The label file last set is the one in force, so the French text is fetched first and the
    // German file is set before the editor opens.
    const QString folder = QApplication::applicationDirPath();
    set_label_file(folder + "/lbl_f.txt");
    const QString french = get_label(3, 11);
    set_label_file(folder + "/lbl_d.txt");
    const QString german = get_label(3, 11);
    // If both files gave the same text, the comparison with the grid would hold without any
    // translation, so the test stops here.
    ASSERT_NE(french, german);
    ConsolidationSet set;
    set.target_name1 = "Konzern";
    QStringList fields = SourceMandant::from_fields({"1 / A"}).fields();
    // A row has 14 fields, numbered from 0, so 13 is the last one. It is the same value that is
    // read below as period_basis, and the grid shows it in the column of the same number.
    fields[13] = french;
    set.source_mandants = {SourceMandant::from_fields(fields),
                           SourceMandant::from_fields({"2 / B"})};
    const QString path = folder_.filePath("french.kno");
    ASSERT_TRUE(write_saveset(set, path));
    SetEditor editor(path);
    QTableWidget* grid = child<QTableWidget>(editor, "ssdbg1");
    EXPECT_EQ(grid->item(0, 13)->text(), german);
    // An empty period basis stays an empty cell and is not replaced by some default periodicity.
    EXPECT_EQ(grid->item(1, 13)->text(), "");
    EXPECT_EQ(editor.set().source_mandants[0].period_basis, french); // the set stays as it is
}

TEST_F(SetEditorTest, OpeningMarksNothingOneTypedCharacterDoes) {
    const QString path = saved_set("open.kno");
    SetEditor editor(path);
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.file_path(), path);
    EXPECT_EQ(child<QTableWidget>(editor, "ssdbg1")->rowCount(), 3);
    EXPECT_TRUE(editor.windowTitle().endsWith(" - " + path));
    // The key events take the path of real typing, so this checks the whole way from the line edit
    // to target_name2 and the modified mark.
    QTest::keyClicks(child<QLineEdit>(editor, "Bez2"), "x");
    EXPECT_TRUE(editor.modified());
    EXPECT_EQ(editor.set().target_name2, "x");
}

// An opened set enters the recent-file list; a file that is no set is refused with a message
// and opens no editor for it.
TEST_F(SetEditorTest, OpeningASetListsItAndAnotherFileIsRefused) {
    MainWindow window;
    const QString path = saved_set("recent.kno");
    SetEditor opened(path);
    RecentFiles recent;
    recent_files(recent, 0);
    EXPECT_EQ(recent.items[0].path(), path);

    const QString other = folder_.filePath("bild.kno");
    // The length is given because the bytes contain zeros, at which a plain C string would end: 8
    // bytes of signature, 4 of chunk length and 4 of chunk name make 16.
    testing::write_file(other, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    SetEditor refused(other);
    EXPECT_TRUE(refused.file_path().isEmpty());
    EXPECT_TRUE(refused.abandoned()); // no empty editor stands for the refused file
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_TRUE(front_end_->messages[0].text.startsWith("L27/1"));

    // A set whose file holds a value longer than the reader takes is refused, the key named.
    const QString cut = folder_.filePath("lang.kno");
    // The bytes are written directly because write_saveset refuses a value of this length. The
    // slash and 420 letters make 421 characters.
    testing::write_file(cut, "[HDR]\r\nMBez1=K\r\nLogPath=/" + QByteArray(420, 'p') + "\r\n");
    SetEditor too_long(cut);
    EXPECT_TRUE(too_long.abandoned());
    ASSERT_EQ(front_end_->messages.size(), 2u);
    EXPECT_EQ(front_end_->messages[1].text, "L36/18\nLogPath\n" + cut);
    // Neither refused file may have entered the recent list, so the set opened first still stands
    // at its head.
    recent_files(recent, 0);
    EXPECT_EQ(recent.items[0].path(), path);
}

// The keyboard opens the cut-off list as the mouse does; a cleared cut-off date is a change.
TEST_F(SetEditorTest, TheCutOffListOpensByKeyAndAClearedDateIsAChange) {
    SetEditor editor(saved_set("cutoff_keys.kno"));
    QComboBox* cutoff = child<QComboBox>(editor, "dkons");
    // Alt+Down is the key that opens a combo box. The list is filled by then with the four quarter
    // ends, and filling it must not count as a change by the user.
    QTest::keyClick(cutoff, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(cutoff->count(), 4);
    cutoff->hidePopup();
    EXPECT_FALSE(editor.modified());
    cutoff->lineEdit()->clear();
    // QLineEdit::clear does not emit editingFinished, which otherwise comes with Return or the
    // loss of focus. The test emits it so that the editor takes over the empty text.
    emit cutoff->lineEdit()->editingFinished();
    EXPECT_TRUE(editor.set().cutoff_date.isEmpty());
    EXPECT_TRUE(editor.modified());
}

TEST_F(SetEditorTest, TheCutOffListFollowsThePeriodicity) {
    SetEditor editor(saved_set("cutoff.kno"));
    QComboBox* cutoff = child<QComboBox>(editor, "dkons");
    QTest::mouseClick(cutoff, Qt::LeftButton);
    ASSERT_EQ(cutoff->count(), 4);
    EXPECT_EQ(cutoff->itemText(0), "März - 09");
    EXPECT_EQ(cutoff->itemText(3), "Dezember - 09");
    // Choosing an entry by program does not emit activated, so the test sends the signal itself.
    // Index 2 is the third quarter: the date becomes 30.09.2009 and the period "3", one more than
    // the index.
    emit cutoff->activated(2);
    EXPECT_EQ(editor.set().cutoff_date, "30.09.2009");
    EXPECT_EQ(editor.set().cutoff_period, "3");
    EXPECT_TRUE(editor.modified());
    // The list is closed before the periodicity changes, because the next click has to open it
    // again for the entries to be built anew.
    cutoff->hidePopup();

    // Code "4" leaves one cut-off date in the year, its end, where code "2" of the saved set gave
    // four.
    editor.set().periodicity_code = "4";
    QTest::mouseClick(cutoff, Qt::LeftButton);
    ASSERT_EQ(cutoff->count(), 1);
    EXPECT_EQ(cutoff->itemText(0), "Dezember - 09");
    cutoff->hidePopup();

    editor.set().periodicity_code = "1";
    // Cut-off dates are reckoned from the start of the fiscal year. Without one the list stays
    // empty and the user gets a message in place of wrong dates.
    editor.set().fiscal_year_begin.clear();
    QTest::mouseClick(cutoff, Qt::LeftButton);
    EXPECT_EQ(cutoff->count(), 0);
    EXPECT_EQ(front_end_->messages.back().text, "L15/9");
    cutoff->hidePopup();
}

// The last run's end and status show in the editor's language, whatever language the run spoke.
// A set of an earlier version, without the language-neutral keys, shows the words it holds; so
// does a set that such a version wrote after a run of this one, whose keys are an earlier run's.
TEST_F(SetEditorTest, TheLastRunShowsInTheEditorsLanguage) {
    const QString folder = QApplication::applicationDirPath();
    const QString french_success = get_label_from(folder + "/lbl_f.txt", 14, 18);
    const QString french_running = get_label_from(folder + "/lbl_f.txt", 26, 7);
    set_label_file(folder + "/lbl_d.txt");
    const QDateTime end(QDate(2026, 12, 14), QTime(10, 5, 0));
    // This is the date as the editor should write it in German, against the French words stored in
    // the set.
    const QString date_here = format_date_time(end, "dd. mmmm yyyy");
    struct Case {
        QString time;   // as the set's words hold it
        QString status; // as the set's words hold it
        QString code;
        QString date_shown;
        QString status_shown;
    };
    // The codes are trusted when last_run_end fits the time held in words. In the first two cases
    // both say 10:05:00, so date and status are translated. In the third the words say 11:30:00,
    // so the codes belong to an earlier run and the words are shown. In the fourth there is no
    // code, and the French words stand.
    for (const Case& c :
         {Case{"10:05:00", french_success, "succeeded", date_here, get_label(14, 18)},
          Case{"10:05:00", french_running, "running", date_here, get_label(26, 7)},
          Case{"11:30:00", get_label(15, 2), "succeeded", "14. décembre 2026", get_label(15, 2)},
          Case{"10:05:00", french_success, "", "14. décembre 2026", french_success}}) {
        const QString path = saved_set("language.kno");
        ConsolidationSet set;
        // The set is read first and then written back with new run values, so its rows and dates
        // stay as saved_set made them.
        ASSERT_TRUE(open_saveset(path, set));
        set.last_run_date = "14. décembre 2026";
        set.last_run_time = c.time;
        set.last_run_status = c.status;
        set.last_run_end = c.code.isEmpty() ? QString() : QString("2026-12-14T10:05:00");
        set.last_run_status_code = c.code;
        ASSERT_TRUE(write_saveset(set, path));
        SetEditor editor(path);
        EXPECT_EQ(child<QLabel>(editor, "lkdate")->text(), c.date_shown) << c.time.toStdString();
        EXPECT_EQ(child<QLabel>(editor, "lkstat")->text(), c.status_shown) << c.time.toStdString();
    }
}

TEST_F(SetEditorTest, ClearingTheStoredLoginClearsItsValues) {
    SetEditor editor("N");
    editor.set().store_login = 1;
    editor.set().store_password = 1;
    editor.set().stored_user = "anna";
    editor.set().stored_password = "geheim";
    // The values above went straight into the set, past the widgets. show_set brings the check
    // boxes into line; otherwise the click below could switch the login on instead of off.
    editor.show_set(editor.set());
    child<QCheckBox>(editor, "ck6")->click();
    EXPECT_EQ(editor.set().store_login, 0);
    EXPECT_EQ(editor.set().store_password, 0);
    EXPECT_EQ(editor.set().stored_user, "");
    EXPECT_EQ(editor.set().stored_password, "");
    EXPECT_TRUE(editor.modified());
}

TEST_F(SetEditorTest, SaveAsOntoAnExistingFileAnsweredNoChangesNothing) {
    const QString existing = saved_set("existing.kno");
    const QByteArray before = testing::read_file(existing);
    SetEditor editor("N");
    editor.set().target_name1 = "Neu";
    // save_as asks twice, first for the file and then whether to replace it. Both answers must be
    // waiting before the call, since it does not return in between.
    front_end_->queue_file(existing);
    front_end_->queue_answer(Answer::no);
    editor.save_as();
    EXPECT_EQ(testing::read_file(existing), before);
    // After a No the editor must not take the chosen path as its own, or a later save would write
    // to that file.
    EXPECT_EQ(editor.file_path(), "");
    EXPECT_EQ(front_end_->messages.back().text, "L15/5");
}

// A run of another process wrote the set while this editor was open: a save keeps what the run
// wrote (its status over a half-booked Mandant, a new Mandant's key) where the editor did not
// change it, takes the editor's changes, and is refused while such a run holds the set.
TEST_F(SetEditorTest, ASaveNeverPutsBackWhatARunOfAnotherProcessReplaced) {
    const QString path = saved_set("running.kno");
    ASSERT_EQ(ini_set("HDR", "KonsStatus", "L14/18", path), "1");
    SetEditor editor(path);
    ASSERT_EQ(editor.set().last_run_status, "L14/18");
    // These writes come after the editor has read the file and go around it, as a run in another
    // process would. The editor still holds the older values for both keys.
    for (const auto& [key, value] : {std::pair{"KonsStatus", "L26/7"}, {"VELUMandKey", "44"}}) {
        ASSERT_EQ(ini_set("HDR", QLatin1String(key), QLatin1String(value), path), "1");
    }
    QTest::keyClicks(child<QLineEdit>(editor, "Bez2"), "Gruppe");
    {
        // The lock file is named after the set with .lock added. tryLock(0) does not wait, and the
        // lock is released at the end of this block, which lets the second save through.
        QLockFile other_run(path + ".lock"); // as a run of this set holds it
        ASSERT_TRUE(other_run.tryLock(0));
        EXPECT_FALSE(editor.save());
        ASSERT_FALSE(front_end_->messages.empty());
        EXPECT_TRUE(front_end_->messages.back().text.startsWith("L36/3\n" + path));
    }
    ASSERT_TRUE(editor.save());
    // The file is read into a new set, so the checks see what was stored and not what the editor
    // holds in memory.
    ConsolidationSet stored;
    ASSERT_TRUE(open_saveset(path, stored));
    EXPECT_EQ(stored.last_run_status, "L26/7");
    EXPECT_EQ(stored.target_mandant_key, "44");
    EXPECT_EQ(stored.target_name2, "Gruppe");
    // The save also brings the run's status into the open editor, so its display agrees with the
    // file.
    EXPECT_EQ(child<QLabel>(editor, "lkstat")->text(), "L26/7");
}

TEST_F(SetEditorTest, ACancelledSaveDialogWritesNothing) {
    SetEditor editor("N");
    QTest::keyClicks(child<QLineEdit>(editor, "Bez1"), "Konzern");
    // The set has no path yet, so save has to ask for one. No file is queued, which stands for a
    // cancelled dialog.
    editor.save();
    EXPECT_TRUE(editor.modified());
    EXPECT_EQ(editor.file_path(), "");
    ASSERT_EQ(front_end_->file_dialogs.size(), 1u);
    EXPECT_TRUE(front_end_->file_dialogs[0].first);
}

TEST_F(SetEditorTest, ClosingWithChangesAsksOnceAndCancelKeepsTheEditor) {
    // The editor is made with new because closing it leads to its deletion; an object on the stack
    // would then be destroyed twice.
    auto* editor = new SetEditor("N");
    editor->show();
    QTest::keyClicks(editor->findChild<QLineEdit*>("Bez1"), "K");
    front_end_->queue_answer(Answer::cancel);
    EXPECT_FALSE(editor->close());
    EXPECT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "L15/6");
    front_end_->queue_answer(Answer::no);
    EXPECT_TRUE(editor->close());
    EXPECT_EQ(front_end_->messages.size(), 2u);
}

// New starts from the open set: rows, dates and options carry over, the descriptions and the path
// do not. With the path empty, the next save asks for a name and leaves new.kno alone.
TEST_F(SetEditorTest, NewKeepsTheListAndDatesAndClearsTheDescriptions) {
    SetEditor editor(saved_set("new.kno"));
    editor.new_set();
    EXPECT_EQ(editor.set().target_name1, "");
    EXPECT_EQ(editor.set().fiscal_year_begin, "01.01.2009");
    EXPECT_EQ(editor.set().source_mandants.size(), 3u);
    EXPECT_EQ(editor.set().log_booking_detail, 1);
    EXPECT_EQ(editor.set().store_login, 1);
    EXPECT_EQ(editor.file_path(), "");
    EXPECT_FALSE(editor.modified());
}

TEST_F(SetEditorTest, DeletingRowsAsksWithTheirNumber) {
    SetEditor editor(saved_set("delete.kno"));
    QTableWidget* grid = child<QTableWidget>(editor, "ssdbg1");
    // The number in the question is how many rows are selected, not which one: row index 1 alone
    // gives 1. The last label changes from L27/12 to L27/13 for more than one row.
    grid->selectRow(1);
    front_end_->queue_answer(Answer::no);
    EXPECT_FALSE(editor.delete_selected_rows());
    EXPECT_EQ(front_end_->messages.back().text, "L27/11 1 L27/12\nL15/13 L15/14");
    // That the second question counts 3 also shows that the No before it removed nothing.
    grid->selectAll();
    front_end_->queue_answer(Answer::yes);
    EXPECT_TRUE(editor.delete_selected_rows());
    EXPECT_EQ(front_end_->messages.back().text, "L27/11 3 L27/13\nL15/13 L15/14");
    EXPECT_TRUE(editor.set().source_mandants.empty());
    EXPECT_TRUE(editor.modified());
}

// Saves one picture for each tab, numbered from 1, so tab index 0 becomes KonsFrm_tab1.png. The
// test itself checks that the pictures could be written; how they look is left to the person.
TEST_F(SetEditorTest, TheWindowsRenderForAPersonToLookAt) {
    MainWindow window;
    window.resize(1100, 760);
    window.show();
    auto* editor = new SetEditor(saved_set("render.kno"));
    window.work_area()->addSubWindow(editor)->resize(1000, 620);
    editor->show();
    QTabWidget* tabs = editor->findChild<QTabWidget*>("tbs1");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // The events must run after the tab change, so that the new page is laid out before it is
        // grabbed.
        QApplication::processEvents();
        const QString file =
            QStringLiteral(VELUKONS_RENDER_FOLDER "/KonsFrm_tab%1.png").arg(tab + 1);
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
    editor->set().target_name1 = "K"; // keep the close quiet
    window.work_area()->closeAllSubWindows();
}

} // namespace
} // namespace velukons
