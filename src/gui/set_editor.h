#pragma once

#include "run/run_view.h"
#include "set/consolidation_set.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace velukons {

class MultiColumnCombo;

// KonsFrm: the window in which the user edits a consolidation set and starts its run. It holds
// one set, the path of its file and whether it has unsaved changes.
class SetEditor : public QWidget, public RunView {
    Q_OBJECT
public:
    // tag: "N" a new set, "O" a set chosen in the open dialog, "E" nothing (closes at once), or
    // the path of a set file.
    explicit SetEditor(const QString& tag);

    ConsolidationSet& set() { return set_; }
    const QString& file_path() const { return file_path_; }
    bool modified() const { return modified_; }
    bool run_active() const { return run_active_; }
    bool marked_to_close() const { return close_at_activation_; }

    // The commands of the right-hand column.
    void new_set();
    bool save();
    void save_as();
    void open_help();
    void run();
    void show_log();
    // Choosing the consolidation Mandant (cmd1), inserting a source Mandant (cmd2) and opening a
    // row in the details dialog.
    void choose_target();
    void insert_source();
    void open_row(int row);
    // The grid's delete request for the selected rows; true when they were deleted.
    bool delete_selected_rows();

    // RunView
    void focus_field(const QString& control) override;
    int current_row() const override;
    void set_current_row(int row) override;
    void set_row_style(int row, int first_column, int last_column, const QString& style) override;
    void show_set(const ConsolidationSet& set) override;
    bool choose_set_file(QString& path) override;

    // The set-file dialog: mode 1 save, 2 open; path is the folder on entry and the file on
    // return; false when cancelled.
    bool fopen_proc(int mode, QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void connect_fields();
    void open_by_tag(const QString& tag);
    void show_values();
    void show_rows();
    void show_option_rules();
    void mark_modified();
    void leave_date_field(QLineEdit* field, bool empties_cutoff);
    void fill_cutoff_list();
    void cutoff_chosen(int index);
    void choose_log_file();
    bool login_preamble();
    bool ask_close();
    bool write_to(const QString& path, bool replace_whole);
    QString sets_folder(bool with_default) const;
    void source_fields_to_row(int row, const QStringList& fields);
    void debug_trace(const char* text) const;
    void enable_during_run(bool enabled);
    void close_host_window();

    ConsolidationSet set_;
    QString file_path_;
    bool modified_ = false;
    bool loading_ = false;
    bool close_at_activation_ = false;
    bool closing_confirmed_ = false;
    bool run_active_ = false;
    bool close_after_run_ = false;

    QTabWidget* tabs_ = nullptr;
    QTableWidget* grid_ = nullptr;
    MultiColumnCombo* periodicity_ = nullptr;
    QComboBox* cutoff_ = nullptr;
    QString base_caption_;
};

} // namespace velukons
