/*
 * Builds the program's windows and dialogs in-process, triggers their actions and controls by
 * object name, and checks the resulting texts, geometry, registry values and messages. The fixture
 * supplies a temporary registry, a label file and a scripted front end, which records messages and
 * hands out answers queued beforehand. Program info, label file and environment are process-wide
 * state, so a test sets them before it opens the window that depends on them. A test body runs
 * outside an event loop, so deletions that Qt defers are delivered by hand where a test relies on
 * them.
 */
#include "common/form_position.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "gui/about_box.h"
#include "gui/apply_labels.h"
#include "gui/child_windows.h"
#include "gui/form_position_widgets.h"
#include "gui/help_window.h"
#include "gui/language_dialog.h"
#include "gui/main_window.h"
#include "gui/set_editor.h"
#include "gui/text_selection.h"
#include "gui/widgets_front_end.h"
#include "scripted_front_end.h"
#include "test_environment.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class Forms : public ::testing::Test {
protected:
    // Tests overwrite the language, data folder and version in the global program info, so each
    // one starts from a fresh value.
    void SetUp() override {
        program_info() = ProgramInfo();
        LabelTable labels = testing::reference_labels();
        // Reference labels read as "L group/index", for example "L5/1", so an expected text shows
        // which label it came from. This one carries an "&" instead, to show that access keys pass
        // through unchanged.
        labels[5][2] = "Set &neu";
        testing::install_label_file(registry_.path("lbl_d.txt"), labels);
    }
    void TearDown() override { set_label_file(QString()); }

    // Searches the whole object tree below the form. An unknown name gives null, and most callers
    // use the result unchecked.
    QAction* action(QWidget* form, const char* name) {
        return form->findChild<QAction*>(QLatin1String(name));
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

// Expected texts with two labels around VELUDA, such as "L5/12 VELUDA L5/17", come from
// expressions that join labels and the product name.
TEST_F(Forms, MainWindowTakesItsLabels) {
    MainWindow window;
    apply_labels(&window);
    EXPECT_EQ(window.windowTitle(), "VELUDA L4/1");
    EXPECT_EQ(window.findChild<QMenu*>("file0")->title(), "L5/1");
    EXPECT_EQ(action(&window, "file5")->text(), "Set &neu");
    EXPECT_EQ(action(&window, "hlp01")->text(), "L5/12 VELUDA L5/17");
    EXPECT_EQ(action(&window, "wtile")->text(), "L5/10");
    EXPECT_EQ(action(&window, "btn2")->toolTip(), "L5/14");
    EXPECT_EQ(action(&window, "btn4")->text(), "L27/3");
    EXPECT_EQ(action(&window, "btn90")->toolTip(), "L5/16 VELUDA L5/18");
    EXPECT_EQ(action(&window, "btn99")->toolTip(), "L10/16");
}

TEST_F(Forms, LabelsReachGridsTabsAndLists) {
    QWidget form;
    // The object name selects the label table, so a plain widget with this name is labelled like
    // the real form.
    form.setObjectName("KonsFrm");
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName("tbs1");
    tabs->addTab(new QWidget, "a");
    tabs->addTab(new QWidget, "b");
    auto* periodicity = new QComboBox(&form);
    periodicity->setObjectName("SSDBC2");
    // This entry must be gone afterwards: labelling refills the list with labels 3/10 to 3/13 and
    // selects the second, 3/11.
    periodicity->addItem("stale");
    apply_labels(&form);
    EXPECT_EQ(form.windowTitle(), "VELUDA L3/1");
    EXPECT_EQ(tabs->tabText(1), "L2/11");
    EXPECT_EQ(tabs->tabToolTip(0), "L10/1");
    ASSERT_EQ(periodicity->count(), 4);
    EXPECT_EQ(periodicity->itemText(0), "L3/10");
    EXPECT_EQ(periodicity->itemData(3).toString(), "4");
    EXPECT_EQ(periodicity->currentText(), "L3/11");
}

TEST_F(Forms, ControlArraysAreNamedWithTheirIndex) {
    QDialog dialog;
    dialog.setObjectName("getlogname");
    dialog.setWindowTitle("VELUDA Login");
    auto* label = new QLabel(&dialog);
    // An element of a control array is found by its name with the index in parentheses. The window
    // title set above has to survive the labelling.
    label->setObjectName("lblLabels(1)");
    apply_labels(&dialog);
    EXPECT_EQ(label->text(), "L4/13");
    EXPECT_EQ(dialog.windowTitle(), "VELUDA Login");
}

TEST_F(Forms, RecentFilesShowInTheMenu) {
    MainWindow window;
    window.finish_startup();
    // With no recent files stored, the first menu slot stays hidden until a file is noted.
    EXPECT_FALSE(action(&window, "rc(1)")->isVisible());
    window.note_recent_file("/sets/a.kno");
    EXPECT_TRUE(action(&window, "rc(1)")->isVisible());
    EXPECT_EQ(action(&window, "rc(1)")->text(), "&1 /sets/a.kno");
}

TEST_F(Forms, AMissingRecentFileIsReportedAndKept) {
    MainWindow window;
    window.note_recent_file(registry_.path("gone.kno"));
    action(&window, "rc(1)")->trigger();
    EXPECT_TRUE(window.tag().isEmpty());
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "L23/1");

    // An empty file is enough, since only its existence matters here. The file noted last takes
    // slot 1, so the same action now leads to this path, and the tag receives it.
    testing::write_file(registry_.path("there.kno"), "");
    window.note_recent_file(registry_.path("there.kno"));
    action(&window, "rc(1)")->trigger();
    EXPECT_EQ(window.tag(), registry_.path("there.kno"));
}

// The window's tag carries the request: "N" for a new set and "O" for opening one.
TEST_F(Forms, NewAndOpenTravelInTheTag) {
    MainWindow window;
    action(&window, "file5")->trigger();
    EXPECT_EQ(window.tag(), "N");
    action(&window, "btn4")->trigger();
    EXPECT_EQ(window.tag(), "O");
}

TEST_F(Forms, AMissingHelpFileIsReported) {
    MainWindow window;
    action(&window, "hlp01")->trigger();
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "L19/18");
}

// The built help of both languages, opened at the page of the window the user works in.
TEST_F(Forms, TheHelpOpensAtThePageOfTheActiveWindowInTheProgramsLanguage) {
    // Qt derives its cache folder from this variable on Linux, so cached help data lands in the
    // test's own folder.
    qputenv("XDG_CACHE_HOME", registry_.path("cache").toLocal8Bit());
    program_info().data_folder = QCoreApplication::applicationDirPath();
    // Finds the text browser of the visible help window, or null if none is open. The help is a
    // top-level window, so it is searched for in the application and not below the main window.
    const auto help_page = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == u"HelpWindow" && window->isVisible()) {
                return window->findChild<QTextBrowser*>();
            }
        }
        // The cast gives both return statements the same type, which the deduced return type of
        // the lambda requires.
        return static_cast<QTextBrowser*>(nullptr);
    };
    {
        MainWindow window;
        window.show();
        action(&window, "btn2")->trigger(); // a set editor: help context 100
        action(&window, "hlp01")->trigger();
        QTextBrowser* page = help_page();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->source().toString().endsWith("/set_editor.html"))
            << page->source().toString().toStdString();
        EXPECT_EQ(page->documentTitle(), "Ein Set einrichten");
        EXPECT_TRUE(front_end_->messages.empty());
        // Deletes the whole help window, the browser included, so that the request in French below
        // has to build a new one.
        delete page->window();
    }
    program_info().language = "F";
    show_help(200);
    QTextBrowser* page = help_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->documentTitle(), "Le journal");
    // A second request reuses the window.
    show_help(1);
    // The same browser pointer shows that the window was kept and only its page changed.
    EXPECT_EQ(help_page(), page);
    EXPECT_EQ(page->documentTitle(), "Premiers pas");
    delete page->window();
}

// F1 opens the page of the dialog that holds the input: the details, the login, a message or a
// run's question; the help then holds the input itself, so that it can be read.
TEST_F(Forms, F1InADialogOpensItsPage) {
    qputenv("XDG_CACHE_HOME", registry_.path("cache").toLocal8Bit());
    program_info().data_folder = QCoreApplication::applicationDirPath();
    MainWindow window;
    window.show();
    struct Case {
        int context;
        const char* page;
    };
    for (const Case& c :
         {Case{300, "/source_details.html"}, Case{400, "/run.html"}, Case{500, "/messages.html"}}) {
        QDialog dialog(&window);
        dialog.setProperty("helpContext", c.context);
        auto* field = new QLineEdit(&dialog);
        QString shown;
        bool help_takes_input = false;
        // The timer fires once exec() below runs its event loop, because exec() blocks the test
        // until the dialog ends. The captured locals outlive the call, so capturing by reference
        // works.
        QTimer::singleShot(0, [&] {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_F1);
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == u"HelpWindow" && top->isVisible()) {
                    shown = top->findChild<QTextBrowser*>()->source().toString();
                    // The dialog is modal and would block input to an ordinary window; an
                    // application-modal help window opened over it can still be used.
                    help_takes_input = top->windowModality() == Qt::ApplicationModal;
                    top->close();
                }
            }
            // Ends exec(); without it the test would wait forever.
            dialog.reject();
        });
        dialog.exec();
        EXPECT_TRUE(shown.endsWith(QLatin1String(c.page))) << shown.toStdString();
        EXPECT_TRUE(help_takes_input);
        // Carries out the deletions queued in this round, so that a help window waiting to be
        // deleted does not reach into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The language is chosen in the program and kept for the next start; the dialog says when it
// takes effect.
TEST_F(Forms, TheLanguageIsChosenInTheProgram) {
    MainWindow window;
    apply_labels(&window);
    QAction* menu_entry = action(&window, "hlp_lang");
    ASSERT_NE(menu_entry, nullptr);
    EXPECT_EQ(menu_entry->text(), "L38/6");
    // The dialog is never shown: clicking its buttons in code is enough to set the result and
    // store the choice.
    LanguageDialog dialog;
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("optGerman")->isChecked());
    EXPECT_EQ(dialog.findChild<QLabel*>("lblWhen")->text(), "L38/7");
    dialog.findChild<QRadioButton*>("optFrench")->setChecked(true);
    dialog.findChild<QPushButton*>("cmdOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QString value;
    // The choice is stored as the language letter, under the value name "Sprache".
    EXPECT_EQ(reg_get_value(RegistryRoot::current_user, product_project_key, "Sprache", value),
              "F");
}

TEST_F(Forms, PositionsAreStoredInTwips) {
    QWidget form;
    form.setObjectName("protocol");
    form.setGeometry(10, 20, 300, 200);
    save_frmpos(&form);
    const FormPosition stored = load_form_position("protocol", {});
    // A twip is 1/1440 inch. At 96 dpi a pixel is 15 twips, so 300 by 200 pixels are stored as
    // 4500 by 3000.
    const double per_pixel = 1440.0 / form.logicalDpiX();
    EXPECT_EQ(stored.state, 0);
    EXPECT_DOUBLE_EQ(stored.width, qRound(300 * per_pixel));
    EXPECT_DOUBLE_EQ(stored.height, qRound(200 * 1440.0 / form.logicalDpiY()));

    // The values are state, left, top, width and height. A fractional width is rounded to a whole
    // number when stored, here 1234.6 to 1235.
    save_form_position("protocol", {0, 0, 0, 1234.6, 100});
    QString value;
    EXPECT_EQ(reg_get_value(RegistryRoot::current_user, screenpos_key, "protocol.Width", value),
              "1235");
}

TEST_F(Forms, DefaultsApplyWhenNothingIsStored) {
    QWidget form;
    form.setObjectName("frmAbout");
    // The defaults are twips as well: at 96 dpi, 6030 by 4275 gives 402 by 285 pixels.
    load_frmpos(&form, 0, 0, 6030, 4275);
    EXPECT_EQ(form.width(), qRound(6030 * form.logicalDpiX() / 1440.0));
    EXPECT_EQ(form.height(), qRound(4275 * form.logicalDpiY() / 1440.0));
}

// A first start shows the first set editor whole, in either language: its window is not smaller
// than it needs, and the main window holds it.
TEST_F(Forms, TheFirstMainWindowHoldsASetEditorWhole) {
    // Uses the built label files and not the reference labels, because the length of the real
    // texts decides how much room the editor needs.
    for (const char* labels : {"lbl_d.txt", "lbl_f.txt"}) {
        set_label_file(QCoreApplication::applicationDirPath() + u'/' + QLatin1String(labels));
        MainWindow window;
        apply_labels(&window);
        window.finish_startup();
        window.show();
        action(&window, "btn2")->trigger();
        QMdiArea* area = window.findChild<QMdiArea*>("workArea");
        // value(0) yields null for an empty list, which the assertion below then reports.
        QMdiSubWindow* frame = area->subWindowList().value(0);
        ASSERT_NE(frame, nullptr);
        QWidget* editor = frame->widget();
        // The frame needs the larger of two sizes: its own minimum, or the editor's minimum plus
        // the border and title bar, measured as the difference between frame and editor.
        const QSize needed = frame->minimumSizeHint().expandedTo(editor->minimumSizeHint() +
                                                                 (frame->size() - editor->size()));
        EXPECT_GE(frame->width(), needed.width()) << labels;
        EXPECT_GE(frame->height(), needed.height()) << labels;
        EXPECT_GE(area->viewport()->width(), needed.width()) << labels;
        EXPECT_GE(area->viewport()->height(), needed.height()) << labels;
    }
}

TEST_F(Forms, AMaximisedMainWindowComesBackInItsDesignedSize) {
    // State 2 means maximised. For the main window neither the stored 30000 twips nor the defaults
    // below may take effect: it keeps the 640 by 480 it had before loading.
    save_form_position("MDI1", {2, 0, 0, 30000, 30000});
    MainWindow window;
    window.resize(640, 480);
    load_frmpos(&window, 0, 0, 11625, 8580);
    EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(window.size(), QSize(640, 480));

    // Other forms do come back maximised from the same state.
    save_form_position("protocol", {2, 0, 0, 100, 100});
    QWidget other;
    other.setObjectName("protocol");
    load_frmpos(&other, 0, 0, 100, 100);
    EXPECT_TRUE(other.windowState().testFlag(Qt::WindowMaximized));

    save_form_position("frmAbout", {2, 0, 0, 100, 100});
    QDialog fixed;
    fixed.setObjectName("frmAbout");
    // A dialog of fixed size cannot fill the screen, so the stored state 2 is ignored.
    fixed.setFixedSize(200, 100);
    load_frmpos(&fixed, 0, 0, 100, 100);
    EXPECT_FALSE(fixed.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(Forms, ChildFormsMoveThroughTheirFrame) {
    MainWindow window;
    auto* form = new QWidget;
    form->setObjectName("KonsFrm");
    // Inside the work area the frame has the position on screen, so loading the form's position
    // must move the frame. At 96 dpi, 150 and 300 twips put it at 10, 20.
    QMdiSubWindow* frame = window.work_area()->addSubWindow(form);
    save_form_position("KonsFrm", {0, 150, 300, 4500, 3000});
    load_frmpos(form, 0, 0, 100, 100);
    EXPECT_EQ(frame->pos(), QPoint(qRound(150 * frame->logicalDpiX() / 1440.0),
                                   qRound(300 * frame->logicalDpiY() / 1440.0)));
}

TEST_F(Forms, TileCascadesTheChildWindows) {
    MainWindow window;
    window.resize(800, 600);
    window.show();
    QList<QMdiSubWindow*> frames;
    for (int i = 0; i < 2; ++i) {
        frames << window.work_area()->addSubWindow(new QWidget);
        frames.last()->show();
        // Both frames start at the same place, so any difference in position afterwards comes from
        // the menu action.
        frames.last()->setGeometry(0, 0, 200, 100);
    }
    action(&window, "wtile")->trigger();
    EXPECT_NE(frames[0]->pos(), frames[1]->pos());
    EXPECT_LT(frames[0]->x(), frames[1]->x());
    EXPECT_LT(frames[0]->y(), frames[1]->y());

    // This action puts the windows side by side, with equal y and growing x; "whor" below stacks
    // them, with equal x and growing y.
    action(&window, "wvert")->trigger();
    EXPECT_EQ(frames[0]->y(), frames[1]->y());
    EXPECT_LT(frames[0]->x(), frames[1]->x());
    action(&window, "whor")->trigger();
    EXPECT_EQ(frames[0]->x(), frames[1]->x());
    EXPECT_LT(frames[0]->y(), frames[1]->y());
}

// Inside the work area the top-level window stays active; an editor learns from its subwindow
// that the user came to it.
TEST_F(Forms, AnEditorTakesItsActivationFromItsSubwindow) {
    MainWindow window;
    window.resize(900, 700);
    window.show();
    action(&window, "file5")->trigger();
    action(&window, "file5")->trigger();
    const QList<QMdiSubWindow*> frames = window.work_area()->subWindowList();
    ASSERT_EQ(frames.size(), 2);
    auto* first = qobject_cast<SetEditor*>(frames[0]->widget());
    ASSERT_NE(first, nullptr);
    // Removes the context set when the editor was opened. The 100 read at the end can then only
    // come from the activation.
    first->setProperty("helpContext", QVariant());
    // The second editor was opened last, so this call really changes the active subwindow.
    window.work_area()->setActiveSubWindow(frames[0]);
    EXPECT_EQ(first->property("helpContext").toInt(), 100);
}

// A closed progress window takes its frame in the work area with it, and brings it back.
TEST_F(Forms, AClosedProgressWindowLeavesNoEmptyFrame) {
    MainWindow window;
    window.show();
    // The real front end is used here, because the scripted one opens no windows.
    WidgetsFrontEnd front_end;
    front_end.show_progress({QString("Lese BAB"), QString("Zeile"), 0, 10, 1});
    const QList<QMdiSubWindow*> frames = window.work_area()->subWindowList();
    ASSERT_FALSE(frames.isEmpty());
    front_end.close_progress();
    for (QMdiSubWindow* frame : window.work_area()->subWindowList()) {
        EXPECT_FALSE(frame->isVisible()) << frame->widget()->objectName().toStdString();
    }
    front_end.show_progress({QString("Buche"), QString("Zeile"), 0, 10, 1});
    // Checks the frame pointer taken before closing: the frame was hidden, not deleted, and the
    // second progress display uses it again.
    EXPECT_TRUE(frames.first()->isVisible());
}

// Quitting with unsaved changes asks once per editor; Cancel leaves every window as it was.
TEST_F(Forms, ACancelledQuitLeavesEveryWindowOpen) {
    MainWindow window;
    window.show();
    action(&window, "file5")->trigger();
    auto* log = new QWidget;
    show_child_window(log);
    // Subwindows are listed in order of creation, so the editor opened first is at index 0.
    auto* editor = qobject_cast<SetEditor*>(window.work_area()->subWindowList()[0]->widget());
    ASSERT_NE(editor, nullptr);
    // Typing one letter makes the set count as changed, which brings up the question on closing.
    QTest::keyClicks(editor->findChild<QLineEdit*>("Bez1"), "K");
    front_end_->queue_answer(Answer::cancel);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(window.work_area()->subWindowList().size(), 2);
    EXPECT_TRUE(log->isVisible());
    // After No the window closes. The total of two messages shows that this second attempt asked
    // only once, although closing also closes the editor.
    front_end_->queue_answer(Answer::no);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(front_end_->messages.size(), 2u);
}

// A window that closes for good (About after OK) takes its frame along, and a hidden one is no
// entry in the Window menu.
TEST_F(Forms, AClosedChildWindowLeavesNoFrame) {
    MainWindow window;
    window.show();
    auto* about = new QDialog;
    // With this attribute close() only queues the deletion of the dialog, which the loop below
    // then delivers.
    about->setAttribute(Qt::WA_DeleteOnClose);
    show_child_window(about);
    ASSERT_EQ(window.work_area()->subWindowList().size(), 1);
    about->close();
    for (int round = 0; round < 2; ++round) { // the window, then its frame
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.work_area()->subWindowList().isEmpty());
}

TEST_F(Forms, HelpContextGoesToVisibleControlsThatTakeTheFocus) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* hidden = new QLineEdit(&form);
    // The form itself is never shown, so a control counts as visible as long as it was not hidden
    // explicitly. The label is left out because it does not take the focus.
    hidden->hide();
    auto* label = new QLabel(&form);
    set_help_context(&form, 300);
    EXPECT_EQ(form.property("helpContext").toInt(), 300);
    EXPECT_EQ(edit->property("helpContext").toInt(), 300);
    EXPECT_FALSE(hidden->property("helpContext").isValid());
    EXPECT_FALSE(label->property("helpContext").isValid());
}

TEST_F(Forms, TextBoxesSelectAllOnFocusAndNothingAfter) {
    QLineEdit edit("Konzern");
    select_all(&edit);
    EXPECT_EQ(edit.selectedText(), "Konzern");
    EXPECT_EQ(edit.selectionStart(), 0);
    // Besides clearing the selection, this moves the cursor back to the start.
    select_none(&edit);
    EXPECT_FALSE(edit.hasSelectedText());
    EXPECT_EQ(edit.cursorPosition(), 0);
}

} // namespace
} // namespace velukons

namespace velukons {
namespace {

TEST_F(Forms, TheAboutBoxAndTheLabelTestOpenFromTheHelpMenu) {
    program_info().version_text = "1.0.0";
    MainWindow window;
    window.findChild<QAction*>("hlp99")->trigger();
    // The box is found below the main window because it opens as a child in its work area.
    QWidget* about = window.findChild<QWidget*>("frmAbout");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "VELUDA Konzern-Info");
    EXPECT_EQ(about->findChild<QLabel*>("lblVersion")->text(), "Version 1.0.0");
    EXPECT_EQ(about->findChild<QLabel*>("lblTitle")->text(), "L22/1");
    window.findChild<QAction*>("tlbl1")->trigger();
    QWidget* test = window.findChild<QWidget*>("labtest");
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->findChild<QLabel*>("Label2")->text(), "L1/2");
}

TEST_F(Forms, AClickOnTheEmptyBackgroundClosesTheStartPicture) {
    MainWindow window;
    window.resize(800, 600);
    window.show();
    // Turns null by itself once the picture is deleted, so the check at the end touches no dead
    // object.
    QPointer<SplashScreen> splash = new SplashScreen;
    show_child_window(splash);
    QWidget* background = window.findChild<QMdiArea*>("workArea")->viewport();
    // Clicks three pixels inside the bottom right corner, where the picture does not cover the
    // background.
    QTest::mouseClick(background, Qt::LeftButton, {},
                      QPoint(background->width() - 3, background->height() - 3));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST_F(Forms, SavingWithNoSetOpenSaysSoInASentence) {
    MainWindow window;
    window.findChild<QAction*>("file20")->trigger();
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages.back().text, "L27/10");
}

// "Systeminfo…" starts the desktop's system information program and is not shown without one.
TEST_F(Forms, TheSystemInformationButtonShowsOnlyWithAProgramToStart) {
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir bin;
    // With an empty folder as the only search path, no program can be found, whatever is installed
    // on the machine.
    qputenv("PATH", bin.path().toLocal8Bit());
    // The order matters: the program file is created in the second round and would still be there
    // for a later one.
    for (const bool installed : {false, true}) {
        if (installed) {
            QFile program(bin.filePath("hardinfo"));
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            program.close();
            // The search for a program accepts only executable files, so the execute permission is
            // needed.
            program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        AboutBox about;
        // The box is not shown, so isVisible() would be false in both rounds; isHidden() tells
        // whether the button itself was hidden.
        EXPECT_EQ(about.findChild<QPushButton*>("cmdSysInfo")->isHidden(), !installed);
    }
    qputenv("PATH", path);
}

} // namespace
} // namespace velukons
