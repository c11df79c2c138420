#include "run/run_summary.h"

#include "booking/cons_mand_cr.h"
#include "common/labels.h"
#include "platform/locale_format.h"

namespace velukons {

void RunSummary::add_committed(const BookingArguments& booking) {
    bookings += booking.booked;
    combined_bookings += booking.booked_combined;
    for (const auto& [type, count] : booking.created) {
        created[type] += count;
    }
}

QString outcome_words(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::succeeded:
        return get_label(36, 10);
    case RunOutcome::booking_failed:
    case RunOutcome::stopped_while_booking:
        return get_label(36, 11);
    case RunOutcome::stopped_on_request:
        return get_label(36, 12);
    case RunOutcome::proof_differs:
        return get_label(36, 13);
    case RunOutcome::not_saved:
    case RunOutcome::record_incomplete:
        return get_label(32, 17);
    case RunOutcome::locked_by_other_run:
    case RunOutcome::already_running:
        return get_label(36, 14);
    case RunOutcome::stopped_before_booking:
        break;
    }
    return get_label(36, 15);
}

QStringList run_summary_lines(const RunSummary& summary) {
    const auto count = [](qint64 value) { return format_number(value, QStringLiteral("#,##0")); };
    const auto created = [&](const char* type) {
        const auto found = summary.created.find(QLatin1String(type));
        return count(found == summary.created.end() ? 0 : found->second);
    };
    QString bookings = get_label(35, 3) + u' ' + count(summary.bookings);
    if (summary.combined_bookings > 0) {
        bookings += QStringLiteral(" (") + get_label(35, 4) + u' ' +
                    count(summary.combined_bookings) + u')';
    }
    QString mandant = get_label(35, 2) + u' ' + summary.mandant_name;
    if (!summary.mandant_key.isEmpty()) {
        mandant += QStringLiteral(" (") + summary.mandant_key + u')';
    }
    if (!summary.set_mandant_name.isEmpty()) {
        mandant += QStringLiteral(", ") + get_label(36, 16) + u' ' + summary.set_mandant_name;
    }
    QStringList lines = {get_label(35, 1) + u' ' + outcome_words(summary.outcome), mandant,
                         bookings,
                         get_label(35, 5) + u' ' + get_label(35, 6) + u' ' + created("kar") +
                             QStringLiteral(", ") + get_label(35, 7) + u' ' + created("kst") +
                             QStringLiteral(", ") + get_label(35, 8) + u' ' + created("ktr")};
    if (!summary.proof_verdict.isEmpty()) {
        lines << summary.proof_verdict;
    }
    lines << get_label(35, 9) + u' ' +
                 (summary.log_path.isEmpty() ? get_label(35, 10) : summary.log_path)
          << get_label(35, 11) + u' ' + summary.set_path;
    return lines;
}

} // namespace velukons
