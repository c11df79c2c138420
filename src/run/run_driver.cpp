#include "run/run_driver.h"

#include "booking/booking_state.h"
#include "booking/cons_mand_cr.h"
#include "booking/elimination_ledger.h"
#include "booking/unmapped_entries.h"
#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/run_file_lock.h"
#include "common/run_log.h"
#include "common/settings_store.h"
#include "common/temp_files.h"
#include "common/text_helpers.h"
#include "contract/consolidation_origin.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_progress.h"
#include "platform/run_time_error.h"
#include "platform/stop_request.h"
#include "run/change_report.h"
#include "run/cons_mand.h"
#include "run/cons_mand_rkto.h"
#include "run/create_mand.h"
#include "run/elimination_report.h"
#include "run/elimination_source.h"
#include "run/period_check.h"
#include "run/preview_report.h"
#include "run/proof_report.h"
#include "run/run_history.h"
#include "run/run_summary.h"
#include "run/source_read_ahead.h"
#include "run/source_rules_of.h"
#include "server/mandant_access.h"
#include "server/preview_server.h"
#include "server/read_session.h"
#include "server/run_guard.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "server/velu_error.h"
#include "set/last_run.h"
#include "set/set_file.h"
#include "set/stored_login.h"

#include <QDir>
#include <QScopeGuard>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

namespace velukons {
namespace {

const QString asterisks(43, u'*');

// Only one run at a time in one program: the editor of a run must outlive it, and the run log's
// state is the program's. Other processes are kept off by the run locks.
bool& run_under_way() {
    static bool under_way = false;
    return under_way;
}

// What a step of the run answers: nothing to go on, or the outcome the run stops with. A stop
// after the run log started ends the log too.
using Stop = std::optional<RunOutcome>;
constexpr Stop go_on = std::nullopt;

// A preview shows the editor's rows as a run does, but leaves its set as it is.
class PreviewRunView : public RunView {
public:
    explicit PreviewRunView(RunView& view) : view_(view) {}
    void focus_field(const QString& control) override { view_.focus_field(control); }
    int current_row() const override { return view_.current_row(); }
    void set_current_row(int row) override { view_.set_current_row(row); }
    void set_row_style(int row, int first_column, int last_column, const QString& style) override {
        view_.set_row_style(row, first_column, last_column, style);
    }
    void show_set(const ConsolidationSet&) override {}
    bool choose_set_file(QString&) override { return false; }
    QString command_name() const override { return view_.command_name(); }

private:
    RunView& view_;
};

// A source's value file and the chart beside it: their paths, or their hashes for the run's
// record.
struct WorkingFiles {
    QString value_file;
    QString account_file;
};

WorkingFiles working_files() {
    return {temp_file_path(value_file_name),
            temp_file_path(sibling_file_name(value_file_name, QStringLiteral("2")))};
}

WorkingFiles hashes_of(const WorkingFiles& files) {
    return {file_sha256(files.value_file), file_sha256(files.account_file)};
}

// The earlier run a run is compared with, and the records that could not be read on the way.
struct PreviousRun {
    std::optional<RunRecord> record;
    QStringList skipped;
};

class Run {
public:
    Run(ConsolidationSet& set, QString& file_path, bool& modified, RunView& view, RunMode mode,
        const PreviewBookingObserver& preview_bookings, RunSummary* summary)
        : s_(set), file_path_(file_path), modified_(modified), view_(view),
          preview_(mode == RunMode::preview), preview_bookings_(preview_bookings),
          caller_summary_(summary) {}

    // The whole run, however it ends: every stop after the run log started ends the log, and
    // every stop after the run began to change the consolidation Mandant stores and reports it.
    RunOutcome go();

private:
    void log(const QString& text) {
        do_log(text, log_mode::line, s_.log_path, s_.write_log_file, s_.show_log_window);
    }
    static Stop stop(RunOutcome outcome = RunOutcome::stopped_before_booking) { return outcome; }
    Stop start();
    Stop check_dates();
    Stop save_unsaved_changes();
    bool login();
    Stop check_log_target();
    Stop lock_run();
    Stop lock_set();
    Stop lock_log();
    Stop lock_mandant(const QString& man_key);
    // Before each step that changes the consolidation Mandant (man_key: the Mandant it changes,
    // empty for a new one): the set says that the run is under way, and every run lock is still
    // this run's (the Mandant's is taken first). False: the step must not be made.
    bool before_change(const QString& man_key);
    // Whether the run locks are still this run's; a lost one ends the run as held by another.
    bool locks_still_held();
    // What runs that were killed left (a holder row, a working folder) goes before this run
    // takes its own locks; the log tells it once it is started.
    void remove_dead_runs_leftovers();
    void log_dead_runs_leftovers();
    Stop prepare_working_folder();
    Stop check_periods();
    Stop prepare_target();
    // What the deletion of the previous run's bookings took, and what stays because it is posted.
    void log_previous_bookings(const PreviousBookings& previous);
    Stop store_target_keys();
    Stop book_sources(bool& success);
    Stop book_source(int row, qint32& running_count, bool& success);
    // The sources after the first are read on a thread of their own while the one before books.
    void start_read_ahead();
    // After a source's booking: what it booked is committed, counted and proven (balanced: its
    // bookings must net to nothing in each period), and recorded by record.
    Stop end_source(Stop stopped, bool booked, bool& success, const QString& mandant_text,
                    bool balanced, const std::function<void()>& record);
    // After the last source, what the group's companies charged each other is taken out, booked
    // as one more source.
    Stop book_eliminations(qint32& running_count, bool& booked);
    // Once a source's files are written: its bookings, under the run's locks, kept for its proof
    // (a preview's report closes the source instead).
    Stop book_files(BookingArguments& booking, bool& booked);
    void clear_working_files();
    // The files' hashes for the source's record, taken on a thread of their own while it books.
    void hash_working_files();
    BookingArguments booking_arguments(const SourceMandant& source, qint32 running_count) const;
    BookingArguments elimination_arguments(qint32 running_count) const;
    // Where the set eliminates: the source's records are gathered as they are booked.
    void gather_eliminations(BookingArguments& booking, const QString& mandant_key);
    void record_eliminations();
    // A set of strict mapping: every number the sources would book has its entry, or the run
    // stops before it changes anything, with the missing entries listed per source.
    Stop check_mapping();
    // Every period a translated source books has its rate, before anything is read or changed.
    Stop check_rates();
    // Every source an elimination names is one of the set's, and its settings can be booked.
    Stop check_eliminations();
    // Before a source's bookings: the run's locks are still its own.
    Stop check_before_booking() { return locks_still_held() ? go_on : failed_stop(); }
    Stop start_preview();
    RunOutcome finish_preview(bool success);
    RunOutcome finish_preview_stopped(RunOutcome outcome);
    void log_preview_report();
    // Answers whether the reconciliation's file, where there is one, was written.
    bool log_proof();
    void record_source(const SourceMandant& source);
    // The record of what the source proven last booked: its working files and its proof.
    void record_booked(HistorySource& recorded);
    void remove_earlier_file(const QString& path, bool (*remove)(const QString&));
    // The record of a run that ended before its finish: its status and what it committed.
    void record_unfinished(const QString& outcome, const QString& status);
    // Keeps the run's record beside its log and tells what changed since the last run; answers
    // whether the record and the change file were written.
    bool record_run(const QString& outcome, const QString& status);
    // The run this one is compared with is looked for beside the booking: at a million
    // bookings its record takes a tenth of a second to read.
    void look_for_previous_run();
    PreviousRun previous_run();
    static Stop stop_if_requested();
    RunOutcome go_through();
    // What the command line tells at the end: also of a run that stopped.
    void fill_summary();
    // The last message of a run that booked: its words, and the run's summary beside them.
    void show_end_message(const QString& text, Icon icon, RunOutcome outcome);
    // Ends a run that stopped on its way: commits and stores what a stop or a failure leaves.
    RunOutcome end_stopped(RunOutcome outcome);
    // The end of a run that was asked to stop: commits, logs and stores the stopped status.
    void finish_stopped();
    bool commit();
    void stamp_end(const QString& status_code);
    RunOutcome finish(bool success);
    // The end of a run that failed after it changed the consolidation Mandant: it ends with the
    // outcome given.
    RunOutcome finish_failed(RunOutcome outcome = RunOutcome::booking_failed);
    // The end of a run whose lock was lost: it writes nothing more on the server.
    RunOutcome finish_lock_lost();
    // A run that stops after it began to change the Mandant ends as failed; before that nothing
    // was changed and it simply stops.
    Stop failed_stop() {
        return stop(lock_lost_ ? RunOutcome::locked_by_other_run
                    : changed_ ? RunOutcome::booking_failed
                               : RunOutcome::stopped_before_booking);
    }
    bool write_set_at_end();
    void end_log();

    ConsolidationSet& s_;
    QString& file_path_;
    bool& modified_;
    RunView& view_;
    QDateTime started_;
    bool log_started_ = false;
    // The rows as they were when the run began: the editor may change its list meanwhile.
    std::vector<SourceMandant> sources_;
    // The group rules as they were when the run began, for the same reason.
    GroupRules rules_;
    std::optional<RunFileLock> set_lock_;
    std::optional<RunFileLock> log_lock_;
    MandantRunLock mandant_lock_;
    // A step that changes the consolidation Mandant was begun: from here on a stop is a failure
    // of the run, never "stopped before booking".
    bool changed_ = false;
    // The set file says "interrupted" until the run's end replaces it.
    bool status_marked_ = false;
    bool lock_lost_ = false;
    bool logged_ = false; // the run log was started
    int dead_lock_rows_ = 0;
    QString dead_lock_rows_error_;
    int dead_working_folders_ = 0;
    std::optional<WorkingFolder> working_folder_;
    const bool preview_;
    const PreviewBookingObserver& preview_bookings_;
    std::optional<PreviewScope> preview_scope_;
    std::optional<PreviewReport> preview_report_;
    std::optional<ProofReport> proof_;
    // The run's record for its history, filled source by source.
    RunRecord record_;
    // Where the set eliminates: what the sources booked on the rules' sides, and what the run
    // took out after the last source.
    std::optional<EliminationLedger> ledger_;
    std::vector<RuleSettlement> settled_;
    bool elimination_csv_written_ = false;
    bool elimination_csv_failed_ = false;
    bool recorded_ = false;
    // The last source's booking, proven once it is committed.
    std::optional<BookingArguments> last_booking_;
    bool last_booking_complete_ = false;
    // What the run committed, for the message at its end and for the caller.
    RunSummary summary_;
    RunSummary* caller_summary_;
    std::optional<SourceReadAhead> read_ahead_;
    std::future<PreviousRun> previous_run_;
    // The hashes of the source's working files for its record. The booking only reads the files:
    // they are hashed on a thread of their own while it runs, as hashing costs a tenth of a run.
    // Last member: joined before the working folder goes.
    std::future<WorkingFiles> working_file_hashes_;
};

Stop Run::check_dates() {
    const auto fail = [this](LabelId problem, const char* field) {
        show_message(get_label(problem), Buttons::ok_only, Icon::exclamation);
        view_.focus_field(QLatin1String(field));
        return stop();
    };
    if (!is_date(s_.fiscal_year_begin)) {
        return fail(label::fiscal_year_begin_not_a_date, "dbeg");
    }
    if (!is_date(s_.fiscal_year_end)) {
        return fail(label::fiscal_year_end_not_a_date, "dend");
    }
    if (!is_date(s_.cutoff_date)) {
        return fail(label::cutoff_date_invalid, "dkons");
    }
    return go_on;
}

Stop Run::save_unsaved_changes() {
    if (!modified_ || preview_) {
        return go_on;
    }
    const Answer answer =
        show_message(get_label(label::set_changed) + u' ' + get_label(label::save_before_run) +
                         u'\n' + get_label(label::save_set_now),
                     Buttons::yes_no, Icon::information);
    if (answer != Answer::yes) {
        show_message(get_label(label::run_needs_saved_set_1) + u' ' +
                         get_label(label::run_needs_saved_set_2),
                     Buttons::ok_only, Icon::exclamation);
        return stop();
    }
    if (file_path_.isEmpty()) {
        QString folder;
        folder = reg_get_value(RegistryRoot::current_user, basedata_key, QStringLiteral("KnoPath"),
                               folder,
                               QDir(program_info().work_folder).filePath(QStringLiteral("Sets")));
        QString chosen = folder;
        // Without a file the set cannot be run; a cancelled dialog stops the run.
        if (!view_.choose_set_file(chosen)) {
            return stop();
        }
        file_path_ = chosen;
        remember_setting(RegistryRoot::current_user, basedata_key, QStringLiteral("KnoPath"),
                         file_path_);
    }
    // Never over the set while another run holds it.
    if (const Stop stopped = lock_set()) {
        return stopped;
    }
    if (!write_saveset(s_, file_path_)) {
        show_message(get_label(label::set_not_saved) + u'\n' + file_path_, Buttons::ok_only,
                     Icon::critical);
        return stop();
    }
    modified_ = false;
    return go_on;
}

Stop Run::check_log_target() {
    if (s_.write_log_file == 0) {
        return go_on;
    }
    if (!is_replaceable_log(s_.log_path)) {
        show_message(get_label(label::foreign_log_kept) + u'\n' + s_.log_path, Buttons::ok_only,
                     Icon::exclamation);
        return stop();
    }
    if (!log_is_writable(s_.log_path)) {
        show_message(get_label(label::log_cannot_be_written) + u'\n' + s_.log_path,
                     Buttons::ok_only, Icon::exclamation);
        return stop();
    }
    return go_on;
}

Stop Run::lock_mandant(const QString& man_key) {
    try {
        // A preview ends as the run would where another run holds the Mandant, and takes no lock.
        if ((preview_ ? test_run_lock(man_key) : mandant_lock_.acquire(man_key)) !=
            RunLockResult::acquired) {
            return stop(RunOutcome::locked_by_other_run);
        }
    } catch (const AlreadyReported&) {
        return failed_stop(); // the server's box has said why
    }
    return go_on;
}

// A file lock that another run holds refuses this run with the holder named; one that cannot be
// made stops it before anything is done.
Stop refused_by(const RunFileLock& lock, RunFileLock::Result result, const QString& held_text,
                const QString& failed_text, const QString& file) {
    if (result == RunFileLock::Result::held_by_other) {
        show_message(held_text + u'\n' + file + u'\n' + get_label(label::started_by) + u' ' +
                         lock.holder(),
                     Buttons::ok_only, Icon::exclamation);
        return RunOutcome::locked_by_other_run;
    }
    show_message(failed_text + u'\n' + lock.lock_path() + u'\n' + lock.error(), Buttons::ok_only,
                 Icon::exclamation);
    return RunOutcome::stopped_before_booking;
}

// Two runs of one set would each create a consolidation Mandant when the set names none yet,
// and the set would keep only one key: runs of a set are kept apart for as long as they last.
Stop Run::lock_set() {
    if (file_path_.isEmpty() || set_lock_) {
        return go_on; // a set without a file stops before it changes anything
    }
    // The set's own file, however the run reached it: runs through a link meet all the same.
    const QString canonical = QFileInfo(file_path_).canonicalFilePath();
    set_lock_.emplace(canonical.isEmpty() ? file_path_ : canonical);
    if (preview_) {
        // A preview ends as the run would, and leaves the lock to the runs.
        const bool held = set_lock_->held_by_other();
        const Stop stopped = held ? refused_by(*set_lock_, RunFileLock::Result::held_by_other,
                                               get_label(label::set_being_run),
                                               get_label(label::set_cannot_be_locked), file_path_)
                                  : go_on;
        set_lock_.reset();
        return stopped;
    }
    const RunFileLock::Result result = set_lock_->acquire();
    if (result == RunFileLock::Result::acquired) {
        return go_on;
    }
    const Stop stopped = refused_by(*set_lock_, result, get_label(label::set_being_run),
                                    get_label(label::set_cannot_be_locked), file_path_);
    set_lock_.reset();
    return stopped;
}

// Runs that share a log would overwrite each other's.
Stop Run::lock_log() {
    if (s_.write_log_file == 0) {
        return go_on;
    }
    log_lock_.emplace(s_.log_path);
    const RunFileLock::Result result = log_lock_->acquire();
    if (result == RunFileLock::Result::acquired) {
        return go_on;
    }
    const Stop stopped = refused_by(*log_lock_, result, get_label(label::log_written_by_other_run),
                                    get_label(label::log_cannot_be_written), s_.log_path);
    log_lock_.reset();
    return stopped;
}

Stop Run::lock_run() {
    if (const Stop stopped = lock_set()) {
        return stopped;
    }
    remove_dead_runs_leftovers();
    if (const Stop stopped = lock_mandant(s_.target_mandant_key)) {
        return stopped;
    }
    return lock_log();
}

bool Run::locks_still_held() {
    if (preview_) {
        return true;
    }
    switch (mandant_lock_.check()) {
    case RunLockCheck::held:
        return true;
    case RunLockCheck::lost:
        lock_lost_ = true;
        return false;
    case RunLockCheck::failed:
        return false;
    }
    return false;
}

bool Run::before_change(const QString& man_key) {
    if (preview_) {
        return true;
    }
    if (!status_marked_) {
        // Stored before anything is changed: a run that is killed or fails from here on never
        // leaves the previous run's success in the set. Without it, nothing is changed.
        // The language-neutral code first: an editor shows it before the words, and must never
        // see the previous run's success beside a run under way.
        mark_run_status(s_, run_status::running);
        if (ini_set(QStringLiteral("HDR"), QStringLiteral("KonsStatusCode"),
                    s_.last_run_status_code, file_path_) != u"1" ||
            ini_set(QStringLiteral("HDR"), QStringLiteral("KonsStatus"), s_.last_run_status,
                    file_path_) != u"1") {
            show_message(get_label(label::set_not_saved) + u'\n' + file_path_, Buttons::ok_only,
                         Icon::critical);
            log(get_label(label::set_not_saved) + u' ' + file_path_);
            return false;
        }
        status_marked_ = true;
        modified_ = true;
        view_.show_set(s_);
    }
    if (lock_mandant(man_key) || !locks_still_held()) {
        return false;
    }
    changed_ = true;
    return true;
}

void Run::remove_dead_runs_leftovers() {
    if (preview_) {
        return;
    }
    try {
        dead_lock_rows_ = release_stale_run_locks();
    } catch (const RunTimeError& error) {
        // The engine's lock decides, not the row: a row left is only a name.
        dead_lock_rows_error_ = error.description();
    }
    dead_working_folders_ = remove_dead_working_folders();
}

void Run::log_dead_runs_leftovers() {
    for (const std::optional<RunFileLock>* lock : {&set_lock_, &log_lock_}) {
        if (*lock && (*lock)->took_over_dead_run()) {
            log(get_label(label::lock_of_aborted_run_taken) + u' ' + (*lock)->lock_path());
        }
    }
    if (dead_lock_rows_ > 0 || !dead_lock_rows_error_.isEmpty()) {
        log(get_label(label::orphaned_locks_removed) + u' ' +
            (dead_lock_rows_error_.isEmpty() ? QString::number(dead_lock_rows_)
                                             : dead_lock_rows_error_));
    }
    if (dead_working_folders_ > 0) {
        log(get_label(label::orphaned_working_folders_removed) + u' ' +
            QString::number(dead_working_folders_));
    }
}

bool Run::login() {
    ServerSession& session = server_session();
    SetLogin login = login_of(s_);
    session.login_user = login.user;
    session.login_password = login.password;
    const Login logged_in = log_in(session.login_user, session.login_password,
                                   static_cast<qint16>(s_.store_profile), &login.profile);
    if (take_login(s_, session.login_user, session.login_password)) {
        modified_ = true;
    }
    return logged_in == Login::logged_in;
}

Stop Run::check_periods() {
    const int bookmark = view_.current_row();
    bool misfit = false;
    for (int row = 0; row < static_cast<int>(sources_.size()); ++row) {
        const SourceMandant& source = sources_[static_cast<std::size_t>(row)];
        view_.set_current_row(row);
        front_end().run_pending_events();
        if (const Stop stopped = stop_if_requested()) {
            return stopped;
        }
        if (activate(source.mandant_key, source.fiscal_year_key) == Activation::failed) {
            return stop();
        }
        // A BAB whose periods the server cannot give is checked as one without periods, and
        // does not fit.
        const BabPeriods periods = bab_periods(source.bab_key).value_or(BabPeriods{});
        front_end().run_pending_events();
        const PeriodFit fit =
            period_fit(periods.mask, periods.letter, s_.periodicity_code, s_.cutoff_date);
        front_end().run_pending_events();
        if (fit == PeriodFit::does_not_fit) {
            view_.set_row_style(row, 0, 0, QStringLiteral("rz1"));
            view_.set_row_style(row, 1, 6, QStringLiteral("rznorm"));
            log(get_label(label::bab) + QStringLiteral(": ") + source.mandant_text + u' ' +
                get_label(label::does_not_fit_set_periodicity));
            misfit = true;
            front_end().run_pending_events();
        }
    }
    view_.set_current_row(bookmark);
    if (misfit) {
        const Answer answer =
            show_message(u'\n' + get_label(label::bab_period_mismatch_1) + u'\n' +
                             get_label(label::bab_period_mismatch_2) + QStringLiteral("\n\n") +
                             get_label(label::continue_anyway) + u'\n',
                         Buttons::yes_no_cancel, Icon::information, DefaultButton::second,
                         Question::accept_misfits);
        if (answer != Answer::yes) {
            show_wait_msg(false);
            log(get_label(label::run_ended_at));
            return stop();
        }
    }
    return go_on;
}

Stop Run::prepare_target() {
    show_wait_msg(false);
    const qint16 mode = s_.target_mandant_key.isEmpty() ? create_mand_new : create_mand_lookup;
    if (mode == create_mand_new) {
        s_.target_fiscal_year_key.clear();
    }
    log(get_label(label::target_mandant) + u' ' + s_.target_name1);
    PreviousBookings previous;
    const TargetMandant target = prepare_target_mandant(
        mode, s_.target_name1, s_.target_name2, s_.target_mandant_key, s_.target_fiscal_year_key,
        s_.fiscal_year_begin, s_.fiscal_year_end, s_.stored_user, s_.stored_password,
        [this](const QString& man_key) { return before_change(man_key); }, &previous);
    if (previous.deleted && !preview_) {
        // Committed before it is told and before anything is booked: a deletion undone with a
        // later commit would leave the previous run's bookings under this run's.
        if (!commit()) {
            log(get_label(label::target_mandant_not_prepared));
            return failed_stop();
        }
        log_previous_bookings(previous);
    }
    if (const Stop stopped = stop_if_requested()) {
        return stopped;
    }
    if (target == TargetMandant::failed) {
        log(get_label(label::target_mandant_not_prepared));
        return failed_stop();
    }
    // A new Mandant (created and committed by the server) is locked before its key is stored, so
    // that a run started from the stored key meets this run's lock.
    if (const Stop stopped = lock_mandant(s_.target_mandant_key)) {
        return stopped;
    }
    return store_target_keys();
}

void Run::log_previous_bookings(const PreviousBookings& previous) {
    QString line = get_label(label::previous_bookings_deleted) + u' ' +
                   format_number(previous.count, QStringLiteral("#,##0"));
    if (previous.total) {
        line +=
            QStringLiteral(", ") + get_label(label::sum) + u' ' + format_amount(*previous.total);
    }
    log(line);
    if (previous.posted > 0) {
        log(get_label(label::posted_bookings_stay) + u' ' +
            format_number(previous.posted, QStringLiteral("#,##0")));
    }
}

Stop Run::store_target_keys() {
    // The keys reach the file at once, so that a later failure cannot lose the new Mandant.
    if (preview_) {
        return go_on;
    }
    const std::pair<const char*, QString> values[] = {
        {"VELUMandKey", s_.target_mandant_key},
        {"VELUGjKey", s_.target_fiscal_year_key},
    };
    for (const auto& [key, value] : values) {
        if (ini_set(QStringLiteral("HDR"), QLatin1String(key), value, file_path_) != u"1") {
            // Booking into a Mandant whose key cannot be kept would leave it behind unknown.
            show_message(get_label(label::set_not_saved) + u'\n' + file_path_, Buttons::ok_only,
                         Icon::critical);
            log(get_label(label::set_not_saved) + u' ' + file_path_);
            return failed_stop();
        }
    }
    modified_ = true;
    view_.show_set(s_);
    return go_on;
}

Stop Run::book_sources(bool& success) {
    // Every source must be booked for the run to succeed: a source that failed before the last
    // would otherwise pass unseen under the last one's success.
    success = !sources_.empty();
    qint32 running_count = 0;
    const auto steps = static_cast<int>(sources_.size()) + (ledger_ ? 1 : 0);
    const auto begin_step = [steps](int step) {
        run_progress().begin_source(step, get_label(label::source) + u' ' + QString::number(step) +
                                              u' ' + get_label(label::of) + u' ' +
                                              QString::number(steps));
    };
    start_read_ahead();
    look_for_previous_run();
    {
        const auto stop_reading_ahead = qScopeGuard([this] { read_ahead_.reset(); });
        for (int row = 0; row < static_cast<int>(sources_.size()); ++row) {
            begin_step(row + 1);
            view_.set_current_row(row);
            last_booking_.reset();
            bool booked = false;
            const SourceMandant& source = sources_[static_cast<std::size_t>(row)];
            const Stop stopped = book_source(row, running_count, booked);
            if (const Stop ended = end_source(stopped, booked, success, source.mandant_text, false,
                                              [&] { record_source(source); })) {
                return ended;
            }
        }
    }
    if (!ledger_) {
        return go_on;
    }
    if (!success) {
        // Taken out of figures that are not all booked, the eliminations would be wrong twice.
        log(QString());
        log(get_label(label::eliminations_not_booked));
        return go_on;
    }
    begin_step(steps);
    last_booking_.reset();
    bool booked = false;
    const Stop stopped = book_eliminations(running_count, booked);
    const Stop ended = end_source(stopped, booked, success, get_label(label::elimination), true,
                                  [this] { record_eliminations(); });
    // What the eliminations took out is told once it is committed: every source was, so success
    // now says whether they were too, unless the lock went and nothing more was committed.
    log(QString());
    if (lock_lost_ || !success) {
        log(get_label(label::eliminations_incomplete));
        return ended;
    }
    const auto mandant_name = [this](const QString& key) {
        const SourceMandant* source = source_with_key(sources_, key);
        return source ? source->mandant_text.trimmed() : key;
    };
    for (const QString& line : elimination_lines(ledger_->eliminations(), settled_, mandant_name)) {
        log(line);
    }
    summary_.eliminations = elimination_totals(settled_);
    return ended;
}

Stop Run::end_source(Stop stopped, bool booked, bool& success, const QString& mandant_text,
                     bool balanced, const std::function<void()>& record) {
    if (!stopped && !locks_still_held()) {
        stopped = failed_stop();
    }
    if (lock_lost_) {
        return stopped; // what this run wrote after its lock was lost is not committed
    }
    // What a source booked is committed before the next begins, so that a stop or a kill
    // loses at most the source under way.
    const bool committed = commit();
    success = committed && booked && success;
    if (committed && last_booking_) {
        summary_.add_committed(*last_booking_);
    }
    // The proof reads back what is committed, while the source's value file is still there.
    // Between sources the steps run without yields of their own: the window gets its turn
    // between them, so that it never waits for several.
    front_end().run_pending_events();
    if (proof_ && last_booking_ && !stop_requested()) {
        proof_->prove(*last_booking_, mandant_text, last_booking_complete_, balanced);
        front_end().run_pending_events();
        record();
    }
    if (stopped) {
        return stopped;
    }
    return stop_if_requested();
}

Stop Run::book_eliminations(qint32& running_count, bool& booked) {
    const QString name = get_label(label::elimination);
    if (preview_report_) {
        preview_report_->begin_source(name);
    }
    clear_working_files();
    log(QString());
    log(asterisks);
    log(get_label(label::booking_values_of) + u' ' + name);
    settled_ = ledger_->settle();
    running_count += write_elimination_files(settled_, *ledger_, value_file_name) + 1;
    hash_working_files();
    BookingArguments booking = elimination_arguments(running_count);
    if (proof_) {
        booking.on_classified = proof_->begin_source();
    }
    return book_files(booking, booked);
}

void Run::start_read_ahead() {
    if (s_.read_ahead <= 0 || sources_.size() < 2) {
        return;
    }
    if (const std::optional<QString> ticket = read_session_ticket()) {
        read_ahead_.emplace(
            sources_,
            SourceReadAhead::Target{s_.target_name1, s_.target_name2, s_.target_mandant_key},
            s_.read_ahead, *ticket);
    }
}

Stop Run::book_source(int row, qint32& running_count, bool& success) {
    const SourceMandant& source = sources_[static_cast<std::size_t>(row)];
    if (preview_report_) {
        preview_report_->begin_source(source.mandant_text);
    }
    clear_working_files();
    // What was read ahead is logged and shown now, in the place of reading it.
    const std::optional<SourceRead> ahead =
        read_ahead_ && row > 0 ? read_ahead_->take(row) : std::nullopt;
    bool chart_exported = false;
    if (ahead) {
        ahead->chart_output.replay();
        chart_exported = ahead->chart_exported;
    } else {
        chart_exported =
            export_accounts(s_.target_name1, s_.target_name2, s_.stored_user, s_.stored_password,
                            source.mandant_key, source.fiscal_year_key,
                            value_file_name) == Export::written;
    }
    front_end().run_pending_events();
    log(QString());
    log(asterisks);
    SourceValues values;
    if (ahead) {
        ahead->values_output.replay();
        values = ahead->values;
    } else {
        values = write_source_values(s_.stored_user, s_.stored_password, source, value_file_name);
    }
    running_count += values.lines;
    if (!values.complete) {
        return stop(RunOutcome::stopped_while_booking);
    }
    if (chart_exported) {
        hash_working_files();
    }

    BookingArguments booking = booking_arguments(source, running_count);
    if (proof_) {
        booking.on_classified = proof_->begin_source();
    }
    gather_eliminations(booking, source.mandant_key);
    if (!chart_exported) {
        // Without its chart the source is not booked; it fails the run, and the proof shows
        // what its BAB holds against nothing booked.
        log(get_label(label::chart_not_exported_not_booked) + u' ' + source.mandant_text);
        success = false;
        if (!preview_report_) {
            last_booking_ = booking;
            last_booking_complete_ = false;
        }
        return go_on;
    }
    return book_files(booking, success);
}

void Run::clear_working_files() {
    // A hashing the last source's record did not take is waited for before its files go.
    working_file_hashes_ = {};
    // Each source's files are new: a failed export leaves no file to book from.
    if (!remove_working_files(value_file_name)) {
        raise_error(error_number::path_file_access_error, working_folder_->path());
    }
}

void Run::hash_working_files() {
    if (!proof_) {
        return;
    }
    try {
        working_file_hashes_ = std::async(std::launch::async, hashes_of, working_files());
    } catch (const std::system_error&) {
        // No thread to spare: the record hashes the files itself.
    }
}

Stop Run::book_files(BookingArguments& booking, bool& booked) {
    if (const Stop stopped = check_before_booking()) {
        return stopped;
    }
    booked = cons_mand_cr(booking);
    booking.on_classified = nullptr;
    if (preview_report_) {
        preview_report_->end_source();
    } else {
        last_booking_ = booking;
        last_booking_complete_ = booked;
    }
    return go_on;
}

BookingArguments Run::booking_arguments(const SourceMandant& source, qint32 running_count) const {
    BookingArguments booking;
    booking.value_file = value_file_name;
    booking.target_name1 = s_.target_name1;
    booking.target_mandant_key = s_.target_mandant_key;
    booking.target_fiscal_year_key = s_.target_fiscal_year_key;
    booking.fiscal_year_begin = s_.fiscal_year_begin;
    booking.fiscal_year_end = s_.fiscal_year_end;
    booking.login = s_.stored_user;
    booking.password = s_.stored_password;
    booking.log_booking_detail = s_.log_booking_detail;
    booking.zero_accounts = s_.zero_accounts;
    booking.zero_totals = s_.zero_totals;
    booking.zero_allocations = s_.zero_allocations;
    booking.mandant_text = source.mandant_text;
    booking.mandant_in_text = source.mandant_in_text;
    booking.consolidate_cost_centres = source.consolidate_cost_centres;
    booking.combine_cost_centres = source.combine_cost_centres;
    booking.booking_text = source.booking_text;
    booking.combined_account = source.combined_account;
    booking.periodicity_code = s_.periodicity_code;
    booking.running_count = running_count;
    booking.group_rules = source_rules_of(rules_, source.mandant_key, periodicity_of(booking));
    booking.cutoff_period = s_.cutoff_period;
    return booking;
}

BookingArguments Run::elimination_arguments(qint32 running_count) const {
    SourceMandant eliminations;
    eliminations.mandant_text = get_label(label::elimination);
    eliminations.mandant_in_text = QStringLiteral("0");
    eliminations.consolidate_cost_centres = QStringLiteral("1");
    eliminations.combine_cost_centres = QStringLiteral("0");
    eliminations.booking_text = rules_.eliminations.booking_text;
    BookingArguments booking = booking_arguments(eliminations, running_count);
    // The settlement is in the group's numbers and currency already, and creates nothing of a
    // chart but the accounts and the cost centre it books on.
    booking.group_rules = nullptr;
    booking.zero_accounts = booking.zero_totals = booking.zero_allocations = 0;
    return booking;
}

void Run::gather_eliminations(BookingArguments& booking, const QString& mandant_key) {
    if (!ledger_) {
        return;
    }
    // The ledger outlives every source's booking; its sides of the source are looked up once.
    const EliminationLedger::SourceSides& sides = ledger_->sides_of(mandant_key);
    if (sides.empty()) {
        return;
    }
    booking.keep_own_numbers = true;
    std::function<void(const BookingState&)> proof = std::move(booking.on_classified);
    booking.on_classified = [this, proof = std::move(proof), mandant_key,
                             &sides](const BookingState& state) {
        if (proof) {
            proof(state);
        }
        ledger_->add(mandant_key, sides, state);
    };
}

Stop Run::stop_if_requested() {
    return stop_requested() ? stop(RunOutcome::stopped_on_request) : go_on;
}

bool Run::commit() {
    if (commit_server_writes()) {
        return true;
    }
    log(get_label(label::bookings_not_committed));
    return false;
}

void Run::stamp_end(const QString& status_code) {
    stamp_run_end(s_, started_, now(), status_code);
}

RunOutcome Run::finish(bool success) {
    // Nothing is reported or stored before every booking is committed, and the outcome is
    // reported only once the set holds it; a run whose lock was lost commits nothing more.
    if (!locks_still_held()) {
        if (lock_lost_) {
            return finish_lock_lost();
        }
        success = false;
    }
    success = commit() && success;
    if (preview_) {
        return finish_preview(success);
    }
    if (proof_ && !proof_->empty()) {
        proof_->recheck();
    }
    const bool csv_saved = log_proof() && !elimination_csv_failed_;
    const bool differs = success && proof_ && !proof_->clean();
    const QString code = differs   ? run_status::proof_differs
                         : success ? run_status::succeeded
                                   : run_status::booking_failed;
    const bool recorded = record_run(code, run_status_words(code));
    // The bookings stand either way; a success is only called one when its record is whole.
    const bool incomplete =
        success && !differs && (run_log_state().file_failed || !csv_saved || !recorded);
    stamp_end(incomplete ? run_status::record_incomplete : code);
    if (!write_set_at_end()) {
        end_log();
        return success ? RunOutcome::not_saved : RunOutcome::booking_failed;
    }
    if (differs) {
        show_end_message(get_label(label::proof_found_differences) + QStringLiteral("\n\n") +
                             get_label(label::check_the_log),
                         Icon::exclamation, RunOutcome::proof_differs);
        log(get_label(label::proof_found_differences));
        end_log();
        return RunOutcome::proof_differs;
    }
    if (incomplete) {
        show_end_message(get_label(label::status_log_incomplete) + QStringLiteral("\n\n") +
                             get_label(label::not_all_written) + u'\n' + s_.log_path,
                         Icon::exclamation, RunOutcome::record_incomplete);
        log(get_label(label::status_log_incomplete));
        end_log();
        return RunOutcome::record_incomplete;
    }
    if (success) {
        show_end_message(get_label(label::run_done) + QStringLiteral("\n\n") +
                             get_label(label::check_the_log) + QStringLiteral("\n\n") +
                             get_label(label::values_waiting_1) + u'\n' +
                             get_label(label::values_waiting_2) + u'\n' +
                             get_label(label::values_waiting_3) + u'\n',
                         Icon::none, RunOutcome::succeeded);
        log(get_label(label::run_ended_successfully));
    } else {
        show_end_message(get_label(label::run_ended_with_errors), Icon::none,
                         RunOutcome::booking_failed);
        log(get_label(label::run_ended_with_errors));
    }
    end_log();
    return success ? RunOutcome::succeeded : RunOutcome::booking_failed;
}

bool Run::log_proof() {
    if (!elimination_csv_written_) {
        remove_earlier_file(elimination_csv_path(s_.log_path), &remove_elimination_csv);
    }
    if (!proof_ || proof_->empty()) {
        remove_earlier_file(proof_csv_path(s_.log_path), &ProofReport::remove_csv);
        return true;
    }
    QString error;
    const bool saved = proof_->save_csv(error);
    log(QString());
    for (const QString& line : proof_->lines()) {
        log(line);
    }
    if (!saved) {
        log(get_label(label::csv_not_writable) + u' ' + error);
        show_message(get_label(label::csv_not_writable) + u'\n' + error, Buttons::ok_only,
                     Icon::exclamation);
    }
    if (program_info().debug_level >= 98) {
        log(get_label(label::proof) + QStringLiteral(": %1 ms").arg(proof_->elapsed_ms()));
    }
    log(QString());
    return saved;
}

void Run::record_booked(HistorySource& recorded) {
    const WorkingFiles hashes =
        working_file_hashes_.valid() ? working_file_hashes_.get() : hashes_of(working_files());
    recorded.value_file_sha256 = hashes.value_file;
    recorded.account_file_sha256 = hashes.account_file;
    const SourceProof* proof = proof_->last_proof();
    recorded.bookings = proof->bookings;
    recorded.booked_total = proof->booked_total;
    const std::vector<BookedTotal> totals = proof_->take_last_totals();
    recorded.totals.reserve(totals.size());
    for (const BookedTotal& total : totals) {
        recorded.totals.push_back(
            {total.account, total.kind, total.entry, total.period, total.date, total.booked});
    }
}

void Run::record_eliminations() {
    HistorySource recorded; // of no Mandant: is_eliminations tells it by that
    recorded.mandant_text = get_label(label::elimination);
    recorded.rules_sha256 = eliminations_fingerprint(rules_.eliminations);
    record_booked(recorded);
    record_.sources.push_back(std::move(recorded));
    if (s_.write_log_file == 0) {
        return;
    }
    const QString csv = elimination_csv_path(s_.log_path);
    elimination_csv_written_ = true;
    if (!write_elimination_csv_file(csv, rules_.eliminations, settled_)) {
        elimination_csv_failed_ = true;
        log(get_label(label::csv_not_writable) + u' ' + csv);
    }
}

void Run::record_source(const SourceMandant& source) {
    HistorySource recorded;
    recorded.mandant_text = source.mandant_text;
    recorded.mandant_key = source.mandant_key;
    recorded.fiscal_year_key = source.fiscal_year_key;
    recorded.bab_key = source.bab_key;
    recorded.rules_sha256 = source_rules_fingerprint(rules_, source.mandant_key);
    if (rules_.translates(source.mandant_key)) {
        recorded.currency = rules_.currency_of(source.mandant_key);
        recorded.rates =
            source_rates(rules_, source.mandant_key, s_.periodicity_code, s_.cutoff_period);
    }
    record_booked(recorded);
    record_.sources.push_back(std::move(recorded));
}

// A file beside the log that this run does not write is an earlier run's: it goes, so that
// nobody reads it as this run's.
void Run::remove_earlier_file(const QString& path, bool (*remove)(const QString&)) {
    if (s_.write_log_file != 0 && !remove(path)) {
        log(get_label(label::earlier_file_not_removed) + u' ' + path);
    }
}

void Run::record_unfinished(const QString& outcome, const QString& status) {
    if (preview_) {
        return;
    }
    // What the run committed beyond its proof is counted once more, so that neither the log nor
    // the history passes it over.
    if (proof_ && changed_) {
        proof_->mark_unfinished();
        proof_->recheck();
    }
    log_proof();
    record_run(outcome, status);
}

void Run::look_for_previous_run() {
    if (s_.write_log_file == 0 || preview_) {
        return;
    }
    // Whatever the record is called at the end, it comes after every record there is now: no
    // other run writes beside the log while this one holds it.
    RunRecord after;
    after.id = QString(1, QChar(0xFFFF));
    after.set_path = QFileInfo(file_path_).absoluteFilePath();
    after.mandant_key = s_.target_mandant_key;
    after.fiscal_year_key = s_.target_fiscal_year_key;
    try {
        previous_run_ = std::async(std::launch::async, [log_path = s_.log_path, after] {
            PreviousRun found;
            found.record = previous_run_of(log_path, after, &found.skipped);
            return found;
        });
    } catch (const std::system_error&) {
        // No thread to spare: the run looks for it at its end.
    }
}

PreviousRun Run::previous_run() {
    if (previous_run_.valid()) {
        return previous_run_.get();
    }
    PreviousRun found;
    found.record = previous_run_of(s_.log_path, record_, &found.skipped);
    return found;
}

bool Run::record_run(const QString& outcome, const QString& status) {
    recorded_ = true;
    if (s_.write_log_file == 0) {
        return true; // the history lives beside the log file
    }
    record_.set_path = QFileInfo(file_path_).absoluteFilePath();
    record_.started = started_.toString(Qt::ISODateWithMs);
    record_.finished = now().toString(Qt::ISODateWithMs);
    record_.outcome = outcome;
    record_.status = status;
    record_.mandant_key = s_.target_mandant_key;
    record_.fiscal_year_key = s_.target_fiscal_year_key;
    record_.mandant_name = s_.target_name1;
    if (proof_) {
        record_.unproved_bookings = proof_->outside().bookings;
        record_.unproved_total = proof_->outside().total;
    }
    record_.options = {
        {"periodicity", s_.periodicity_code},
        {"cutoff_period", s_.cutoff_period},
        {"cutoff_date", s_.cutoff_date},
        {"fiscal_year", s_.fiscal_year_begin + QStringLiteral(" - ") + s_.fiscal_year_end},
        {"zero_accounts", QString::number(s_.zero_accounts)},
        {"zero_totals", QString::number(s_.zero_totals)},
        {"zero_allocations", QString::number(s_.zero_allocations)}};
    QString error;
    if (!write_run_record(s_.log_path, record_, history_runs_setting(), error)) {
        log(get_label(label::history_not_writable) + u' ' + error);
        return false;
    }
    // Only a run that booked every source is compared: the sources another left out did not go.
    const bool whole = booked_every_source(record_);
    PreviousRun found = whole ? previous_run() : PreviousRun{};
    if (found.record && !QFileInfo::exists(record_path(s_.log_path, found.record->id))) {
        found.record.reset(); // the history keeps this run's record alone
    }
    for (const QString& file : found.skipped) {
        log(get_label(label::skipped_unreadable) + u' ' + file);
    }
    const RunRecord* previous = found.record ? &*found.record : nullptr;
    if (!previous) {
        remove_earlier_file(change_csv_path(s_.log_path), &remove_change_csv);
    }
    if (!whole) {
        return true;
    }
    log(QString());
    if (!previous) {
        log(get_label(label::no_earlier_run));
        return true;
    }
    ChangeReport changes;
    try {
        changes = compare_runs(*previous, record_);
    } catch (const UnreadableRecord&) {
        // The record changed under the comparison: no report rather than a wrong one.
        log(get_label(label::skipped_unreadable) + u' ' + record_path(s_.log_path, previous->id));
        remove_earlier_file(change_csv_path(s_.log_path), &remove_change_csv);
        return true;
    }
    log(get_label(label::changes_since_run_of) + u' ' + shown_time(previous->finished));
    for (const QString& line : change_report_lines(changes)) {
        log(line);
    }
    const QString csv = change_csv_path(s_.log_path);
    if (!write_change_csv(csv, changes)) {
        log(get_label(label::csv_not_writable) + u' ' + csv);
        return false;
    }
    log(get_label(label::changes_as_csv) + u' ' + csv);
    return true;
}

RunOutcome Run::finish_preview(bool success) {
    log_preview_report();
    log(QString());
    log(get_label(label::preview_ended));
    show_message(get_label(label::preview_ended) + QStringLiteral("\n\n") +
                 get_label(label::result_in_log));
    end_log();
    front_end().protocol_print_shown_rows();
    return success ? RunOutcome::succeeded : RunOutcome::booking_failed;
}

// A preview that stops tells what it found up to there, and where and why the run would stop:
// the reasons stand in the log above.
RunOutcome Run::finish_preview_stopped(RunOutcome outcome) {
    set_pointer(mouse_pointer::normal);
    if (preview_report_) {
        log_preview_report();
        const QString source = preview_report_->source_under_way().value_or(QString());
        log(QString());
        log(get_label(label::run_would_stop_here) + u' ' +
            (source.isEmpty() ? QString() : source + QStringLiteral(": ")) +
            outcome_words(outcome));
    }
    log(get_label(label::preview_ended));
    front_end().protocol_print_shown_rows();
    return outcome;
}

void Run::log_preview_report() {
    log(QString());
    const QString on_server = mandant_name_on_server(s_.target_mandant_key).value_or(QString());
    // Nothing was deleted: the server still holds what the run would replace.
    std::vector<ReplacedOnServer> replaced;
    for (const PreviewReplaced& what : preview_scope_->record().replaced) {
        replaced.push_back({mandant_name_on_server(what.mandant_key).value_or(QString()),
                            held_bookings(what.mandant_key, what.fiscal_year_key,
                                          contract::consolidation_origin)});
    }
    for (const QString& line : preview_report_->lines(s_, on_server, replaced)) {
        log(line);
    }
    log(QString());
}

RunOutcome Run::finish_failed(RunOutcome outcome) {
    set_pointer(mouse_pointer::normal);
    // What stands is committed: the status says that the run failed, and the next run deletes it.
    // A run whose lock was lost commits nothing more.
    if (!lock_lost_) {
        commit();
    }
    record_unfinished(run_status::booking_failed, run_status_words(run_status::booking_failed));
    stamp_end(run_status::booking_failed);
    log(QString());
    log(get_label(label::run_ended_with_errors));
    show_message(get_label(label::run_ended_with_errors));
    write_set_at_end();
    end_log();
    return outcome;
}

RunOutcome Run::finish_lock_lost() {
    set_pointer(mouse_pointer::normal);
    record_unfinished(QStringLiteral("lock_lost"), run_status_words(run_status::interrupted));
    stamp_end(run_status::interrupted);
    log(QString());
    log(get_label(label::run_ends_run_again));
    write_set_at_end();
    end_log();
    return RunOutcome::locked_by_other_run;
}

void Run::finish_stopped() {
    set_pointer(mouse_pointer::normal);
    const bool committed = commit();
    record_unfinished(QStringLiteral("stopped"), run_status_words(run_status::interrupted));
    stamp_end(run_status::interrupted);
    log(QString());
    log(get_label(label::run_stopped_on_request));
    if (!committed) {
        log(get_label(label::bookings_not_committed));
    }
    if (!preview_) {
        write_set_at_end();
    }
    end_log();
}

bool Run::write_set_at_end() {
    const bool written = write_saveset(s_, file_path_);
    if (written) {
        modified_ = false;
    } else {
        // The outcome stays in the editor, marked as not saved; the user is told where.
        log(get_label(label::set_not_saved) + u' ' + file_path_);
        show_message(get_label(label::set_not_saved) + u'\n' + file_path_, Buttons::ok_only,
                     Icon::critical);
        modified_ = true;
    }
    view_.show_set(s_);
    return written;
}

void Run::end_log() {
    do_log(QString(), log_mode::end_run, s_.log_path, s_.write_log_file, s_.show_log_window);
    log_started_ = false;
    set_pointer(mouse_pointer::normal);
}

RunOutcome Run::go() {
    run_progress().begin_run(static_cast<int>(s_.source_mandants.size()));
    RunOutcome outcome = RunOutcome::stopped_before_booking;
    try {
        outcome = go_through();
    } catch (...) {
        show_error(view_.command_name(), current_exception_as_run_time_error());
        outcome = *failed_stop();
    }
    try {
        outcome = end_stopped(outcome);
    } catch (...) {
        show_error(view_.command_name(), current_exception_as_run_time_error());
        if (outcome == RunOutcome::succeeded) {
            outcome = RunOutcome::booking_failed;
        }
    }
    if (log_started_) {
        end_log();
    }
    fill_summary();
    if (caller_summary_) {
        *caller_summary_ = summary_;
    }
    return outcome;
}

void Run::fill_summary() {
    // Once: the run's end message fills it before the run ends, and nothing changes after.
    if (!logged_ || summary_.started) {
        return;
    }
    summary_.started = true;
    summary_.mandant_key = s_.target_mandant_key;
    const QString set_name = s_.target_name1.trimmed();
    const QString name = mandant_name_on_server(s_.target_mandant_key).value_or(set_name);
    summary_.mandant_name = name;
    summary_.set_mandant_name = name == set_name ? QString() : set_name;
    summary_.log_path = s_.write_log_file != 0 ? s_.log_path : QString();
    summary_.set_path = QFileInfo(file_path_).absoluteFilePath();
    summary_.proof_verdict = proof_ && !proof_->empty() ? proof_->verdict() : QString();
}

void Run::show_end_message(const QString& text, Icon icon, RunOutcome outcome) {
    fill_summary();
    summary_.outcome = outcome;
    MessageBoxRequest request;
    request.text = text;
    request.icon = icon;
    if (summary_.started) {
        request.summary = run_summary_lines(summary_);
    }
    front_end().message_box(request);
}

RunOutcome Run::go_through() {
    if (const Stop stopped = start()) {
        return *stopped;
    }
    const int bookmark = view_.current_row();
    bool success = false;
    if (const Stop stopped = book_sources(success)) {
        return *stopped;
    }
    view_.set_current_row(bookmark);
    set_pointer(mouse_pointer::normal);
    log(QString());
    log(asterisks);
    log(QString());
    return finish(success);
}

RunOutcome Run::end_stopped(RunOutcome outcome) {
    if (!log_started_) {
        return outcome; // nothing was logged, locked or changed
    }
    if (preview_) {
        return finish_preview_stopped(outcome);
    }
    if (outcome == RunOutcome::stopped_on_request) {
        finish_stopped();
        return outcome;
    }
    if (lock_lost_) {
        return finish_lock_lost();
    }
    if (changed_ &&
        (outcome == RunOutcome::booking_failed || outcome == RunOutcome::stopped_while_booking)) {
        return finish_failed(outcome);
    }
    if (!recorded_) {
        record_unfinished(QStringLiteral("stopped_before_change"),
                          get_label(label::stopped_nothing_changed));
    }
    return outcome;
}

// Everything before the first booking: the checks, the login, the log, the locks, the periods
// and the consolidation Mandant.
Stop Run::start() {
    if (const Stop stopped = check_dates()) {
        return stopped;
    }
    if (const Stop stopped = save_unsaved_changes()) {
        return stopped;
    }
    set_pointer(mouse_pointer::hourglass);
    if (!check_saveset(s_)) {
        return stop();
    }
    sources_ = s_.source_mandants;
    rules_ = s_.rules;
    started_ = now();
    s_.last_run_duration = format_date_time(started_, QStringLiteral("hh:mm:ss"));
    view_.show_set(s_);
    // One login a run: a second one could open the database anew, and with it end the run lock
    // the run takes below.
    if (!login()) {
        return stop();
    }
    const QString log_folder = dir_of_path(s_.log_path);
    if (!dir_exists(log_folder)) {
        show_message(s_.log_path + u'\n' + get_label(label::log_folder_missing), Buttons::ok_only,
                     Icon::exclamation);
        return stop();
    }
    if (const Stop stopped = check_log_target()) {
        return stopped;
    }
    if (const Stop stopped = lock_run()) {
        return stopped;
    }
    do_log((preview_ ? get_label(label::preview) : get_label(label::run_started_with_set)) + u' ' +
               file_path_,
           log_mode::begin_run, s_.log_path, s_.write_log_file, s_.show_log_window);
    log_started_ = true;
    logged_ = true;
    if (preview_) {
        // No file is written: the window names the set the preview is of.
        front_end().protocol_caption(get_label(label::preview) + QStringLiteral(" - ") +
                                     file_path_);
    }
    log_dead_runs_leftovers();
    if (const Stop stopped = start_preview()) {
        return stopped;
    }
    QString active;
    bool failed = false;
    read_act_ces(active, failed);
    if (failed) {
        return stop();
    }
    if (active != s_.profile_name) {
        s_.profile_name = active;
    }
    for (int row = 0; row < static_cast<int>(sources_.size()); ++row) {
        view_.set_row_style(row, 0, 6, QStringLiteral("lnormal"));
    }
    if (const Stop stopped = check_rates()) {
        return stopped;
    }
    if (const Stop stopped = check_eliminations()) {
        return stopped;
    }
    show_wait_msg(true, get_label(label::checking_source_periods), get_label(label::please_wait));
    log(get_label(label::checking_source_periods));
    if (const Stop stopped = check_periods()) {
        return stopped;
    }
    // Everything the run needs is there before anything is changed.
    if (const Stop stopped = prepare_working_folder()) {
        return stopped;
    }
    if (const Stop stopped = check_mapping()) {
        return stopped;
    }
    if (const Stop stopped = prepare_target()) {
        return stopped;
    }
    if (!preview_) {
        proof_.emplace(s_.write_log_file != 0 ? proof_csv_path(s_.log_path) : QString());
    }
    if (!rules_.eliminations.rules.empty()) {
        const auto [periodicity, last_period] =
            booked_periods(s_.periodicity_code, s_.cutoff_period);
        ledger_.emplace(rules_.eliminations, periodicity, last_period);
    }
    return go_on;
}

Stop Run::check_eliminations() {
    const std::optional<QString> problem = elimination_problem(rules_.eliminations, sources_);
    if (!problem) {
        return go_on;
    }
    log(*problem);
    log(get_label(label::eliminations_stopped));
    show_message(get_label(label::eliminations_stopped) + u'\n' + *problem, Buttons::ok_only,
                 Icon::exclamation);
    return stop();
}

Stop Run::check_rates() {
    const std::vector<MissingRate> missing =
        missing_rates(rules_, sources_, s_.periodicity_code, s_.cutoff_period);
    if (missing.empty()) {
        return go_on;
    }
    const QString named = missing_rates_line(missing);
    log(named);
    log(get_label(label::missing_rate_stopped));
    show_message(get_label(label::missing_rate_stopped) + u'\n' + named, Buttons::ok_only,
                 Icon::exclamation);
    return stop();
}

Stop Run::check_mapping() {
    if (!rules_.strict) {
        return go_on;
    }
    bool complete = true;
    for (const SourceMandant& source : sources_) {
        if (!remove_working_files(value_file_name)) {
            raise_error(error_number::path_file_access_error, working_folder_->path());
        }
        const SourceValues values =
            write_source_values(s_.stored_user, s_.stored_password, source, value_file_name);
        if (!values.complete) {
            return stop();
        }
        BookingArguments booking = booking_arguments(source, 0);
        std::vector<MissingEntry> missing = unmapped_entries(booking);
        if (!missing.empty()) {
            log_unmapped(source.mandant_text, std::move(missing));
            complete = false;
        }
    }
    if (complete) {
        return go_on;
    }
    log(get_label(label::strict_mapping_stopped));
    show_message(get_label(label::strict_mapping_stopped), Buttons::ok_only, Icon::exclamation);
    return stop();
}

Stop Run::prepare_working_folder() {
    working_folder_.emplace(program_info().debug_level >= 98);
    if (!working_folder_->is_valid()) {
        show_message(get_label(label::working_files_of_run) + u'\n' + working_folder_->error(),
                     Buttons::ok_only, Icon::critical);
        log(get_label(label::working_files_of_run) + u' ' + working_folder_->error());
        return stop();
    }
    if (program_info().debug_level >= 98) {
        log(get_label(label::working_files_of_run) + u' ' + working_folder_->path());
    }
    return go_on;
}

// From here on the server objects answer every write themselves.
Stop Run::start_preview() {
    if (!preview_) {
        return go_on;
    }
    preview_scope_.emplace();
    if (!preview_scope_->is_active()) {
        return stop();
    }
    preview_report_.emplace(preview_scope_->record(), preview_bookings_);
    return go_on;
}

} // namespace

RunOutcome run_consolidation(ConsolidationSet& given_set, QString& given_path, bool& given_modified,
                             RunView& given_view, RunMode mode,
                             const PreviewBookingObserver& preview_bookings, RunSummary* summary) {
    if (run_under_way()) {
        show_message(get_label(label::run_already_active), Buttons::ok_only, Icon::exclamation);
        return RunOutcome::already_running;
    }
    run_under_way() = true;
    clear_stop_request();
    arm_stop_signals(true);
    RunOutcome outcome = RunOutcome::stopped_before_booking;
    // A preview works on a copy: the editor's set, file and log stay as they are.
    const bool preview = mode == RunMode::preview;
    ConsolidationSet copy;
    QString copied_path = given_path;
    bool copied_modified = given_modified;
    PreviewRunView preview_view(given_view);
    if (preview) {
        copy = given_set;
        copy.write_log_file = 0;
        copy.show_log_window = 1;
    }
    ConsolidationSet& set = preview ? copy : given_set;
    QString& file_path = preview ? copied_path : given_path;
    bool& modified = preview ? copied_modified : given_modified;
    RunView& view = preview ? static_cast<RunView&>(preview_view) : given_view;
    {
        Run run(set, file_path, modified, view, mode, preview_bookings,
                preview ? nullptr : summary);
        outcome = run.go();
    }
    run_progress().end_run();
    if (summary && !preview) {
        summary->outcome = outcome;
    }
    arm_stop_signals(false);
    set_pointer(mouse_pointer::normal);
    run_under_way() = false;
    return outcome;
}

bool run_is_under_way() {
    return run_under_way();
}

} // namespace velukons
