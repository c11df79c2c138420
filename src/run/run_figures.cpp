/*
 * Turns recorded consolidation runs into chart figures. The newest record is read from beside the
 * log and, if it booked every source, paired with its previous run; both then go through one
 * conversion that spreads amounts over shared period columns and sums each source's rises and
 * falls. Nothing is kept between calls.
 */
#include "run/run_figures.h"

#include "platform/locale_format.h"
#include "set/last_run.h"

#include <QDate>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace velukons {
namespace {

// Text that does not parse gives a null QDate rather than an error.
QDate date_of(const QString& text) {
    const auto parsed = parse_date_time(text);
    return parsed ? parsed->date() : QDate();
}

} // namespace

// A null previous leaves compared false and both previous_text and changes empty.
RunFigures run_figures(const RunRecord& run, const RunRecord* previous) {
    RunFigures figures;
    // The status in the program's language, whatever language the run spoke.
    const QString status = run_status_words(run.outcome);
    figures.run_text =
        shown_time(run.finished) + QStringLiteral(", ") + (status.isEmpty() ? run.status : status);
    figures.set_name = QFileInfo(run.set_path).fileName();
    figures.mandant_text = run.mandant_key.isEmpty()
                               ? run.mandant_name
                               : run.mandant_name + QStringLiteral(" (") + run.mandant_key + u')';
    figures.booked = std::any_of(run.sources.begin(), run.sources.end(),
                                 [](const HistorySource& source) { return source.bookings > 0; });
    // Keyed by QDate so that periods come out in calendar order, not in the order of their text.
    std::map<QDate, QString> dates;
    for (const HistorySource& source : run.sources) {
        for (const HistoryTotal& total : source.totals) {
            dates.emplace(date_of(total.date), total.date);
        }
    }
    std::map<QString, int> column;
    for (const auto& [day, text] : dates) {
        column[text] = static_cast<int>(figures.periods.size());
        figures.periods << text;
    }
    for (const HistorySource& source : run.sources) {
        // Starts at zero in every period, so a source without a total on some date still lines up
        // with periods.
        SourceFigures shown{source.mandant_text,
                            std::vector<double>(static_cast<std::size_t>(figures.periods.size()))};
        // Totals of one source on the same date add up: 100 and -30 show as 70.
        for (const HistoryTotal& total : source.totals) {
            shown.per_period[static_cast<std::size_t>(column[total.date])] += total.amount;
        }
        figures.sources.push_back(std::move(shown));
    }
    if (previous) {
        figures.compared = true;
        figures.previous_text = shown_time(previous->finished);
        for (const SourceChange& change : compare_runs(*previous, run).sources) {
            // Differences of +50, -20 and +5 give an increase of 55 and a decrease of -20.
            SourceChangeFigures moved{change.mandant_text};
            for (const TotalChange& total : change.changes) {
                (total.difference() > 0 ? moved.increase : moved.decrease) += total.difference();
            }
            figures.changes.push_back(moved);
        }
    }
    return figures;
}

// On false, figures is left as the caller passed it.
bool latest_figures(const QString& log_path, RunFigures& figures) {
    const std::optional<RunRecord> newest =
        newest_run_record(log_path, QString(), [](const RunRecord&) { return true; });
    if (!newest) {
        return false;
    }
    const std::optional<RunRecord> previous =
        booked_every_source(*newest) ? previous_run_of(log_path, *newest) : std::nullopt;
    // The assignment happens only once run_figures returns, so a throw leaves no half-filled
    // figures behind.
    try {
        figures = run_figures(*newest, previous ? &*previous : nullptr);
    } catch (const UnreadableRecord&) {
        figures = run_figures(*newest, nullptr); // the earlier record changed meanwhile
    }
    return true;
}

} // namespace velukons
