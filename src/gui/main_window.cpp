/*
 * Builds the main window with its menus, toolbar and area of child windows, and runs the commands
 * behind them. New, open and recent-file commands meet in request_set_editor, which keeps one
 * editor per file and puts new ones into the work area; save commands go to the active editor. The
 * recent list is held here, and its menu entries are made once and then updated. finish_startup
 * has to follow the constructor, since it fills those entries and places the window. Closing asks
 * the editors first, and saves list and position when nothing has refused.
 */
#include "gui/main_window.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "gui/about_box.h"
#include "gui/apply_labels.h"
#include "gui/child_windows.h"
#include "gui/form_position_widgets.h"
#include "gui/help_window.h"
#include "gui/language_dialog.h"
#include "gui/set_editor.h"
#include "platform/front_end.h"
#include "platform/stop_request.h"
#include "run/run_driver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace velukons {
namespace {

QAction* add_action(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// A menu command reports its own failure; nothing escapes into the event loop.
template <typename Command> auto guarded(const char* routine_name, Command command) {
    // The wrapper copies the command but keeps the bare name pointer, so the name has to be a
    // string literal or live as long as the action.
    return [routine_name, command] {
        try {
            command();
        } catch (...) {
            show_error(QLatin1String(routine_name), current_exception_as_run_time_error());
        }
    };
}

QMenu* add_menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

MainWindow::MainWindow() : work_area_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDI1"));
    setWindowTitle(QStringLiteral("VELUDA Konsolidierungsmodul"));
    work_area_->setObjectName(QStringLiteral("workArea"));
    set_child_area(work_area_);
    setCentralWidget(work_area_);
    // Clicks on the empty background arrive at the viewport, not at the area itself, so the filter
    // sits there.
    work_area_->viewport()->installEventFilter(this);
    // window_in_use is passed as a callback because the answer changes while the program runs;
    // with this as owner, the filter goes when the window it captures goes.
    install_help_key(this, [this] { return window_in_use(); });
    // An editor gets its activation from its subwindow: the top-level window stays active while
    // the user moves between sets.
    connect(work_area_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
        // The signal comes with null when no subwindow is active any more, and other child windows
        // are not editors; both are passed over.
        if (auto* editor = window ? qobject_cast<SetEditor*>(window->widget()) : nullptr) {
            editor->activated();
        }
    });
    build_menus();
    build_toolbar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    for (const char* panel : {"CAPS", "NUM", "INS"}) {
        statusBar()->addPermanentWidget(new QLabel(QLatin1String(panel)));
    }
}

void MainWindow::build_menus() {
    QMenu* file = add_menu(menuBar(), "file0", QStringLiteral("&Datei"));
    connect(add_action(file, "file5", QStringLiteral("Set &neu")), &QAction::triggered, this,
            guarded("file5_Click", [this] { request_set_editor(QStringLiteral("N")); }));
    connect(add_action(file, "file10", QStringLiteral("Set ö&ffnen")), &QAction::triggered, this,
            guarded("file10_Click", [this] { request_set_editor(QStringLiteral("O")); }));
    connect(add_action(file, "file20", QStringLiteral("Set Spei&chern")), &QAction::triggered, this,
            guarded("file20_Click", [this] { with_active_editor(&SetEditor::save); }));
    connect(add_action(file, "file15", QStringLiteral("Set &Speichern als")), &QAction::triggered,
            this, guarded("file15_Click", [this] { with_active_editor(&SetEditor::save_as); }));
    file->addSeparator();
    // The entries are made once and hidden; show_recent_files fills them in later. Each command
    // keeps its own zero-based i by value, while the object names count from one: item 0 is rc(1).
    for (int i = 0; i < recent_file_count; ++i) {
        QAction* item = file->addAction(recent_.items[i].caption);
        item->setObjectName(QStringLiteral("rc(%1)").arg(i + 1));
        item->setVisible(false);
        connect(item, &QAction::triggered, this,
                guarded("rc_Click", [this, i] { open_recent_file(i); }));
        recent_actions_[i] = item;
    }
    file->addSeparator();
    connect(add_action(file, "file99", QStringLiteral("&Beenden")), &QAction::triggered, this,
            &QWidget::close);

    QMenu* window = add_menu(menuBar(), "wndow0", QStringLiteral("&Fenster"));
    connect(add_action(window, "wvert", QStringLiteral("&Vertikal")), &QAction::triggered, this,
            [this] { tile(Qt::Vertical); });
    connect(add_action(window, "whor", QStringLiteral("&Horizontal")), &QAction::triggered, this,
            [this] { tile(Qt::Horizontal); });
    connect(add_action(window, "wtile", QStringLiteral("&Tile")), &QAction::triggered, work_area_,
            &QMdiArea::cascadeSubWindows);

    QMenu* help = add_menu(menuBar(), "hlp0", QStringLiteral("&Hilfe"));
    connect(add_action(help, "hlp01", QStringLiteral("Ueber VELUDA Konzern")), &QAction::triggered,
            this, guarded("hlp01_Click", [this] { open_help(); }));
    connect(add_action(help, "hlp99", QStringLiteral("&Info")), &QAction::triggered, this,
            guarded("hlp99_Click", [] {
                auto* about = new AboutBox;
                show_child_window(about);
            }));
    connect(add_action(help, "hlp_lang", QStringLiteral("Sprache / Langue")), &QAction::triggered,
            this, guarded("hlp_lang_Click", [] {
                LanguageDialog dialog;
                dialog.exec();
            }));
    QAction* label_test = add_action(help, "tlbl1", QStringLiteral("Test Labels Uebersetzung"));
    label_test->setVisible(false);
    connect(label_test, &QAction::triggered, this,
            guarded("tlbl1_Click", [] { show_child_window(new LabelTest); }));
    // The window list: one entry per open child window.
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        // actions() returns a copy, so entries can be removed while looping over it. The
        // childWindow property tells the entries added below from the fixed ones, and deleteLater
        // lets Qt finish with an action before it goes.
        for (QAction* action : window->actions()) {
            if (action->property("childWindow").isValid()) {
                window->removeAction(action);
                action->deleteLater();
            }
        }
        for (QMdiSubWindow* child : work_area_->subWindowList()) {
            if (child->isHidden() || child->windowTitle().isEmpty()) {
                continue; // a closed progress or protocol window waiting to be shown again, or
                          // the start picture
            }
            QAction* entry = window->addAction(child->windowTitle());
            entry->setProperty("childWindow", true);
            entry->setCheckable(true);
            entry->setChecked(child == work_area_->activeSubWindow());
            connect(entry, &QAction::triggered, work_area_,
                    [this, child] { work_area_->setActiveSubWindow(child); });
        }
    });
}

void MainWindow::build_toolbar() {
    QToolBar* toolbar = addToolBar(QStringLiteral("Toolbar1"));
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setMovable(false);
    const auto add_button = [toolbar](const char* key, const QString& text) {
        QAction* button = toolbar->addAction(text);
        button->setObjectName(QLatin1String(key));
        return button;
    };
    connect(add_button("btn2", QStringLiteral("Neu")), &QAction::triggered, this,
            guarded("Toolbar1_ButtonClick", [this] { request_set_editor(QStringLiteral("N")); }));
    connect(add_button("btn4", QStringLiteral("Öffnen")), &QAction::triggered, this,
            guarded("Toolbar1_ButtonClick", [this] { request_set_editor(QStringLiteral("O")); }));
    connect(add_button("btn90", QStringLiteral("Beenden")), &QAction::triggered, this,
            &QWidget::close);
    connect(add_button("btn99", QStringLiteral("Hilfe")), &QAction::triggered, this,
            guarded("Toolbar1_ButtonClick", [this] {
                front_end().run_pending_events();
                open_help();
            }));
}

void MainWindow::finish_startup() {
    recent_files(recent_, 0);
    show_recent_files();
    // Large enough for a set editor at its full size in either language.
    load_frmpos(this, 0, 0, 13500, 10200);
    set_help_context(this, 1);
}

void MainWindow::note_recent_file(const QString& path) {
    recent_files(recent_, 1, path);
    // Kept at once: a program that ends without its close (a kill, a crash) keeps the list.
    save_recent_files(recent_);
    show_recent_files();
}

void MainWindow::show_recent_files() {
    for (int i = 0; i < recent_file_count; ++i) {
        recent_actions_[i]->setText(recent_.items[i].caption);
        recent_actions_[i]->setVisible(recent_.items[i].visible);
    }
}

QMdiSubWindow* MainWindow::editor_of_file(const QString& path, const SetEditor* besides) const {
    // The canonical path resolves links, dots and relative parts, so two spellings of one file
    // match. It is empty for a file that does not exist, and then no editor can match.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty()) {
        return nullptr;
    }
    for (QMdiSubWindow* frame : work_area_->subWindowList()) {
        const auto* editor = qobject_cast<SetEditor*>(frame->widget());
        if (editor && editor != besides && !editor->file_path().isEmpty() &&
            QFileInfo(editor->file_path()).canonicalFilePath() == wanted) {
            return frame;
        }
    }
    return nullptr;
}

// The tag is either one letter, N for a new set or O for the open dialog, or the path of a set;
// the length tells them apart.
void MainWindow::request_set_editor(const QString& tag) {
    tag_ = tag;
    // A set is edited in one window only: two editors of one file would each save over the
    // other's changes.
    if (tag.size() > 1) {
        if (QMdiSubWindow* open = editor_of_file(tag)) {
            work_area_->setActiveSubWindow(open);
            return;
        }
    }
    auto* editor = new SetEditor(tag);
    if (editor->abandoned()) {
        delete editor;
        return;
    }
    // With O the path is known after the editor has been built, so the test for a second editor is
    // repeated; the new editor itself is left out.
    if (QMdiSubWindow* open = editor_of_file(editor->file_path(), editor)) {
        delete editor; // chosen in the open dialog while it was open already
        work_area_->setActiveSubWindow(open);
        return;
    }
    // The area wraps the editor in a subwindow and owns it from here on. Its place is set before
    // show, so it does not jump; 11355 by 7410 twips are 757 by 494 pixels at 96 dpi.
    work_area_->addSubWindow(editor);
    load_frmpos(editor, 0, 0, 11355, 7410);
    editor->show();
}

void MainWindow::open_recent_file(int index) {
    open_set_file(recent_.items[index].path());
}

void MainWindow::open_set_file(const QString& path) {
    if (!file_exists(path)) {
        show_message(get_label(label::file_gone));
        return;
    }
    request_set_editor(path);
}

QWidget* MainWindow::window_in_use() const {
    // A dialog or other window of its own is returned as it is. When the main window is active, or
    // none of the program's windows is, the active child counts instead, so that its help context
    // applies; without a child it is the main window.
    QWidget* window = QApplication::activeWindow();
    if (!window || window == this) {
        QMdiSubWindow* child = work_area_->activeSubWindow();
        window = child ? child->widget() : const_cast<MainWindow*>(this);
    }
    return window;
}

void MainWindow::open_help() {
    show_help(active_help_context(window_in_use()));
}

void MainWindow::tile(Qt::Orientation orientation) {
    // Without an argument the list comes in order of creation, so the oldest window lands leftmost
    // or topmost. Minimised and hidden ones are left out and take no share.
    const QList<QMdiSubWindow*> windows = work_area_->subWindowList();
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* window : windows) {
        if (!window->isMinimized() && !window->isHidden()) {
            shown.append(window);
        }
    }
    if (shown.isEmpty()) {
        return;
    }
    const QRect area = work_area_->viewport()->rect();
    const int count = static_cast<int>(shown.size());
    for (int i = 0; i < count; ++i) {
        // Maximised windows are restored first, as the geometry is meant for the normal state.
        // Vertical puts windows side by side: three in an area 1000 wide get 333 each, at 0, 333
        // and 666, and the last pixel column stays free.
        shown[i]->showNormal();
        if (orientation == Qt::Vertical) {
            const int width = area.width() / count;
            shown[i]->setGeometry(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / count;
            shown[i]->setGeometry(0, i * height, area.width(), height);
        }
    }
}

// Result lets commands of different return types share this path; what they return is dropped. An
// active child that is not an editor counts as no set open.
template <typename Result> void MainWindow::with_active_editor(Result (SetEditor::*command)()) {
    QMdiSubWindow* active = work_area_->activeSubWindow();
    auto* editor = active ? qobject_cast<SetEditor*>(active->widget()) : nullptr;
    if (!editor) {
        // Saving with no set open is a slip, not a program fault: say so in a sentence.
        show_message(get_label(label::no_set_open), Buttons::ok_only, Icon::information);
        return;
    }
    (editor->*command)();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Every set editor asks about its own unsaved changes; one that stays open keeps the program
    // and every other window as it is.
    for (QMdiSubWindow* frame : work_area_->subWindowList()) {
        // close() lets the editor ask and returns false when it stays. Windows that are not
        // editors are skipped here, so they are still open if the close is called off.
        if (qobject_cast<SetEditor*>(frame->widget()) && !frame->close()) {
            // An editor whose run was asked to stop closes when the run has stopped; then the
            // program closes as asked.
            quit_after_run_ = run_is_under_way() && stop_requested();
            event->ignore();
            return;
        }
    }
    work_area_->closeAllSubWindows();
    if (!work_area_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Reached when nothing has refused, so list and position are stored for a close that really
    // happens.
    save_recent_files(recent_);
    save_frmpos(this);
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A click on the empty background ends the start picture.
    if (watched == work_area_->viewport() && event->type() == QEvent::MouseButtonPress) {
        // The picture is found by its object name; once it is gone the search gives null and a
        // click does nothing here. The event goes on to the base class in either case.
        if (QWidget* splash = findChild<QWidget*>(QStringLiteral("frmSplashvelu"))) {
            splash->close();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velukons
