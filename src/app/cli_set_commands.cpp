/*
 * Loads, shows, checks, changes and runs consolidation set files for the command line, and
 * supplies the file, error and chart helpers that other commands share. Everything starts from
 * load_set, which gives either the set or an exit code whose message is already on stderr. Changes
 * pass through change_set_file, which keeps a lock from before loading until after saving. A run
 * hands the set to run_consolidation and turns its outcome into an exit code; the run command must
 * have its answers and front end in place before that.
 */
#include "app/cli_set_commands.h"

#include "app/cli_rules.h"
#include "charts/figure_views.h"
#include "common/labels.h"
#include "common/run_file_lock.h"
#include "platform/atomic_file.h"
#include "platform/console_front_end.h"
#include "platform/run_time_error.h"
#include "run/run_driver.h"
#include "run/source_rules_of.h"
#include "server/server_login.h"
#include "server_state.h"
#include "set/set_file.h"
#include "set/set_members.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace velukons {

// Tests from the general to the particular, so the user learns the first reason that applies: no
// such file, not readable, not a set, not loadable. Warnings do not stop the load; they go to
// stderr, which keeps them out of the JSON that show writes to stdout.
std::variant<LoadedSet, int> load_set(const QString& path) {
    // What the user is told about the set speaks the program's language.
    const auto fail_with = [&path](LabelId label) {
        return cli_fail(get_label(label) + u' ' + path);
    };
    if (!QFileInfo(path).isFile()) {
        return fail_with(label::no_set_file_at);
    }
    if (!QFileInfo(path).isReadable()) {
        return fail_with(label::file_unreadable);
    }
    if (!is_set_file(path)) {
        return fail_with(label::not_a_set_file);
    }
    LoadedSet loaded;
    QString cut_key;
    if (!open_saveset(path, loaded.set, &loaded.warnings, &cut_key)) {
        // A key set by the failed open names the entry whose value is too long, which says more
        // than the general message for an unreadable file.
        if (!cut_key.isEmpty()) {
            return cli_fail(get_label(label::set_value_too_long) + u' ' + cut_key +
                            QStringLiteral(": ") + path);
        }
        return fail_with(label::file_unreadable);
    }
    for (const QString& warning : loaded.warnings) {
        std::fprintf(stderr, "velukons-cli: warning: %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(warning));
    }
    return loaded;
}

namespace {

// A stored password is never shown, only whether there is one.
bool is_secret(const SetMember& member) {
    // Goes by the member's name as set_members gives it. Both json_of and print_plain depend on
    // this match, so renaming the member there without changing the string here would print the
    // password.
    return qstrcmp(member.name, "stored_password") == 0;
}

QJsonObject json_of(const ConsolidationSet& set) {
    QJsonObject object;
    for (const SetMember& m : set_members()) {
        if (is_secret(m)) {
            object.insert(QLatin1String(m.name), !set.stored_password.isEmpty());
        } else if (const auto* text = std::get_if<QString ConsolidationSet::*>(&m.member)) {
            // text points to a pointer to member, hence two stars: *text is the member pointer,
            // and set.* applies it to this set.
            object.insert(QLatin1String(m.name), set.**text);
        } else {
            // What is neither secret nor text must be an int member; std::get throws if another
            // type is added to the variant without a branch here and in print_plain.
            object.insert(QLatin1String(m.name), set.*std::get<int ConsolidationSet::*>(m.member));
        }
    }
    QJsonArray rows;
    for (const SourceMandant& source : set.source_mandants) {
        QJsonObject row;
        const QStringList fields = source.fields();
        // fields() and field_names() are read in step, so both need source_field_count entries in
        // the same order.
        for (int i = 0; i < source_field_count; ++i) {
            row.insert(SourceMandant::field_names()[i], fields[i]);
        }
        rows.append(row);
    }
    object.insert(QStringLiteral("source_mandants"), rows);
    // The key is left out altogether when the set has no rules, so readers of the JSON must allow
    // for its absence.
    if (!set.rules.empty()) {
        object.insert(QStringLiteral("group_rules"), json_of_rules(set));
    }
    return object;
}

// Shows the same members as json_of but not the group rules, which the rules command prints. The
// sources are numbered from 0 here, whereas --source counts from 1.
void print_plain(const ConsolidationSet& set) {
    QTextStream out(stdout);
    for (const SetMember& m : set_members()) {
        out << m.name << ": ";
        if (is_secret(m)) {
            out << (set.stored_password.isEmpty() ? "no" : "yes");
        } else if (const auto* text = std::get_if<QString ConsolidationSet::*>(&m.member)) {
            out << set.**text;
        } else {
            out << set.*std::get<int ConsolidationSet::*>(m.member);
        }
        out << '\n';
    }
    out << "source_mandants: " << set.source_mandants.size() << '\n';
    for (std::size_t i = 0; i < set.source_mandants.size(); ++i) {
        const QStringList fields = set.source_mandants[i].fields();
        out << "  [" << i << "]\n";
        for (int f = 0; f < source_field_count; ++f) {
            out << "    " << SourceMandant::field_names()[f] << ": " << fields[f] << '\n';
        }
    }
}

// Exit codes of a run, distinct for each way it can end.
constexpr int exit_succeeded = 0;
// Scripts can tell the outcomes apart by these numbers. RunCommand::details repeats them in its
// text, so the two have to be changed together.
constexpr int exit_stopped_before_booking = 3;
constexpr int exit_booking_failed = 4;
constexpr int exit_locked_by_other_run = 5;
constexpr int exit_stopped_on_request = 6;
constexpr int exit_not_saved = 7;
constexpr int exit_proof_differs = 8;

// Matches exactly; an empty result lets the caller report a wrong value instead of taking it for
// no.
std::optional<Answer> yes_or_no(const QString& text) {
    if (text == u"yes") {
        return Answer::yes;
    }
    if (text == u"no") {
        return Answer::no;
    }
    return std::nullopt;
}

const CommandOption json_option{QStringLiteral("json"),
                                QStringLiteral("one JSON object keyed by member names")};
const CommandOption replace_mandant_option{
    QStringLiteral("replace-mandant"),
    QStringLiteral("whether an existing consolidation Mandant the set names is deleted and "
                   "created anew"),
    CommandOption::Value::choice,
    {},
    {QStringLiteral("yes"), QStringLiteral("no")}};
const CommandOption replace_year_option{
    QStringLiteral("replace-year"),
    QStringLiteral("whether its existing fiscal year is deleted and created anew"),
    CommandOption::Value::choice,
    {},
    {QStringLiteral("yes"), QStringLiteral("no")}};
const CommandOption accept_misfits_option{
    QStringLiteral("accept-misfits"),
    QStringLiteral("go on where a BAB does not fit the set's periodicity")};
const CommandOption preview_option{QStringLiteral("preview"),
                                   QStringLiteral("book nothing and report what the run would do")};
const CommandOption chart_option{QStringLiteral("chart"),
                                 QStringLiteral("then write the run's figures and changes as a "
                                                "PNG chart"),
                                 CommandOption::Value::file, QStringLiteral("FILE")};

} // namespace

// Takes the figures of the latest run found in the log and passes them to the overload below. A
// log without a recorded run is an error, and no image is written.
int write_chart(const QString& log_path, const QString& path) {
    RunFigures figures;
    if (!latest_figures(log_path, figures)) {
        return cli_fail(get_label(label::no_run_recorded) + u' ' + log_path);
    }
    return write_chart(figures, path);
}

int write_chart(const RunFigures& figures, const QString& path) {
    if (!write_figures_png(figures, path)) {
        return cli_fail(get_label(label::image_not_writable) + u' ' + path);
    }
    return 0;
}

// Answers the request for a profile without asking anybody: it prints which profile was wanted and
// which names there are, then returns no choice. The wanted name is captured by value because the
// chooser outlives this call.
void install_batch_profile_chooser(const QString& wanted) {
    veluserver::set_profile_chooser([wanted](const QStringList& names, const QString&) {
        std::fprintf(stderr, "velukons-cli: %s\n",
                     qUtf8Printable(unknown_profile_text(wanted, names)));
        return std::optional<QString>();
    });
}

// Returns the code it was given, so a caller can report and leave in one statement, also where its
// result is a variant with an int.
int cli_fail(const QString& message, int exit_code) {
    std::fprintf(stderr, "velukons-cli: %s\n", qUtf8Printable(message));
    return exit_code;
}

int read_command_file(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return cli_fail(get_label(label::file_unreadable) + u' ' + path);
    }
    bytes = file.readAll();
    return 0;
}

int cli_fail_at(const QString& path, const CsvError& error) {
    return cli_fail(QStringLiteral("%1:%2:%3: %4")
                        .arg(path)
                        .arg(error.line)
                        .arg(error.column)
                        .arg(error.problem));
}

int write_command_file(const QString& path, const QByteArray& bytes) {
    if (!write_file_atomically(path, bytes)) {
        return cli_fail(QStringLiteral("%1 could not be written").arg(path));
    }
    return 0;
}

namespace {

class ShowCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("show"); }
    QString summary() const override { return QStringLiteral("print a consolidation set"); }
    std::vector<CommandArgument> arguments() const override { return {set_argument()}; }
    std::vector<CommandOption> options() const override { return {json_option}; }

    int execute(const QCommandLineParser& parser) override {
        auto loaded = load_set(parser.positionalArguments()[0]);
        if (const int* code = std::get_if<int>(&loaded)) {
            return *code;
        }
        const ConsolidationSet& set = std::get<LoadedSet>(loaded).set;
        if (json_option.is_set(parser)) {
            // The temporary byte array lives until the end of the full statement, so the pointer
            // from constData stays valid while fputs reads it.
            std::fputs(QJsonDocument(json_of(set)).toJson(QJsonDocument::Indented).constData(),
                       stdout);
        } else {
            print_plain(set);
        }
        return 0;
    }
};

// Stops at the first problem and reports only that: first the set's own values, then missing
// rates, eliminations and the profile. Nothing is run or saved. Where check_saveset fails, 1 is
// returned without a further message from here.
class CheckCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("check"); }
    QString summary() const override {
        return QStringLiteral("check that a set can be saved and run");
    }
    std::vector<CommandArgument> arguments() const override { return {set_argument()}; }

    int execute(const QCommandLineParser& parser) override {
        const QString path = parser.positionalArguments()[0];
        auto loaded = load_set(path);
        if (const int* code = std::get_if<int>(&loaded)) {
            return *code;
        }
        const ConsolidationSet& set = std::get<LoadedSet>(loaded).set;
        if (!check_saveset(set)) {
            return 1;
        }
        const std::vector<MissingRate> missing =
            missing_rates(set.rules, set.source_mandants, set.periodicity_code, set.cutoff_period);
        if (!missing.empty()) {
            return cli_fail(missing_rates_line(missing));
        }
        if (const auto problem = elimination_problem(set.rules.eliminations, set.source_mandants)) {
            return cli_fail(*problem);
        }
        // AlreadyReported means that the user has seen the message, so it only becomes an exit
        // code.
        try {
            if (const auto unknown =
                    unknown_set_profile(static_cast<qint16>(set.store_profile), set.profile_name)) {
                return cli_fail(*unknown);
            }
        } catch (const AlreadyReported&) {
            return 1;
        }
        std::printf("%s %s\n", qUtf8Printable(get_label(label::set_ready)), qUtf8Printable(path));
        return 0;
    }
};

} // namespace

int change_set_file(const QString& path,
                    const std::function<int(ConsolidationSet&, QStringList& told)>& change) {
    // A run holds the set until it writes its end into it: a change made meanwhile would be
    // lost, and is refused.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path resolves links and relative parts, so different spellings of one file
    // lead to the same lock. It is empty for a file that does not exist; the given path then
    // serves, and load_set reports the missing file.
    RunFileLock lock(canonical.isEmpty() ? path : canonical);
    const RunFileLock::Result result = lock.acquire();
    if (result == RunFileLock::Result::held_by_other) {
        return cli_fail(get_label(label::set_being_run) + u' ' + lock.holder());
    }
    if (result == RunFileLock::Result::failed) {
        return cli_fail(lock.lock_path() + QStringLiteral(": ") + lock.error());
    }
    // Loaded only once the lock is held, so the change builds on what the previous holder wrote.
    // The lock object lives to the end of the function and thus covers the save as well.
    auto loaded = load_set(path);
    if (const int* code = std::get_if<int>(&loaded)) {
        return *code;
    }
    ConsolidationSet& set = std::get<LoadedSet>(loaded).set;
    QStringList told;
    // Any code but 0 leaves before the save, so a change may fail halfway and the file still keeps
    // its former content.
    if (const int code = change(set, told)) {
        return code;
    }
    if (!write_saveset(set, path)) {
        return cli_fail(get_label(label::set_not_saved) + u' ' + path);
    }
    // Printed after the save, so that no line claims a change the file did not take.
    for (const QString& line : told) {
        std::printf("%s\n", qUtf8Printable(line));
    }
    return 0;
}

// Expects the front end to be installed already, as questions during the run go there. The profile
// chooser is set before the run starts, with an empty name where the set uses no stored profile.
int run_set_file(const QString& path, RunMode mode) {
    auto loaded = load_set(path);
    if (const int* code = std::get_if<int>(&loaded)) {
        return *code;
    }
    ConsolidationSet& set = std::get<LoadedSet>(loaded).set;
    install_batch_profile_chooser(set.store_profile != 0 ? set.profile_name.trimmed() : QString());
    QString file_path = QFileInfo(path).absoluteFilePath();
    bool modified = false;
    PlainRunView view;
    RunSummary summary;
    const RunOutcome outcome =
        run_consolidation(set, file_path, modified, view, mode, {}, &summary);
    // A run that never started has nothing to sum up; its exit code still tells how it ended.
    if (summary.started) {
        std::printf("\n");
        for (const QString& line : run_summary_lines(summary)) {
            std::printf("%s\n", qUtf8Printable(line));
        }
    }
    // Some outcomes share a code: a stop while booking counts as failed booking, and an incomplete
    // record as not saved. The two last cases break to the return below. With no default, a
    // compiler can point out an outcome that was added without a case.
    switch (outcome) {
    case RunOutcome::succeeded:
        return exit_succeeded;
    case RunOutcome::booking_failed:
    case RunOutcome::stopped_while_booking:
        return exit_booking_failed;
    case RunOutcome::locked_by_other_run:
        return exit_locked_by_other_run;
    case RunOutcome::stopped_on_request:
        return exit_stopped_on_request;
    case RunOutcome::not_saved:
    case RunOutcome::record_incomplete:
        return exit_not_saved;
    case RunOutcome::proof_differs:
        return exit_proof_differs;
    case RunOutcome::stopped_before_booking:
    case RunOutcome::already_running:
        break;
    }
    return exit_stopped_before_booking;
}

namespace {

// Collects the answers to the run's questions from the options, so that it can go on unattended,
// then runs the set and, if asked, draws the chart from the log.
class RunCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("run"); }
    QString summary() const override { return QStringLiteral("run the consolidation of a set"); }
    QString details() const override {
        return QStringLiteral(
            "Exits 0 on success, 3 when it stopped before it "
            "changed anything, 4 when it failed after that, 5 when another run holds the set, the "
            "consolidation Mandant or the log, or this run's lock was lost, 6 when stopped by "
            "SIGINT or SIGTERM, 7 when the set, the log or the reconciliation file could not take "
            "the outcome, 8 when the reconciliation found a difference.");
    }
    std::vector<CommandArgument> arguments() const override { return {set_argument()}; }
    std::vector<CommandOption> options() const override {
        return {replace_mandant_option, replace_year_option, accept_misfits_option, preview_option,
                chart_option};
    }

    int execute(const QCommandLineParser& parser) override {
        auto console = std::make_unique<ConsoleFrontEnd>();
        console->set_login_words(get_label(label::login_refused),
                                 get_label(label::server_asks_login));
        for (const auto& [option, question] :
             {std::pair{&replace_mandant_option, Question::replace_mandant},
              std::pair{&replace_year_option, Question::replace_fiscal_year}}) {
            // An option that is not given leaves its question without a prepared answer. A wrong
            // value returns here, before the front end is installed or the run begins.
            if (!option->is_set(parser)) {
                continue;
            }
            const auto answer = yes_or_no(option->value_in(parser));
            if (!answer) {
                return cli_fail(option->dashed() + QStringLiteral(" takes yes or no"), exit_usage);
            }
            console->answer(question, *answer);
        }
        if (accept_misfits_option.is_set(parser)) {
            console->answer(Question::accept_misfits, Answer::yes);
        }
        const RunMode mode = preview_option.is_set(parser) ? RunMode::preview : RunMode::real;
        const QString path = parser.positionalArguments()[0];
        const QString chart = chart_option.value_in(parser);
        // Moves the console away, so every answer has to be set before this line, and the front
        // end has to be in place before run_set_file.
        install_front_end(std::move(console));
        const int code = run_set_file(path, mode);
        if (chart.isEmpty()) {
            return code;
        }
        if (mode == RunMode::preview) {
            // A preview records no run, and the chart shows recorded runs: said, not left to
            // guess.
            std::fprintf(stderr, "velukons-cli: %s %s\n",
                         qUtf8Printable(get_label(label::preview_records_no_figures)),
                         qUtf8Printable(chart));
            return code;
        }
        // Loads the set again because run_set_file keeps its own copy, and the log path is needed
        // here.
        auto loaded = load_set(path);
        if (const int* failed = std::get_if<int>(&loaded)) {
            // The run's own code comes first: a run that ended with 8 returns 8 even if the chart
            // fails too, while after a run with 0 the chart's error is returned. The chart is
            // attempted after a failed run as well.
            return code == 0 ? *failed : code;
        }
        const int charted = write_chart(std::get<LoadedSet>(loaded).set.log_path, chart);
        return code == 0 ? charted : code;
    }
};

} // namespace

CommandArgument set_argument() {
    return {QStringLiteral("SET.kno"), QStringLiteral("the consolidation set file")};
}

// Hands the option out of the unnamed namespace, so that other commands can offer the same --chart
// with the same wording.
CommandOption chart_file_option() {
    return chart_option;
}

std::unique_ptr<Command> show_command() {
    return std::make_unique<ShowCommand>();
}

std::unique_ptr<Command> check_command() {
    return std::make_unique<CheckCommand>();
}

std::unique_ptr<Command> run_command() {
    return std::make_unique<RunCommand>();
}

} // namespace velukons
