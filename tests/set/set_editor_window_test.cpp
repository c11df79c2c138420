// The set editor as the user meets it: in the main window's work area, opened, saved and closed
// through the menus and its own buttons, and worked by keyboard.
#include "common/form_position.h"
#include "common/labels.h"
#include "gui/form_position_widgets.h"
#include "gui/main_window.h"
#include "gui/multi_column_combo.h"
#include "gui/protocol_window.h"
#include "gui/set_editor.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace velukons {
namespace {

class EditorWindows : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        window_.resize(1000, 760);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QString saved_set(const char* name) {
        const QString path = folder_.filePath(QLatin1String(name));
        EXPECT_TRUE(testing::write_quarterly_set(path, {"1 / Nordwerk GmbH", "2 / Südhaus AG"}));
        return path;
    }

    QList<QMdiSubWindow*> frames() const { return window_.work_area()->subWindowList(); }

    SetEditor* active_editor() const {
        QMdiSubWindow* active = window_.work_area()->activeSubWindow();
        return active ? qobject_cast<SetEditor*>(active->widget()) : nullptr;
    }

    void trigger(const char* action) {
        QAction* found = window_.findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    // Deletions on close happen when the event loop comes round: the editor, then its frame.
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
    MainWindow window_;
};

// "Set schliessen" closes the editor's window, whatever the editor held: an opened set, a new
// one, one renewed by "Set neu".
TEST_F(EditorWindows, ClosingTheSetClosesItsWindow) {
    window_.open_set_file(saved_set("close.kno"));
    trigger("file5");
    window_.open_set_file(saved_set("renewed.kno"));
    active_editor()->new_set();
    EXPECT_EQ(active_editor()->windowTitle(), "VELUDA L3/1"); // a new set names no file
    ASSERT_EQ(frames().size(), 3);
    while (!frames().isEmpty()) {
        SetEditor* editor = active_editor();
        ASSERT_NE(editor, nullptr);
        editor->findChild<QPushButton*>("cmd8")->click();
        settle();
        for (QMdiSubWindow* frame : frames()) {
            EXPECT_NE(frame->widget(), nullptr) << "an empty frame stays behind";
        }
    }
}

// A set opens in one editor: asking for it again, by the recent list, the open dialog or another
// spelling of its path, brings its editor to the front.
TEST_F(EditorWindows, ASetOpensInOneEditorOnly) {
    const QString path = saved_set("once.kno");
    const QString other = saved_set("other.kno");
    window_.open_set_file(path);
    window_.open_set_file(other);
    ASSERT_EQ(frames().size(), 2);
    EXPECT_EQ(active_editor()->file_path(), other);

    ASSERT_TRUE(QFile::link(folder_.path(), folder_.filePath("link")));
    window_.open_set_file(folder_.filePath("link/./once.kno"));
    EXPECT_EQ(frames().size(), 2);
    EXPECT_EQ(active_editor()->file_path(), path);

    window_.open_set_file(other);
    front_end_->queue_file(path); // the open dialog
    trigger("file10");
    EXPECT_EQ(frames().size(), 2);
    EXPECT_EQ(active_editor()->file_path(), path);
}

// The menu's "Set speichern als" saves the active editor's set under the name the user gives.
TEST_F(EditorWindows, SaveAsOfTheMenuSavesTheActiveSet) {
    window_.open_set_file(saved_set("first.kno"));
    const QString copy = folder_.filePath("copy.kno");
    front_end_->queue_file(copy);
    trigger("file15");
    EXPECT_TRUE(is_set_file(copy));
    EXPECT_EQ(active_editor()->file_path(), copy);
    EXPECT_TRUE(active_editor()->windowTitle().endsWith(copy));

    window_.work_area()->closeAllSubWindows();
    settle();
    ASSERT_TRUE(frames().isEmpty());
    trigger("file15");
    ASSERT_FALSE(front_end_->messages.empty());
    EXPECT_EQ(front_end_->messages.back().text, "L27/10");
}

// The source grid lets Tab go on to the buttons, so that every command of the editor is reached
// by keyboard; the arrow keys move inside the grid.
TEST_F(EditorWindows, TabReachesEveryCommandOfTheEditor) {
    window_.open_set_file(saved_set("keys.kno"));
    SetEditor* editor = active_editor();
    ASSERT_NE(editor, nullptr);
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* grid = editor->findChild<QTableWidget*>("ssdbg1");
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);

    std::set<QString> reached;
    for (int press = 0; press < 60; ++press) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        reached.insert(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (QAbstractButton* button : editor->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(editor) && button->isEnabled()) {
            EXPECT_TRUE(reached.count(button->objectName()))
                << button->objectName().toStdString() << " is never reached by Tab";
        }
    }
}

// The periodicity list shows its texts alone: no header of column numbers, no empty column.
TEST_F(EditorWindows, ThePeriodicityListShowsItsTextsAlone) {
    window_.open_set_file(saved_set("periods.kno"));
    auto* periodicity = active_editor()->findChild<MultiColumnCombo*>("SSDBC2");
    ASSERT_NE(periodicity, nullptr);
    auto* list = qobject_cast<QTableView*>(periodicity->view());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->horizontalHeader()->isHidden());
    EXPECT_EQ(list->model()->columnCount(), 1);
    EXPECT_EQ(periodicity->count(), 4);
}

// The Window menu names every window the user can go to, and nothing else.
TEST_F(EditorWindows, TheWindowMenuHasNoEmptyEntry) {
    window_.open_set_file(saved_set("menu.kno"));
    auto* untitled = new QWidget;
    window_.work_area()->addSubWindow(untitled)->show();
    QMenu* menu = window_.findChild<QMenu*>("wndow0");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    int entries = 0;
    for (QAction* action : menu->actions()) {
        if (action->property("childWindow").isValid()) {
            EXPECT_FALSE(action->text().isEmpty());
            ++entries;
        }
    }
    EXPECT_EQ(entries, 1);
}

// The source list gives the spare width to the Mandant's name, which shows whole.
TEST_F(EditorWindows, MandantNamesShowWhole) {
    window_.open_set_file(saved_set("names.kno"));
    auto* grid = active_editor()->findChild<QTableWidget*>("ssdbg1");
    ASSERT_NE(grid, nullptr);
    QApplication::processEvents();
    const int needed = grid->fontMetrics().horizontalAdvance(grid->item(1, 0)->text());
    EXPECT_GT(grid->columnWidth(0), needed);
    EXPECT_GE(grid->columnWidth(0), grid->columnWidth(13));
}

// A long status of the last run wraps in its column: the options beside it keep their width.
TEST_F(EditorWindows, ALongRunStatusLeavesTheOptionsWhole) {
    set_label_file(QApplication::applicationDirPath() + "/lbl_d.txt"); // the option's real text
    window_.open_set_file(saved_set("status.kno"));
    SetEditor* editor = active_editor();
    auto* overwrite = editor->findChild<QWidget*>("ck1");
    ASSERT_NE(overwrite, nullptr);
    // The editor as small as it may be: a status that widens its column must take the width
    // from the options.
    QMdiSubWindow* frame = window_.work_area()->activeSubWindow();
    frame->resize(editor->minimumSizeHint() + (frame->size() - editor->size()));
    QApplication::processEvents();
    ASSERT_GE(overwrite->width(), overwrite->minimumSizeHint().width());
    auto* status = editor->findChild<QLabel*>("lkstat");
    ASSERT_NE(status, nullptr);
    status->setText(QString("Abbruch durch den Benutzer nach dem Buchen der Quelle 120 von 120, "
                            "die Abstimmung blieb unvollständig"));
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
    }
    EXPECT_GE(overwrite->width(), overwrite->minimumSizeHint().width());
}

// The protocol window opens wide enough for a log line, whole inside the work area, in its
// lower right corner where the editor's fields stay in view.
TEST_F(EditorWindows, TheProtocolWindowOpensWideInsideTheWorkArea) {
    ProtocolWindow& protocol = run_protocol_window();
    auto* frame = qobject_cast<QMdiSubWindow*>(protocol.parentWidget());
    ASSERT_NE(frame, nullptr);
    const QRect area = window_.work_area()->viewport()->rect();
    EXPECT_GE(frame->width(), 9000 * protocol.logicalDpiX() / 1440 - 1);
    EXPECT_TRUE(area.contains(frame->geometry())) << frame->x() << "," << frame->y();
    EXPECT_EQ(frame->geometry().right(), area.right());
    frame->close();
    settle();
}

class MainWindowPlacement : public testing::SessionFixture {
protected:
    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

// The main window's title bar stands on a screen: at the first start (the inner area asked for
// at 0,0) and with a position kept from a screen that is gone.
TEST_F(MainWindowPlacement, TheTitleBarStandsOnAScreen) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    for (const FormPosition& stored :
         {FormPosition{0, 0, 0, 13500, 10200}, FormPosition{0, -90000, -90000, 9000, 6000},
          FormPosition{0, 900000, 5000, 9000, 6000}}) {
        save_form_position("MDI1", stored);
        MainWindow window;
        window.finish_startup();
        const QRect inner = window.geometry();
        EXPECT_GE(inner.top(), screen.top() + window.fontMetrics().height())
            << "stored at " << stored.left << "," << stored.top;
        EXPECT_GE(inner.left(), screen.left());
        EXPECT_LT(inner.left(), screen.right());
    }
}

} // namespace
} // namespace velukons
