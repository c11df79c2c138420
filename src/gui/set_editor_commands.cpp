// The set editor's commands: New, Save, Save as, Close, Help, the run and its log, and the
// choice of the consolidation Mandant and the deletion of source rows.
#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_file_lock.h"
#include "common/settings_store.h"
#include "contract/mandant_operations.h"
#include "gui/form_position_widgets.h"
#include "gui/help_window.h"
#include "gui/main_window.h"
#include "gui/mandant_chooser.h"
#include "gui/protocol_file.h"
#include "gui/set_editor.h"
#include "gui/source_details.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "platform/stop_request.h"
#include "run/run_driver.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"
#include "set/set_file.h"
#include "set/source_row.h"
#include "set/stored_login.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

namespace velukons {
namespace {

// The desktop program ends with this code after a signal stopped its run, as the command line.
constexpr int exit_code_after_stop_signal = 6;

// Callers hand in the path the set-file dialog returned; sets_folder reads the same setting back
// as the starting point for the next dialog.
void remember_folder(const QString& path) {
    remember_setting(RegistryRoot::current_user, basedata_key, QStringLiteral("KnoPath"), path);
}

// The second button is the default, so Enter answers No. Closing asks its own question, which can
// also be cancelled.
Answer ask_save() {
    return show_message(u'\n' + get_label(label::consolidation_set_changed) + u' ' +
                            get_label(label::save_changes) + QStringLiteral("\n\n") +
                            get_label(label::no_loses_changes) + u'\n',
                        Buttons::yes_no, Icon::exclamation, DefaultButton::second);
}

} // namespace

// Every set opened or saved goes to the recent-file list and its menu.
void SetEditor::note_recent_file(const QString& path) {
    // The method is static and has no window to start from, so it looks for the main window among
    // the application's top-level widgets. Without one, nothing is recorded.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(window)) {
            main->note_recent_file(path);
        }
    }
}

// Without the default, an empty text goes along as the fallback for a folder that was not stored
// yet; with it, the "Sets" folder below the work folder does.
QString SetEditor::sets_folder(bool with_default) const {
    QString value;
    return reg_get_value(RegistryRoot::current_user, basedata_key, QStringLiteral("KnoPath"), value,
                         with_default
                             ? QDir(program_info().work_folder).filePath(QStringLiteral("Sets"))
                             : QString());
}

// The text appears as a message box, and only at debug level 99; at other levels the call shows
// nothing.
void SetEditor::debug_trace(const char* text) const {
    if (debug_setting() == u"99") {
        show_message(QString::fromUtf8(text));
    }
}

bool SetEditor::write_set(const QString& path, bool replace_whole) {
    // The lock goes by the resolved path, so that two spellings of one file, or a link to it, meet
    // in the same lock. canonicalFilePath() is empty for a file that does not exist yet, and then
    // the path is taken as given.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The lock object lives until the function returns, so merging, writing and remembering all
    // happen within its scope.
    RunFileLock lock(canonical.isEmpty() ? path : canonical);
    if (lock.acquire() == RunFileLock::Result::held_by_other) {
        show_message(get_label(label::set_being_run) + u'\n' + path + u'\n' +
                         get_label(label::started_by) + u' ' + lock.holder(),
                     Buttons::ok_only, Icon::exclamation);
        return false;
    }
    // This has to come after the lock and before the write. Without it, the older run fields in
    // the editor would overwrite what another process stored in the file.
    take_what_runs_wrote(path);
    // Replacing instead of deleting first: a write that fails keeps the old file.
    if (!write_saveset(set_, path, replace_whole)) {
        // A set that could not be written is not reported as saved.
        show_message(get_label(label::set_not_saved) + u'\n' + path, Buttons::ok_only,
                     Icon::critical);
        return false;
    }
    // Reached only after a successful write, when file and set agree. After a failed write the
    // earlier comparison values stay, so the next attempt still recognises what runs changed.
    remember_run_fields(path);
    return true;
}

void SetEditor::take_what_runs_wrote(const QString& path) {
    // The remembered fields belong to one file. For another path, such as the target of a save
    // under a new name, there is nothing to compare with and the set stays as it is.
    if (path.isEmpty() || path != run_fields_path_) {
        return;
    }
    if (const std::optional<RunFields> in_file = read_run_fields(path)) {
        // The merge needs three states: the set as edited, the fields as last seen in the file,
        // and the fields in the file now. The second tells a change by the user from a change by a
        // run.
        take_run_fields(set_, run_fields_seen_, *in_file);
        // The file's present state becomes the new basis, so that the next merge does not take the
        // same change for a new one.
        run_fields_seen_ = *in_file;
        show_values();
    }
}

// The values are taken from the set and not from the file, so call this only when both hold the
// same: after a successful write, or after a run that left nothing unsaved.
void SetEditor::remember_run_fields(const QString& path) {
    run_fields_path_ = path;
    run_fields_seen_ = run_fields_of(set_);
}

// The common last step of save, save_as and the save on closing. Path, title, recent-file list and
// the changed mark are updated only once the file is written; a failure leaves modified_ set, so
// the user is still asked on closing.
bool SetEditor::write_to(const QString& path, bool replace_whole) {
    if (!write_set(path, replace_whole)) {
        return false;
    }
    note_recent_file(path);
    file_path_ = path;
    show_caption();
    modified_ = false;
    saving_->setChecked(false);
    return true;
}

void SetEditor::new_set() {
    // An unmodified set is reset without a question. No goes on to the reset and drops the
    // changes; Yes has to get through the save first.
    if (modified_ && ask_save() == Answer::yes) {
        if (file_path_.isEmpty()) {
            QString path = sets_folder(false);
            // Cancelling the dialog abandons the whole command, with the set and its path
            // untouched.
            if (!fopen_proc(1, path)) {
                return;
            }
            file_path_ = path;
            remember_folder(path);
        }
        if (!write_set(file_path_, false)) {
            return; // the user's changes stay in the editor rather than being reset unsaved
        }
    }
    set_.target_name1.clear();
    set_.target_name2.clear();
    file_path_.clear();
    set_.overwrite_target = 0;
    set_.log_booking_detail = 1;
    set_.log_account_creation = 0;
    set_.per_period = 0;
    set_.take_budget = 0;
    set_.store_login = 1;
    set_.store_password = 0;
    set_.log_path.clear();
    set_.stored_user.clear();
    set_.stored_password.clear();
    show_values();
    show_caption();
    modified_ = false;
    saving_->setChecked(false);
}

// Returns false when the dialog was cancelled, the check refused the set or the file could not be
// written.
bool SetEditor::save() {
    debug_trace("Speichern: vor regread");
    if (file_path_.isEmpty()) {
        QString path = sets_folder(true);
        if (!fopen_proc(1, path)) {
            return false;
        }
        // The path is kept before the check, so a set refused below does not bring up the file
        // dialog again at the next save.
        file_path_ = path;
        debug_trace("Speichern: vor regwrite");
        remember_folder(path);
    }
    debug_trace("Speichern: vor check_saveset");
    // Checked before anything is written, so a refused set leaves the file on disk as it was.
    if (!check_saveset(set_)) {
        return false;
    }
    debug_trace("Speichern: vor write_saveset");
    debug_trace("Speichern: vor load_rcnt_fl");
    return write_to(file_path_, false);
}

void SetEditor::save_as() {
    QString path = sets_folder(true);
    if (!fopen_proc(1, path) || path.isEmpty()) {
        return;
    }
    // Looked up once, before the write creates the file. The result decides both whether the user
    // is asked and whether write_to is told to replace a file.
    const bool exists = QFileInfo::exists(path);
    if (exists && show_message(get_label(label::file_exists_replace), Buttons::yes_no,
                               Icon::question, DefaultButton::second) != Answer::yes) {
        return;
    }
    file_path_ = path;
    remember_folder(path);
    if (!check_saveset(set_)) {
        return;
    }
    write_to(path, exists);
}

// True means the window may close: nothing was changed, the user gave up the changes, or they were
// saved. A cancelled dialog, a refused check or a failed write keeps the editor open.
bool SetEditor::ask_close() {
    if (!modified_) {
        return true;
    }
    const Answer answer = show_message(get_label(label::set_changed_save), Buttons::yes_no_cancel,
                                       Icon::exclamation, DefaultButton::second);
    if (answer == Answer::cancel) {
        return false;
    }
    if (answer == Answer::no) {
        return true;
    }
    // Works on a copy, so a cancelled dialog or a refused check leaves a new set without a path.
    // write_to takes the path over once the file exists.
    QString path = file_path_;
    if (path.isEmpty()) {
        path = sets_folder(true);
        if (!fopen_proc(1, path)) {
            return false;
        }
        // Asked only for a path just chosen in the dialog; the set's own file is replaced without
        // this question.
        if (QFileInfo::exists(path) &&
            show_message(get_label(label::file_exists_replace_again), Buttons::yes_no,
                         Icon::question, DefaultButton::second) != Answer::yes) {
            return false;
        }
        remember_folder(path);
    }
    if (!check_saveset(set_)) {
        return false;
    }
    return write_to(path, true);
}

void SetEditor::closeEvent(QCloseEvent* event) {
    if (run_active_) {
        // The run works on this editor's set: it is asked to stop, and the editor closes once
        // the run has ended cleanly.
        event->ignore();
        // Once the user has agreed to stop, further attempts to close while the run winds down are
        // ignored without another question.
        if (!close_after_run_ &&
            show_message(get_label(label::run_active_stop_it), Buttons::yes_no, Icon::question,
                         DefaultButton::second) == Answer::yes) {
            // run() reads this flag after the driver has returned and then closes the window
            // itself.
            close_after_run_ = true;
            request_stop();
        }
        return;
    }
    // One question per close, however the close was asked for.
    if (!closing_confirmed_ && !ask_close()) {
        event->ignore();
        return;
    }
    // Stays set, so a second close event for the same window, for instance one passed on by its
    // frame, goes through without asking again.
    closing_confirmed_ = true;
    save_frmpos(this);
    event->accept();
}

void SetEditor::open_help() {
    show_help(100);
}

// Blocks the tabs and the registered commands but not the window itself, which can still receive a
// close request during a run; closeEvent turns that into a request to stop.
void SetEditor::enable_during_run(bool enabled) {
    tabs_->setEnabled(enabled);
    for (QPushButton* command : commands_blocked_during_run_) {
        command->setEnabled(enabled);
    }
}

// Inside the main window the editor sits in a subwindow frame. Closing the frame takes both away
// and still passes through this editor's closeEvent, whereas closing the inner widget alone would
// not address the frame.
void SetEditor::close_host_window() {
    if (auto* host = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        host->close();
    } else {
        close();
    }
}

void SetEditor::run(RunMode mode) {
    // Guards against a second start while the first call is still on the stack.
    if (run_active_) {
        return;
    }
    // Set before the driver starts, because open_row, delete_selected_rows and closeEvent rely on
    // it to leave the set alone while the run works on it.
    run_active_ = true;
    enable_during_run(false);
    // A run saves the editor's changes first: never over what a run of another process wrote.
    take_what_runs_wrote(file_path_);
    RunSummary summary;
    run_consolidation(set_, file_path_, modified_, *this, mode, {}, &summary);
    // The protocol window ends with what the run did, as the message at its end said it.
    if (summary.started && set_.show_log_window != 0) {
        front_end().protocol_add_row(QString());
        for (const QString& line : run_summary_lines(summary)) {
            front_end().protocol_add_row(line);
        }
    }
    // If changes are still unsaved, set and file differ, and the earlier comparison values have to
    // stay.
    if (!modified_) {
        remember_run_fields(file_path_); // the run wrote the set as the editor holds it
    }
    // Must be cleared before close_host_window() below, since closeEvent refuses to close while a
    // run is active.
    run_active_ = false;
    enable_during_run(true);
    saving_->setChecked(modified_);
    // After a signal the whole program ends with its own exit code, so the window handling below
    // is skipped.
    if (stop_came_from_signal()) {
        QCoreApplication::exit(exit_code_after_stop_signal);
        return;
    }
    if (close_after_run_) {
        close_after_run_ = false;
        close_host_window();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<MainWindow*>(window); main && main->quit_after_run()) {
                // Queued, so the main window closes from the event loop and not in the middle of
                // this method, while the editor it contains is still executing.
                QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
            }
        }
    }
}

// A set without a log path and a log file that does not exist get different messages, so the user
// knows whether to choose a file or look for it.
void SetEditor::show_log() {
    if (set_.log_path.isEmpty()) {
        show_message(get_label(label::set_has_no_log_file), Buttons::ok_only, Icon::exclamation);
        return;
    }
    if (!QFileInfo::exists(set_.log_path)) {
        show_message(get_label(label::log_file_missing), Buttons::ok_only, Icon::exclamation);
        return;
    }
    try {
        show_protocol_file(set_.log_path);
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cmd12_Click"), error);
    }
}

// Logs in with the set's stored login and, on success, writes the login and profile name back into
// the set. Returns false on failure with the mouse pointer restored; callers then stop. It does
// not mark the set as changed, which is left to the callers.
bool SetEditor::login_preamble() {
    ServerSession& session = server_session();
    SetLogin login = login_of(set_);
    session.login_user = login.user;
    session.login_password = login.password;
    // server_login returns true for failure, the reverse of this method's own result.
    if (server_login(session.login_user, session.login_password,
                     static_cast<qint16>(set_.store_profile), &login.profile)) {
        set_pointer(mouse_pointer::normal);
        return false;
    }
    QString name;
    bool failed = false;
    read_act_ces(name, failed);
    if (failed) {
        set_pointer(mouse_pointer::normal);
        return false;
    }
    if (name != set_.profile_name) {
        set_.profile_name = name;
    }
    // Comes after both server steps, so a failed login leaves the login stored in the set
    // unchanged.
    take_login(set_, session.login_user, session.login_password);
    remember_setting(RegistryRoot::current_user, basedata_key, QStringLiteral("LastLogName"),
                     session.login_user);
    return true;
}

void SetEditor::choose_target() {
    try {
        // The chooser opens only after a successful login, and its true result means that no
        // choice was made. The chosen keys are then read from the session.
        if (!login_preamble() || choose_mand()) {
            set_pointer(mouse_pointer::normal);
            return;
        }
        ServerSession& session = server_session();
        AutomationObject& server = velusvr(ServerSlot::session);
        // Mandant details are read between creating and releasing the server's Mandant data set;
        // the fiscal year below follows the same create, read, release order.
        require_success(contract::call(server, contract::CreateManDs{}),
                        QStringLiteral("create_man_ds"));
        contract::GetManInfo mandant;
        contract::blank_texts(mandant, 250);
        mandant.key = session.chosen_man_key;
        require_success(contract::call(server, mandant), QStringLiteral("man_info"));
        set_.target_name1 = mandant.description.trimmed();
        set_.target_name2 = mandant.second_description.trimmed();
        set_.target_mandant_key = session.chosen_man_key;
        require_success(contract::call(server, contract::ReleaseManDs{}),
                        QStringLiteral("release_man_ds"));
        require_success(contract::call(server, contract::CreateByrDs{}),
                        QStringLiteral("create_byr_ds"));
        contract::GetByrInfo year;
        contract::blank_texts(year, 200);
        year.key = session.chosen_byr_key;
        require_success(contract::call(server, year), QStringLiteral("byr_info"));
        set_.fiscal_year_begin = year.begin.trimmed();
        set_.fiscal_year_end = year.end.trimmed();
        // The old cutoff date belonged to the previous fiscal year. The focus moves to its field
        // at the end, and insert_source refuses to work until a valid date is there.
        set_.cutoff_date.clear();
        set_.target_fiscal_year_key = session.chosen_byr_key;
        require_success(contract::call(server, contract::ReleaseByrDs{}),
                        QStringLiteral("release_byr_ds"));
    } catch (const AlreadyReported&) {
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("cmd1_Click"), error);
    }
    // Runs after an error as well, because the set may by then hold part of the new target, such
    // as the Mandant's names without its fiscal year.
    show_values();
    mark_modified();
    focus_field(QStringLiteral("dkons"));
    set_pointer(mouse_pointer::normal);
}

void SetEditor::insert_source() {
    // The three dates are checked before the login because the details dialog receives them. The
    // first invalid one gets the message and the focus.
    if (!is_date(set_.fiscal_year_begin)) {
        show_message(get_label(label::fiscal_year_begin_not_a_date), Buttons::ok_only,
                     Icon::exclamation);
        focus_field(QStringLiteral("dbeg"));
        return;
    }
    if (!is_date(set_.fiscal_year_end)) {
        show_message(get_label(label::fiscal_year_end_not_a_date), Buttons::ok_only,
                     Icon::exclamation);
        focus_field(QStringLiteral("dend"));
        return;
    }
    if (!is_date(set_.cutoff_date)) {
        show_message(get_label(label::cutoff_date_invalid), Buttons::ok_only, Icon::exclamation);
        focus_field(QStringLiteral("dkons"));
        return;
    }
    // The consolidation Mandant is no source: its figures would be booked into itself.
    if (!login_preamble() || choose_mand(set_.target_mandant_key)) {
        set_pointer(mouse_pointer::normal);
        return;
    }
    const ServerSession& session = server_session();
    SourceMandant source;
    source.mandant_text = session.chosen_man_text;
    source.fiscal_year_text = session.chosen_byr_text;
    source.mandant_key = session.chosen_man_key;
    source.fiscal_year_key = session.chosen_byr_key;
    source.consolidate_cost_units = QStringLiteral("1");
    // The names come from the server and may hold what a row of the set file cannot.
    QStringList taken = source.fields();
    // True means some text had to be adapted. The row is then rebuilt from the adapted fields, and
    // the user is told, since it may differ from what the server delivered.
    if (fit_source_fields(taken)) {
        source = SourceMandant::from_fields(taken);
        show_message(get_label(label::adapted_for_set) + u'\n' + source.mandant_text,
                     Buttons::ok_only, Icon::information);
    }
    // The row joins the set before the details dialog opens, so the grid can show and select it;
    // it is taken out again if the user does not keep it.
    set_.source_mandants.push_back(source);
    // The new row is the last one: with two rows before, the size is now 3 and the index 2.
    const int row = static_cast<int>(set_.source_mandants.size()) - 1;
    show_values();
    mark_modified();
    set_current_row(row);
    QStringList fields = source.fields();
    const QString level = debug_setting();
    bool keep = false;
    bool changed = false;
    ServerSession& s = server_session();
    int share = set_.rules.share_of(source.mandant_key);
    open_bab_det(
        fields, s.login_user, s.login_password, level, set_.store_profile, set_.profile_name,
        {set_.fiscal_year_begin, set_.fiscal_year_end, set_.periodicity_code, set_.cutoff_date},
        keep, changed, share);
    // The share is stored in the set's rules under the Mandant key and not in the row, so keeping
    // the row takes two writes. Dropping it can use pop_back because the new row is the last.
    if (keep) {
        set_.source_mandants[static_cast<std::size_t>(row)] = SourceMandant::from_fields(fields);
        set_.rules.set_share(source.mandant_key, share);
    } else {
        set_.source_mandants.pop_back();
    }
    show_values();
    mark_modified();
    set_pointer(mouse_pointer::normal);
}

void SetEditor::open_row(int row) {
    // Ignores requests during a run and row numbers outside the list, such as -1 when no row is
    // current.
    if (run_active_ || row < 0 || row >= static_cast<int>(set_.source_mandants.size())) {
        return;
    }
    QStringList fields = set_.source_mandants[static_cast<std::size_t>(row)].fields();
    const QString level = debug_setting();
    ServerSession& session = server_session();
    const SetLogin login = login_of(set_);
    // The dialog gets its user and password through the session, so the set's stored login is put
    // there first; no login to the server takes place here.
    session.login_user = login.user;
    session.login_password = login.password;
    bool keep = false;
    bool changed = false;
    // Field 3 is the Mandant key. It is read before the dialog can edit the fields, so the share
    // is looked up and stored under the same key; a row with too few fields gives an empty text.
    const QString mandant_key = fields.value(3);
    int share = set_.rules.share_of(mandant_key);
    open_bab_det(
        fields, session.login_user, session.login_password, level, set_.store_profile,
        set_.profile_name,
        {set_.fiscal_year_begin, set_.fiscal_year_end, set_.periodicity_code, set_.cutoff_date},
        keep, changed, share);
    // A share is stored by key, so a row with a blank key cannot have one.
    if (keep && !mandant_key.trimmed().isEmpty()) {
        set_.rules.set_share(mandant_key, share);
    }
    // The dialog reports changes separately from keeping the row, so the set can count as changed
    // even when the row itself is not replaced.
    if (changed) {
        mark_modified();
    }
    if (keep) {
        for (QString& field : fields) {
            field = field.trimmed();
        }
        set_.source_mandants[static_cast<std::size_t>(row)] = SourceMandant::from_fields(fields);
        show_values();
        mark_modified();
    }
    set_pointer(mouse_pointer::normal);
}

// Returns false during a run, without a selection, or when the user declines; Enter declines, as
// No is the default.
bool SetEditor::delete_selected_rows() {
    if (run_active_) {
        return false;
    }
    QList<int> rows;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    if (rows.isEmpty()) {
        return false;
    }
    const QString text = get_label(label::you_have) + u' ' + QString::number(rows.size()) + u' ' +
                         get_label(rows.size() < 2 ? label::row_selected : label::rows_selected) +
                         u'\n' + get_label(label::delete_chosen_rows_1) + u' ' +
                         get_label(label::delete_chosen_rows_2);
    if (show_message(text, Buttons::yes_no, Icon::exclamation, DefaultButton::second) !=
        Answer::yes) {
        return false;
    }
    // Deletes from the highest index down, so the remaining indexes stay valid. With rows 1 and 3
    // selected, 3 goes first and then 1; the other way round, removing 1 would move row 3 to index
    // 2 and the wrong row would be deleted.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows) {
        set_.source_mandants.erase(set_.source_mandants.begin() + row);
    }
    show_values();
    mark_modified();
    return true;
}

} // namespace velukons
