/*
 * Adds up what the committed bookings of a run achieved and turns the totals into the lines shown
 * at its end. add_committed is called once for each committed booking; run_summary_lines then
 * reads the finished summary without changing it and takes the wording of the outcome from
 * outcome_words.
 */
#include "run/run_summary.h"

#include "booking/cons_mand_cr.h"
#include "common/labels.h"
#include "platform/locale_format.h"
#include "run/elimination_report.h"

namespace velukons {

// Calling it twice for the same booking would count it twice. A type met for the first time starts
// at 0 in the map.
void RunSummary::add_committed(const BookingArguments& booking) {
    bookings += booking.booked;
    combined_bookings += booking.booked_combined;
    for (const auto& [type, count] : booking.created) {
        created[type] += count;
    }
}

// Several outcomes share one wording. The switch has no default, so compilers can warn when a new
// outcome is not handled; the return after it also covers a value outside the enumeration.
QString outcome_words(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::succeeded:
        return get_label(label::ended_successfully);
    case RunOutcome::booking_failed:
    case RunOutcome::stopped_while_booking:
        return get_label(label::ended_with_errors);
    case RunOutcome::stopped_on_request:
        return get_label(label::ended_on_request);
    case RunOutcome::proof_differs:
        return get_label(label::ended_with_proof_difference);
    case RunOutcome::not_saved:
    case RunOutcome::record_incomplete:
        return get_label(label::status_log_incomplete);
    case RunOutcome::locked_by_other_run:
    case RunOutcome::already_running:
        return get_label(label::locked_by_other_run);
    case RunOutcome::stopped_before_booking:
        break;
    }
    return get_label(label::ended_before_booking);
}

QStringList run_summary_lines(const RunSummary& summary) {
    const auto count = [](qint64 value) { return format_number(value, QStringLiteral("#,##0")); };
    // Looks up with find because the summary is const; a type of which nothing was created shows
    // as 0.
    const auto created = [&](const char* type) {
        const auto found = summary.created.find(QLatin1String(type));
        return count(found == summary.created.end() ? 0 : found->second);
    };
    QString bookings = get_label(label::bookings_written) + u' ' + count(summary.bookings);
    // The combined bookings are already part of the number before the bracket and must not be
    // added to it.
    if (summary.combined_bookings > 0) {
        bookings += QStringLiteral(" (") + get_label(label::of_which_combined) + u' ' +
                    count(summary.combined_bookings) + u')';
    }
    QString mandant = get_label(label::summary_target_mandant) + u' ' + summary.mandant_name;
    if (!summary.mandant_key.isEmpty()) {
        mandant += QStringLiteral(" (") + summary.mandant_key + u')';
    }
    if (!summary.set_mandant_name.isEmpty()) {
        mandant +=
            QStringLiteral(", ") + get_label(label::in_set) + u' ' + summary.set_mandant_name;
    }
    // These four lines are always present, and so are the two for the log and the set at the end.
    // The eliminations and the proof verdict come between them when there are any.
    QStringList lines = {
        get_label(label::run_result) + u' ' + outcome_words(summary.outcome), mandant, bookings,
        get_label(label::created_heading) + u' ' + get_label(label::cost_types) + u' ' +
            created("kar") + QStringLiteral(", ") + get_label(label::cost_centres) + u' ' +
            created("kst") + QStringLiteral(", ") + get_label(label::cost_objects) + u' ' +
            created("ktr")};
    if (summary.eliminations) {
        lines << elimination_totals_line(*summary.eliminations);
    }
    if (!summary.proof_verdict.isEmpty()) {
        lines << summary.proof_verdict;
    }
    lines << get_label(label::log_heading) + u' ' +
                 (summary.log_path.isEmpty() ? get_label(label::no_log_file) : summary.log_path)
          << get_label(label::consolidation_set) + u' ' + summary.set_path;
    return lines;
}

} // namespace velukons
