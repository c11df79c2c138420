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
    auto loaded = load_set(path);
    if (const int* code = std::get_if<int>(&loaded)) {
        failed = *code;
        return std::nullopt;
    }
    QStringList skipped;
    std::vector<RunRecord> records =
        read_run_records(std::get<LoadedSet>(loaded).set.log_path, &skipped);
    for (const QString& file : skipped) {
        std::fprintf(stderr, "velukons-cli: %s %s\n",
                     qUtf8Printable(get_label(label::skipped_unreadable)), qUtf8Printable(file));
    }
    return records;
}

const RunRecord* record_named(const std::vector<RunRecord>& records, const QString& id) {
    for (const RunRecord& record : records) {
        if (record.id == id) {
            return &record;
        }
    }
    return nullptr;
}

} // namespace

int cli_history(const QStringList& arguments) {
    if (arguments.size() != 1) {
        return cli_fail(QStringLiteral("usage: history SET.kno"), 2);
    }
    int failed = 0;
    const auto records = history_of(arguments[0], failed);
    if (!records) {
        return failed;
    }
    std::printf("%s\t%s\t%s\t%s\t%s\n", qUtf8Printable(get_label(label::run)),
                qUtf8Printable(get_label(label::end)), qUtf8Printable(get_label(label::result)),
                qUtf8Printable(get_label(label::bookings)), qUtf8Printable(get_label(label::sum)));
    for (const RunRecord& record : *records) {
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

int cli_diff(const QStringList& arguments) {
    const QString diff_usage =
        QStringLiteral("usage: diff SET.kno [RUN_A RUN_B] [--accounts] [--chart FILE]");
    QStringList names = arguments;
    const ChangeGrain grain = names.removeAll(QStringLiteral("--accounts")) > 0
                                  ? ChangeGrain::account
                                  : ChangeGrain::entry;
    QString chart;
    if (const qsizetype at = names.indexOf(QStringLiteral("--chart")); at >= 0) {
        if (at + 1 >= names.size()) {
            return cli_fail(diff_usage, 2);
        }
        chart = names[at + 1];
        names.remove(at, 2);
    }
    if (names.size() != 1 && names.size() != 3) {
        return cli_fail(diff_usage, 2);
    }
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
        for (const auto& [record, id] : {std::pair{before, names[1]}, {after, names[2]}}) {
            if (!record) {
                return cli_fail(QStringLiteral("no recorded run %1 (velukons-cli history %2)")
                                    .arg(id, names[0]));
            }
        }
    } else {
        // The newest run that booked every source: one that stopped left sources out.
        for (auto record = records->rbegin(); record != records->rend() && !after; ++record) {
            if (booked_every_source(*record)) {
                after = &*record;
            }
        }
        before = after ? previous_run(*records, *after) : nullptr;
    }
    if (!before || !after) {
        return cli_fail(get_label(label::no_earlier_run));
    }
    std::printf("%s %s (%s) -> %s\n", qUtf8Printable(get_label(label::changes_since_run_of)),
                qUtf8Printable(shown_time(before->finished)), qUtf8Printable(before->id),
                qUtf8Printable(after->id));
    for (const QString& line : change_report_lines(compare_runs(*before, *after, grain), true)) {
        std::printf("%s\n", qUtf8Printable(line));
    }
    return chart.isEmpty() ? 0 : write_chart(run_figures(*after, before), chart);
}

} // namespace velukons
