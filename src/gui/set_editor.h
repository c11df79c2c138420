#pragma once

#include "run/run_driver.h"
#include "run/run_view.h"
#include "set/consolidation_set.h"
#include "set/run_fields.h"

#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace velukons {

class CurrencyTab;
class EliminationTab;
class MappingTab;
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
    // True when the tag asked for no set ("E") or the open dialog was cancelled: the caller
    // discards the editor without showing it.
    bool abandoned() const { return abandoned_; }
    // The user came to this editor: its help topic, its first field and the option rules.
    void activated();

    // The commands of the right-hand column.
    void new_set();
    bool save();
    void save_as();
    void open_help();
    void run(RunMode mode = RunMode::real);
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
    QString command_name() const override { return QStringLiteral("cmd5_Click"); }

    // The set-file dialog: mode 1 save, 2 open; path is the folder on entry and the file on
    // return; false when cancelled.
    bool fopen_proc(int mode, QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connect_fields();
    void open_by_tag(const QString& tag);
    void show_values();
    // The window's title names the set's file.
    void show_caption();
    void show_rows();
    void show_option_rules();
    void mark_modified();
    void leave_date_field(QLineEdit* field);
    void fill_cutoff_list();
    void cutoff_chosen(int index);
    void choose_log_file();
    bool login_preamble();
    bool ask_close();
    bool write_to(const QString& path, bool replace_whole);
    QString sets_folder(bool with_default) const;
    void source_fields_to_row(int row, const QStringList& fields);
    void debug_trace(const char* text) const;
    static void note_recent_file(const QString& path);
    bool open_file(const QString& path);
    QCheckBox* box_of(int ConsolidationSet::*member) const;
    QLineEdit* field_of(QString ConsolidationSet::*member) const;
    QCheckBox* flag_box(QWidget* parent, const char* name, const QString& text,
                        int ConsolidationSet::*member, bool marks_modified = true);
    QLineEdit* text_field(QWidget* parent, const char* name, QString ConsolidationSet::*member,
                          int max_length = 0);
    // A field whose typing goes into the set and marks it changed; the others only show it.
    QLineEdit* typed_field(QWidget* parent, const char* name, QString ConsolidationSet::*member,
                           int max_length = 0);
    QPushButton* command(QWidget* parent, const char* name, const QString& text,
                         std::function<void()> action);
    void enable_during_run(bool enabled);
    void close_host_window();
    // Writes the set as the editor's save does, with what runs of other processes wrote into the
    // file since the editor read it, and never while such a run holds the set; false (and said)
    // where it was not written.
    bool write_set(const QString& path, bool replace_whole);
    // What runs of other processes wrote into the set's file since the editor read or wrote it,
    // where the editor did not change it.
    void take_what_runs_wrote(const QString& path);
    void remember_run_fields(const QString& path);

    ConsolidationSet set_;
    QString file_path_;
    // The file the editor last read or wrote, and the run fields it held then.
    QString run_fields_path_;
    RunFields run_fields_seen_;
    bool modified_ = false;
    bool loading_ = false;
    bool abandoned_ = false;
    bool closing_confirmed_ = false;
    bool run_active_ = false;
    bool close_after_run_ = false;

    // The controls, made once by build(); their object names are the designer names the label
    // file and the tests use.
    struct TextField {
        QLineEdit* edit;
        QString ConsolidationSet::*member;
    };
    struct FlagBox {
        QCheckBox* box;
        int ConsolidationSet::*member;
        bool marks_modified;
    };
    std::vector<TextField> text_fields_;
    std::vector<FlagBox> flag_boxes_;
    QLineEdit* first_field_ = nullptr;
    QLineEdit* begin_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLineEdit* file_name_ = nullptr;
    QCheckBox* saving_ = nullptr;
    QLabel* last_date_ = nullptr;
    QLabel* last_time_ = nullptr;
    QLabel* last_duration_ = nullptr;
    QLabel* last_status_ = nullptr;
    std::vector<QWidget*> log_path_controls_;
    std::vector<QWidget*> login_controls_;
    std::vector<QWidget*> password_controls_;
    std::vector<QWidget*> profile_controls_;
    std::vector<QWidget*> diagnostic_controls_;
    std::vector<QPushButton*> commands_blocked_during_run_;
    QTabWidget* tabs_ = nullptr;
    MappingTab* mapping_ = nullptr;
    CurrencyTab* currencies_ = nullptr;
    EliminationTab* eliminations_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* grid_caption_ = nullptr;
    MultiColumnCombo* periodicity_ = nullptr;
    QComboBox* cutoff_ = nullptr;
    QString base_caption_;
};

} // namespace velukons
