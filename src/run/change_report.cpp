/*
 * Compares the records of two runs and reports what moved, as log lines or as a CSV file.
 * compare_runs pairs the sources of both runs by their keys and has changed_totals compare the
 * totals of each pair, by merging sorted lists where it can and by summing into a map otherwise.
 * Changed files, rules and rates are noted beside the amounts. The resulting report is plain data:
 * change_report_lines shortens it for the log, write_change_csv writes its amounts out in full.
 * previous_run_of and previous_run find the run to compare with.
 */
#include "run/change_report.h"

#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/locale_format.h"
#include "set/currency_rates.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace velukons {
namespace {

// The order here is the order of the fields in each row that write_change_csv adds; a column added
// or moved in one place must be added or moved in the other.
const std::vector<LabelId> heading = {label::mandant_heading,
                                      label::change,
                                      label::account_heading,
                                      label::kind,
                                      label::cost_centre_or_object,
                                      label::period,
                                      label::date_heading,
                                      label::before,
                                      label::after,
                                      label::difference};

// Only a change file of this program is replaced or removed: its first row is the heading, in one
// of the program's languages, or the one before cost centres and cost objects had columns.
QList<QByteArray> own_starts() {
    // When the columns change again, the list they replace belongs here as well, or files already
    // written with it are no longer recognised as the program's own.
    const std::vector<LabelId> earlier_heading = {
        label::mandant_heading, label::change, label::account_heading, label::period,
        label::date_heading,    label::before, label::after,           label::difference};
    return csv_headings(heading) + csv_headings(earlier_heading);
}

// Amounts are kept to the cent: a smaller gap is rounding, not a change.
constexpr double smallest_change = 0.005;
// The log's section stays short; the CSV file holds every change.
constexpr std::size_t changes_in_the_log = 10;

using TotalKey = std::tuple<QString, QString, QString, int>; // account, kind, entry, period

// The order in which a record keeps its totals: by account, kind, entry and period, as texts.
int compare_totals(const HistoryTotal& x, const HistoryTotal& y) {
    // The first text that differs decides; the period counts only when account, kind and entry are
    // equal.
    for (const InternedText HistoryTotal::*field :
         {&HistoryTotal::account, &HistoryTotal::kind, &HistoryTotal::entry}) {
        if (!(x.*field == y.*field)) {
            return QString::compare((x.*field).text(), (y.*field).text()) < 0 ? -1 : 1;
        }
    }
    return x.period < y.period ? -1 : x.period > y.period ? 1 : 0;
}

bool in_record_order(const std::vector<HistoryTotal>& totals) {
    // Equal neighbours count as out of order too, because the merge expects a key once per side. A
    // list with duplicates therefore goes to the map, which adds them up. An empty list is in
    // order.
    return std::adjacent_find(totals.begin(), totals.end(),
                              [](const HistoryTotal& x, const HistoryTotal& y) {
                                  return compare_totals(x, y) >= 0;
                              }) == totals.end();
}

// Without entries, kind and entry stay empty, so that the totals of one account and period fall on
// the same key. Both amounts start at 0 and the caller fills in the sides it has.
TotalChange change_of(const HistoryTotal& total, bool by_entry) {
    return {total.account,
            by_entry ? total.kind.text() : QString(),
            by_entry ? total.entry.text() : QString(),
            total.period,
            total.date,
            0,
            0};
}

// Two sources' totals side by side, each in record order: a million totals are compared without
// a map of them all.
std::vector<TotalChange> merged_changes(const std::vector<HistoryTotal>& before,
                                        const std::vector<HistoryTotal>& after) {
    std::vector<TotalChange> moved;
    const auto take = [&moved](TotalChange change) {
        if (std::abs(change.difference()) >= smallest_change) {
            moved.push_back(std::move(change));
        }
    };
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // A negative order takes the total from before alone, a positive one from after alone, and
        // 0 takes both. If before holds 100 for period 1, and after holds 120 for period 1 and 5
        // for period 2 of the same account, the first round gives 100 and 120, the second 0 and 5.
        const int order = b == before.end() ? 1 : a == after.end() ? -1 : compare_totals(*b, *a);
        TotalChange change = change_of(order <= 0 ? *b : *a, true);
        if (order <= 0) {
            change.before = (b++)->amount;
        }
        if (order >= 0) {
            change.after = (a++)->amount;
        }
        take(std::move(change));
    }
    return moved;
}

std::vector<TotalChange> summed_changes(const std::vector<HistoryTotal>& before,
                                        const std::vector<HistoryTotal>& after, bool by_entry) {
    std::map<TotalKey, TotalChange> changes;
    const auto gather = [&](const std::vector<HistoryTotal>& totals, double TotalChange::*side) {
        for (const HistoryTotal& total : totals) {
            TotalChange summed = change_of(total, by_entry);
            // The first total with a key creates the entry and gives it its date; later ones leave
            // the entry in place and only add their amount. Two cost centres with 60 and 40 on one
            // account and period become 100 at account grain.
            TotalChange& change =
                changes
                    .try_emplace({summed.account, summed.kind, summed.entry, total.period},
                                 std::move(summed))
                    .first->second;
            change.*side += total.amount;
        }
    };
    gather(before, &TotalChange::before);
    gather(after, &TotalChange::after);
    std::vector<TotalChange> moved;
    for (auto& [key, change] : changes) {
        // The threshold is applied to the finished sums, so amounts that only moved between
        // entries of an account cancel out at account grain and are not reported.
        if (std::abs(change.difference()) >= smallest_change) {
            moved.push_back(std::move(change));
        }
    }
    return moved;
}

// The source's totals, kept with it or read from its record's file only now, into loaded: of a
// run of a million bookings, one source's at a time.
const std::vector<HistoryTotal>& totals_in(const HistorySource& source,
                                           std::optional<std::vector<HistoryTotal>>& loaded) {
    // The reference returned points into source or into loaded, so both must outlive its use. A
    // record whose totals cannot be read ends the comparison with an exception; taken as empty, it
    // would make its totals look newly added or dropped.
    if (!source.load_totals) {
        return source.totals;
    }
    loaded = source.load_totals();
    if (!loaded) {
        throw UnreadableRecord{};
    }
    return *loaded;
}

std::vector<TotalChange> changed_totals(const HistorySource& before_source,
                                        const HistorySource& after_source, ChangeGrain grain) {
    // Each side needs a holder of its own, as loading the second into the same one would overwrite
    // the totals the first reference points to. Both are released on return, before the next pair
    // of sources is loaded.
    std::optional<std::vector<HistoryTotal>> before_loaded;
    std::optional<std::vector<HistoryTotal>> after_loaded;
    const std::vector<HistoryTotal>& before = totals_in(before_source, before_loaded);
    const std::vector<HistoryTotal>& after = totals_in(after_source, after_loaded);
    const bool by_entry = grain == ChangeGrain::entry;
    // The merge pairs single totals and cannot add several up, so account grain takes the map even
    // when both lists are in order.
    std::vector<TotalChange> moved = by_entry && in_record_order(before) && in_record_order(after)
                                         ? merged_changes(before, after)
                                         : summed_changes(before, after, by_entry);
    // The largest movements come first, whatever their sign, so the log's short list shows the
    // most important ones. Equal amounts keep their order by account, kind, entry and period.
    std::stable_sort(moved.begin(), moved.end(), [](const TotalChange& x, const TotalChange& y) {
        return std::abs(x.difference()) > std::abs(y.difference());
    });
    return moved;
}

// Records written before the history kept cost centres and cost objects know only accounts.
bool kept_by_entry(const RunRecord& record) {
    return std::all_of(record.sources.begin(), record.sources.end(), [](const HistorySource& s) {
        // Totals still in a file are judged by the flag kept with the source, without loading
        // them. For totals in memory, a single one without a kind is enough to say no; a source
        // without totals does not count against the record.
        return s.load_totals ? s.totals_by_entry
                             : std::all_of(s.totals.begin(), s.totals.end(),
                                           [](const HistoryTotal& t) { return !t.kind.isEmpty(); });
    });
}

QString source_key(const HistorySource& source) {
    return source.mandant_key + u'/' + source.fiscal_year_key;
}

QString kind_text(SourceChange::Kind kind) {
    switch (kind) {
    case SourceChange::Kind::changed:
        return get_label(label::changed);
    case SourceChange::Kind::added:
        return get_label(label::new_entry);
    case SourceChange::Kind::removed:
        return get_label(label::dropped);
    case SourceChange::Kind::unchanged:
        break;
    }
    return QString();
}

// Only where the source was translated in both runs in the same currency: another currency is
// another rule.
std::vector<RateChange> changed_rates(const HistorySource& before, const HistorySource& after) {
    std::vector<RateChange> changes;
    // The second test also covers a source that has a currency before and none after.
    if (before.currency.isEmpty() || before.currency != after.currency) {
        return changes;
    }
    std::map<int, RateChange> by_period;
    for (const auto& [period, rate] : before.rates) {
        // A period that has no rate in the later run keeps 0 as its after side, which rate_shown
        // prints as a dash.
        by_period[period] = {period, rate, 0};
    }
    for (const auto& [period, rate] : after.rates) {
        // A period missing from the earlier run is created here, which is why its number has to be
        // set as well.
        RateChange& change = by_period[period];
        change.period = period;
        change.after = rate;
    }
    for (const auto& [period, change] : by_period) {
        // Rates are compared exactly, without the tolerance that amounts have.
        if (change.before != change.after) {
            changes.push_back(change);
        }
    }
    return changes;
}

QString rate_shown(double rate) {
    return rate > 0 ? rate_display(rate) : QStringLiteral("-");
}

} // namespace

ChangeReport compare_runs(const RunRecord& before, const RunRecord& after, ChangeGrain grain) {
    // If only one record knows cost centres, its keys would never match those of the other, and an
    // unmoved amount would appear once as gone and once as new. Both sides are therefore compared
    // by account.
    if (!kept_by_entry(before) || !kept_by_entry(after)) {
        grain = ChangeGrain::account;
    }
    ChangeReport report;
    report.before_id = before.id;
    report.after_id = after.id;
    // Holds the earlier sources not matched yet, as pointers into before, which stays unchanged
    // throughout.
    std::map<QString, const HistorySource*> earlier;
    for (const HistorySource& source : before.sources) {
        earlier[source_key(source)] = &source;
    }
    // An empty counterpart for a source found in one run only: its totals are then compared with
    // 0.
    const HistorySource none;
    for (const HistorySource& source : after.sources) {
        SourceChange change;
        change.mandant_text = source.mandant_text;
        change.eliminations = is_eliminations(source);
        const auto found = earlier.find(source_key(source));
        if (found == earlier.end()) {
            change.kind = SourceChange::Kind::added;
            change.changes = changed_totals(none, source, grain);
        } else {
            const HistorySource& old = *found->second;
            change.bab_changed = old.value_file_sha256 != source.value_file_sha256 ||
                                 old.account_file_sha256 != source.account_file_sha256;
            change.rules_changed = old.rules_sha256 != source.rules_sha256;
            change.rates_changed = changed_rates(old, source);
            if (!change.rates_changed.empty()) {
                change.currency = source.currency;
            }
            change.changes = changed_totals(old, source, grain);
            // A source can count as changed without a single moved total, for instance when its
            // file was replaced by one with the same sums.
            change.kind = change.bab_changed || change.rules_changed ||
                                  !change.rates_changed.empty() || !change.changes.empty()
                              ? SourceChange::Kind::changed
                              : SourceChange::Kind::unchanged;
            earlier.erase(found);
        }
        report.sources.push_back(std::move(change));
    }
    // What is left in the map was dropped. The loop goes over the record rather than the map, so
    // that these sources appear in the record's order and not sorted by key.
    for (const HistorySource& source : before.sources) {
        if (earlier.count(source_key(source)) == 0) {
            continue;
        }
        SourceChange change;
        change.kind = SourceChange::Kind::removed;
        change.mandant_text = source.mandant_text;
        change.changes = changed_totals(source, none, grain);
        report.sources.push_back(std::move(change));
    }
    return report;
}

bool is_previous_run(const RunRecord& record, const RunRecord& after) {
    return record.id < after.id && record.outcome == u"succeeded" &&
           record.set_path == after.set_path && record.mandant_key == after.mandant_key &&
           record.fiscal_year_key == after.fiscal_year_key;
}

std::optional<RunRecord> previous_run_of(const QString& log_path, const RunRecord& after,
                                         QStringList* skipped) {
    // The totals stay in their file for now; changed_totals loads them source by source when the
    // runs are compared.
    return newest_run_record(
        log_path, after.id,
        [&after](const RunRecord& record) { return is_previous_run(record, after); }, skipped,
        Totals::left_in_file);
}

const RunRecord* previous_run(const std::vector<RunRecord>& records, const RunRecord& after) {
    const RunRecord* previous = nullptr;
    for (const RunRecord& record : records) {
        if (is_previous_run(record, after)) {
            // The last match wins, so the records must run from oldest to newest for this to be
            // the latest earlier run. The pointer leads into records and is valid only as long as
            // that vector is not altered; it is null when nothing matches.
            previous = &record;
        }
    }
    return previous;
}

QStringList change_report_lines(const ChangeReport& report, bool every_change) {
    const std::size_t shown =
        every_change ? std::numeric_limits<std::size_t>::max() : changes_in_the_log;
    QStringList out;
    for (const SourceChange& source : report.sources) {
        if (source.kind == SourceChange::Kind::unchanged) {
            continue;
        }
        QString line = source.mandant_text + QStringLiteral(": ") + kind_text(source.kind);
        // Said only of a changed source, where it tells the reader that the cause lies elsewhere,
        // in the mapping or the rates.
        if (source.kind == SourceChange::Kind::changed && !source.bab_changed &&
            !source.eliminations) {
            line += QStringLiteral(" (") + get_label(label::bab_unchanged) + u')';
        }
        if (source.rules_changed) {
            line += QStringLiteral(" (") +
                    get_label(source.eliminations ? label::elimination_rules_changed
                                                  : label::mapping_changed) +
                    u')';
        }
        out << line;
        for (const RateChange& rate : source.rates_changed) {
            out << QStringLiteral("  ") + get_label(label::rate_changed) + u' ' + source.currency +
                       u' ' + get_label(label::period) + u' ' + QString::number(rate.period) +
                       QStringLiteral(": ") + get_label(label::before) + u' ' +
                       rate_shown(rate.before) + QStringLiteral(", ") + get_label(label::after) +
                       u' ' + rate_shown(rate.after);
        }
        for (std::size_t i = 0; i < source.changes.size() && i < shown; ++i) {
            const TotalChange& c = source.changes[i];
            QString where = get_label(label::account_heading) + u' ' + c.account;
            // Changes compared by account have no kind, and their line names the account alone.
            if (!c.kind.isEmpty()) {
                where += QStringLiteral(", ") + get_label(label::kind) + u' ' + c.kind +
                         QStringLiteral(", ") + get_label(label::cost_centre_or_object) + u' ' +
                         c.entry;
            }
            out << QStringLiteral("  ") + where + QStringLiteral(", ") + get_label(label::period) +
                       u' ' + QString::number(c.period) + QStringLiteral(" (") + c.date +
                       QStringLiteral("): ") + get_label(label::before) + u' ' +
                       format_amount(c.before) + QStringLiteral(", ") + get_label(label::after) +
                       u' ' + format_amount(c.after) + QStringLiteral(", ") +
                       get_label(label::difference) + u' ' + format_amount(c.difference());
        }
        // With 14 changes the log gets ten lines and then one that gives the remaining 4. When
        // every change is wanted the limit is the largest possible size and this line never
        // appears.
        if (source.changes.size() > shown) {
            out << QStringLiteral("  ") + get_label(label::more_changes_in_csv) + u' ' +
                       QString::number(source.changes.size() - shown);
        }
    }
    // Reached when the report has no sources or only unchanged ones, so the log section is never
    // blank.
    if (out.isEmpty()) {
        out << get_label(label::no_change);
    }
    return out;
}

bool write_change_csv(const QString& path, const ChangeReport& report) {
    QString text;
    const auto add_row = [&text](const QStringList& fields) { text += csv_row(fields); };
    add_row(csv_heading(heading));
    const QChar point = QLocale().decimalPoint().front();
    // Only moved totals make rows: a source whose rules or rates changed without moving an amount
    // appears in the log but not in the file.
    for (const SourceChange& source : report.sources) {
        for (const TotalChange& c : source.changes) {
            add_row({source.mandant_text, kind_text(source.kind), c.account, c.kind, c.entry,
                     QString::number(c.period), c.date, csv_amount(c.before, point),
                     csv_amount(c.after, point), csv_amount(c.difference(), point)});
        }
    }
    // The known headings go along so that a file at this path that begins differently is left
    // alone; the caller learns from the result whether the file was written.
    return replace_own_file(path, encode_cp1252(text), own_starts());
}

bool remove_change_csv(const QString& path) {
    return remove_own_file(path, own_starts());
}

} // namespace velukons
