#pragma once

#include "common/recent_files.h"

#include <QMainWindow>
#include <array>

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace velukons {

class SetEditor;

// MDI1: holds the set editors and the other child windows; owns no data of its own. A request
// to open a set editor travels in the window's Tag: "N" (new set), "O" (choose a set file) or the
// full path of a set file.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    QString tag() const { return tag_; }
    QMdiArea* work_area() const { return work_area_; }

    // Startup's last steps: recent files, position, help context.
    void finish_startup();
    // A set editor opened or saved path.
    void note_recent_file(const QString& path);
    // Opens the set at path in an editor, as the recent-file list does (a set named on the
    // command line, as a file manager passes it).
    void open_set_file(const QString& path);
    // The user closed the program while a run was under way and asked it to stop.
    bool quit_after_run() const { return quit_after_run_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool quit_after_run_ = false;
    void build_menus();
    void build_toolbar();
    void request_set_editor(const QString& tag);
    void open_recent_file(int index);
    void show_recent_files();
    void open_help();
    // The window whose help page F1 and the Help menu open: the active child of the work area
    // when the main window itself is active.
    QWidget* window_in_use() const;
    // Save and Save as of the menu act on the active set editor.
    template <typename Result> void with_active_editor(Result (SetEditor::*command)());
    // The frame of the editor that holds the set file at path, other than besides.
    QMdiSubWindow* editor_of_file(const QString& path, const SetEditor* besides = nullptr) const;
    void tile(Qt::Orientation orientation);

    QMdiArea* work_area_;
    QString tag_;
    RecentFiles recent_;
    std::array<QAction*, recent_file_count> recent_actions_{};
};

} // namespace velukons
