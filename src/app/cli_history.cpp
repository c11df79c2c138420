/*
 * Lists the recorded runs of a set, or reports what changed between two of them. Both commands
 * begin with history_of, which loads the set to learn its log path and reads the records from
 * there. The records stay in one vector while execute runs, and diff works with pointers into it.
 * Results go to stdout and notes on skipped files to stderr, so the output can be piped.
 */
#include "app/cli_history.h"

#include "app/cli_set_commands.h"
#include "common/labels.h"
#include "platform/locale_format.h"
#include "run/change_report.h"
#include "run/run_figures.h"
#include "run/run_history.h"

#include <QFileInfo>
#include <cstdio>

namespace velukons {
namespace {

// The history of the set at path; nullopt (and the exit code in failed) when there is no set.
std::optional<std::vector<RunRecord>> history_of(const QString& path, int& failed) {
    // load_set answers either the set or an exit code, which is passed on unchanged. On success
    // failed is left alone, so a caller must test the optional and not the code.
    auto loaded = load_set(path);
    if (const int* code = std::get_if<int>(&loaded)) {
        failed = *code;
        return std::nullopt;
    }
    QStringList skipped;
    std::vector<RunRecord> records =
        read_run_records(std::get<LoadedSet>(loaded).set.log_path, &skipped);
    // A record that cannot be read is named but does not end the command; the remaining ones are
    // still used.
    for (const QString& file : skipped) {
        std::fprintf(stderr, "velukons-cli: %s %s\n",
                     qUtf8Printable(get_label(label::skipped_unreadable)), qUtf8Printable(file));
    }
    return records;
}

// The answer points into records, so the vector must outlive it and must not change meanwhile. The
// id has to match exactly, case included; null means there is no such run.
const RunRecord* record_named(const std::vector<RunRecord>& records, const QString& id) {
    for (const RunRecord& record : records) {
        if (record.id == id) {
            return &record;
        }
    }
    return nullptr;
}

const CommandOption accounts_option{QStringLiteral("accounts"),
                                    QStringLiteral("sum the changes up per account")};

class HistoryCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("history"); }
    QString summary() const override {
        return QStringLiteral("list the runs recorded beside the set's log, oldest first");
    }
    std::vector<CommandArgument> arguments() const override { return {set_argument()}; }

    int execute(const QCommandLineParser& parser) override {
        int failed = 0;
        // Relies on the set argument being present, so the argument count has to be checked before
        // execute is called.
        const auto records = history_of(parser.positionalArguments()[0], failed);
        if (!records) {
            return failed;
        }
        std::printf("%s\t%s\t%s\t%s\t%s\n", qUtf8Printable(get_label(label::run)),
                    qUtf8Printable(get_label(label::end)), qUtf8Printable(get_label(label::result)),
                    qUtf8Printable(get_label(label::bookings)),
                    qUtf8Printable(get_label(label::sum)));
        for (const RunRecord& record : *records) {
            // What was booked without proof is kept apart from the sources and has to be added: 3
            // unproved bookings and two sources with 10 and 5 give 18.
            qint64 bookings = record.unproved_bookings;
            double total = record.unproved_total;
            for (const HistorySource& source : record.sources) {
                bookings += source.bookings;
                total += source.booked_total;
            }
            std::printf("%s\t%s\t%s\t%lld\t%s\n", qUtf8Printable(record.id),
                        qUtf8Printable(shown_time(record.finished)), qUtf8Printable(record.status),
                        static_cast<long long>(bookings), qUtf8Printable(format_amount(total)));
        }
        return 0;
    }
};

class DiffCommand final : public Command {
public:
    QString name() const override { return QStringLiteral("diff"); }
    QString summary() const override {
        return QStringLiteral(
            "what changed between two recorded runs (default: the newest that booked every "
            "source and the successful one before), per cost centre or cost object");
    }
    std::vector<CommandArgument> arguments() const override {
        return {
            set_argument(),
            {QStringLiteral("RUN_A"), QStringLiteral("the earlier run, as history lists it"), true},
            {QStringLiteral("RUN_B"), QStringLiteral("the later run"), true}};
    }
    // execute tells apart just three names and fewer. A single run name would silently get the
    // default comparison, so it has to be refused beforehand.
    bool optional_arguments_together() const override { return true; }
    std::vector<CommandOption> options() const override {
        return {accounts_option, chart_file_option()};
    }

    int execute(const QCommandLineParser& parser) override {
        const QStringList names = parser.positionalArguments();
        const ChangeGrain grain =
            accounts_option.is_set(parser) ? ChangeGrain::account : ChangeGrain::entry;
        const QString chart = chart_file_option().value_in(parser);
        int failed = 0;
        const auto records = history_of(names[0], failed);
        if (!records) {
            return failed;
        }
        const RunRecord* before = nullptr;
        const RunRecord* after = nullptr;
        if (names.size() == 3) {
            before = record_named(*records, names[1]);
            after = record_named(*records, names[2]);
            // Each pointer is paired with the id as typed, so that the message can name the run
            // that was not found.
            for (const auto& [record, id] : {std::pair{before, names[1]}, {after, names[2]}}) {
                if (!record) {
                    return cli_fail(QStringLiteral("no recorded run %1 (velukons-cli history %2)")
                                        .arg(id, names[0]));
                }
            }
        } else {
            // The newest run that booked every source: one that stopped left sources out.
            for (auto record = records->rbegin(); record != records->rend() && !after; ++record) {
                // The records run from oldest to newest, so the search goes backwards. With runs
                // A, B and C, where C stopped early, B becomes the later run and the earlier one
                // is sought before B.
                if (booked_every_source(*record)) {
                    // Takes the address of the record itself, not of the iterator; a set pointer
                    // also ends the loop.
                    after = &*record;
                }
            }
            before = after ? previous_run(*records, *after) : nullptr;
        }
        // Reached with a null pointer only when the runs were chosen here, since missing named
        // runs have already returned.
        if (!before || !after) {
            return cli_fail(get_label(label::no_earlier_run));
        }
        std::printf("%s %s (%s) -> %s\n", qUtf8Printable(get_label(label::changes_since_run_of)),
                    qUtf8Printable(shown_time(before->finished)), qUtf8Printable(before->id),
                    qUtf8Printable(after->id));
        for (const QString& line :
             change_report_lines(compare_runs(*before, *after, grain), true)) {
            std::printf("%s\n", qUtf8Printable(line));
        }
        // The charts show the later run with the earlier one for comparison; their exit code
        // becomes the command's.
        return chart.isEmpty() ? 0 : write_chart(run_figures(*after, before), chart);
    }
};

} // namespace

std::unique_ptr<Command> history_command() {
    return std::make_unique<HistoryCommand>();
}

std::unique_ptr<Command> diff_command() {
    return std::make_unique<DiffCommand>();
}

} // namespace velukons
