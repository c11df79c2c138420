/*
 * Gathers what a preview records, source by source, and turns it into log lines. The constructor
 * hangs a hook on the shared PreviewRecord; from then on each booking is added to the source begun
 * last, while created entries stay in the record and a source keeps only their index range.
 * begin_source and end_source therefore have to enclose a source's work, in the order of the run.
 * lines reads the record and the gathered sums together and changes neither, so it belongs after
 * the last source.
 */
#include "run/preview_report.h"

#include "booking/booking_state.h"
#include "common/labels.h"
#include "platform/locale_format.h"
#include "set/consolidation_set.h"

namespace velukons {
namespace {

// The preview creates entries of the three types only.
QString entry_type_name(const QString& type) {
    // A type without a label of its own is named as a cost object entry.
    return get_label(entry_type_label(type).value_or(label::cost_object_entry));
}

} // namespace

// Takes over the record's single on_booking hook, which is why another listener has to come in as
// observer. The hook holds this: the report must stay at its address, and the record must not book
// through the hook once the report is gone.
PreviewReport::PreviewReport(PreviewRecord& record,
                             std::function<void(const PreviewBooking&)> observer)
    : record_(record) {
    record_.on_booking = [this, observer = std::move(observer)](const PreviewBooking& booking) {
        if (observer) {
            observer(booking);
        }
        // A booking before the first begin_source reaches the observer but enters no sum.
        if (sources_.empty()) {
            return;
        }
        Source& source = sources_.back();
        const auto date = parse_date_time(booking.date);
        // A date that cannot be parsed is gathered under the null date, so its amount still counts
        // in the account's sums and in the source's.
        Sum& sum = source.per_account_and_period[{booking.account, date ? date->date() : QDate()}];
        ++sum.count;
        sum.total += booking.amount;
        ++source.all.count;
        source.all.total += booking.amount;
    };
}

void PreviewReport::begin_source(const QString& mandant_text) {
    Source source;
    source.mandant_text = mandant_text;
    // The range is half open and starts empty: with 4 entries recorded so far it is 4 to 4, and if
    // the source creates 3 more, end_source makes it 4 to 7. A source that was never ended lists
    // no entries, though its bookings are summed.
    source.first_entry = source.end_entry = record_.created_entries.size();
    sources_.push_back(std::move(source));
}

void PreviewReport::end_source() {
    if (!sources_.empty()) {
        sources_.back().end_entry = record_.created_entries.size();
        sources_.back().ended = true;
    }
}

std::optional<QString> PreviewReport::source_under_way() const {
    // Only the last source can be under way; an earlier one without its end is not looked for.
    if (sources_.empty() || sources_.back().ended) {
        return std::nullopt;
    }
    return sources_.back().mandant_text;
}

QStringList PreviewReport::lines(const ConsolidationSet& set, const QString& mandant_on_server,
                                 const std::vector<ReplacedOnServer>& on_server) const {
    QStringList out;
    out << get_label(label::preview_nothing_changed);
    for (const QString& name : record_.created_mandants) {
        out << get_label(label::preview_target_created) + u' ' + name;
    }
    // No Mandant created means the set's existing one is used; it is named with its key, by the
    // server's name where there is one.
    if (record_.created_mandants.isEmpty()) {
        const QString name = mandant_on_server.isEmpty() ? set.target_name1 : mandant_on_server;
        QString used = get_label(label::preview_target_used) + u' ' + name + QStringLiteral(" (") +
                       set.target_mandant_key + u')';
        if (name != set.target_name1.trimmed()) {
            used += QStringLiteral(", ") + get_label(label::in_set) + u' ' + set.target_name1;
        }
        out << used;
    }
    // What a replaced Mandant or fiscal year takes with it: the bookings no run would delete.
    for (std::size_t i = 0; i < record_.replaced.size(); ++i) {
        const PreviewReplaced& replaced = record_.replaced[i];
        // Matched by position, so on_server has to follow the order of record_.replaced. Where it
        // is shorter, the default entry stands in: no name and no sums.
        const ReplacedOnServer told = i < on_server.size() ? on_server[i] : ReplacedOnServer();
        // An empty fiscal-year key marks the replacement of a whole Mandant, otherwise just the
        // fiscal year is replaced.
        if (replaced.fiscal_year_key.isEmpty()) {
            const QString& name = told.mandant_name;
            out << get_label(label::preview_mandant_deleted) + u' ' +
                       (name.isEmpty() ? QString() : name + u' ') + u'(' + replaced.mandant_key +
                       u')';
        } else {
            out << get_label(label::preview_fiscal_year_deleted) + u' ' + replaced.fiscal_year +
                       QStringLiteral(" (") + replaced.fiscal_year_key + u')';
        }
        if (told.held) {
            const auto sum_line = [](LabelId held, const HeldBookings::Sum& sum) {
                return QStringLiteral("  ") + get_label(held) + u' ' + QString::number(sum.count) +
                       QStringLiteral(", ") + get_label(label::sum) + u' ' +
                       format_amount(sum.total);
            };
            out << sum_line(label::held_own_bookings, told.held->own)
                << sum_line(label::held_posted_bookings, told.held->posted)
                << sum_line(label::held_other_bookings, told.held->others);
        }
    }
    for (const QString& years : record_.created_fiscal_years) {
        out << get_label(label::preview_fiscal_year_created) + u' ' + years;
    }
    if (record_.created_fiscal_years.isEmpty()) {
        out << get_label(label::preview_fiscal_year_used) + u' ' + set.fiscal_year_begin +
                   QStringLiteral(" - ") + set.fiscal_year_end + QStringLiteral(" (") +
                   set.target_fiscal_year_key + u')';
    }
    out << get_label(label::preview_previous_bookings_deleted) + u' ' +
               QString::number(record_.deleted_bookings) + QStringLiteral(", ") +
               get_label(label::sum) + u' ' + format_amount(record_.deleted_total);
    if (record_.refused_bookings > 0) {
        out << get_label(label::posted_bookings_stay) + u' ' +
                   QString::number(record_.refused_bookings);
    }
    for (const Source& source : sources_) {
        out << QString() << source.mandant_text;
        for (std::size_t i = source.first_entry; i < source.end_entry; ++i) {
            const PreviewEntry& entry = record_.created_entries[i];
            out << QStringLiteral("  ") + get_label(label::to_be_created) + u' ' +
                       entry_type_name(entry.type) + u' ' + entry.number + u' ' + entry.description;
        }
        out << QStringLiteral("  ") + get_label(label::bookings) + u' ' +
                   QString::number(source.all.count) + QStringLiteral(", ") +
                   get_label(label::sum) + u' ' + format_amount(source.all.total);
        // The map's order is the order of the lines: by account as text, then by date, so account
        // "1000" comes before "200".
        for (const auto& [where, sum] : source.per_account_and_period) {
            out << QStringLiteral("    ") + get_label(label::account_heading) + u' ' + where.first +
                       QStringLiteral(", ") +
                       format_date(where.second, QStringLiteral("dd.mm.yyyy")) +
                       QStringLiteral(" - ") + get_label(label::bookings) + u' ' +
                       QString::number(sum.count) + QStringLiteral(", ") + get_label(label::sum) +
                       u' ' + format_amount(sum.total);
        }
    }
    return out;
}

} // namespace velukons
