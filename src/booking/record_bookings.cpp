// The raw bookings of one value record: one per period up to the cut-off period, or one for the
// year.
#include "booking/booking_state.h"
#include "common/labels.h"
#include "common/run_log.h"
#include "common/text_helpers.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

constexpr qint16 account_missing = 1426;
constexpr qint16 cost_centre_missing = 1427;
constexpr qint16 cost_object_missing = 1428;
// A server that still misses the entry after it was created (or found existing) would keep the
// booking loop going for ever; after this many creations the booking counts as refused.
constexpr int most_creations_per_booking = 3;

const QString asterisks(55, u'*');

QString booking_text_of(const BookingState& state) {
    return record_booking_text(state.args.booking_text, state.args.mandant_text,
                               state.is_one(state.args.mandant_in_text));
}

void missing_line_account(BookingState& state) {
    const ValueRecord& r = state.record;
    do_log(get_label(16, 16) + u' ' + state.args.target_name1 + get_label(16, 17) + u' ' +
               r.cost_type_number + u' ' + get_label(16, 18) + u' ' + r.cost_centre + u' ' +
               get_label(17, 1) + u' ' + r.cost_object + QStringLiteral(" Total: ") +
               amount_text(r.year),
           1);
    show_message(get_label(16, 16) + u'\r' + get_label(17, 2));
    throw AlreadyReported{};
}

struct Booking {
    QString account;
    QString cost_centre;
    QString cost_object;
    QString kind;
    QString side;
    QString text;
};

void book_period(BookingState& state, const Booking& b, int period, double amount,
                 const QString& date) {
    const bool cost_centre_booking = b.kind == u"kst";
    if (cost_centre_booking && !state.is_one(state.args.consolidate_cost_centres)) {
        return;
    }
    if (cost_centre_booking && state.is_one(state.args.combine_cost_centres)) {
        add_to_combination(state, b.account, period);
        return;
    }
    const QString amount_as_text = amount_text(amount);
    if (is_zero_amount(amount_as_text)) {
        return;
    }
    const bool yearly = state.periodicity() == 4;
    for (int creations = 0;; ++creations) {
        if (yearly) {
            diagnostic(QStringLiteral("Schreibe Jahresbuchung"));
        }
        const qint16 rc = write_booking(state, date, b.text, amount_as_text, b.account,
                                        b.cost_centre, b.cost_object, b.side, b.kind);
        if (rc == 0) {
            ++state.booked;
            refresh_counts(state);
            if (state.args.log_booking_detail != 0) {
                do_log(get_label(18, 9) + u' ' + b.account + u'/' +
                           (cost_centre_booking ? b.cost_centre : b.cost_object) + u' ' +
                           get_label(18, 10) + u' ' + state.voucher + u' ' + get_label(18, 11) +
                           u' ' + date + u' ' + get_label(18, 12),
                       1);
            }
            state.voucher = QString::number(to_int32(CDouble(state.voucher)) + 1);
            return;
        }
        const bool missing =
            rc == account_missing || rc == cost_centre_missing || rc == cost_object_missing;
        if (!missing || creations >= most_creations_per_booking) {
            velu_error(QStringLiteral("set_rohbuc_info"), rc);
            log_booking_failure(state, b.account, b.cost_centre, b.cost_object, date);
            throw AlreadyReported{};
        }
        if (rc == account_missing) {
            if (yearly) {
                diagnostic(QStringLiteral("Konto nicht vorhanden - Erstelle Konto"));
            }
            ensure_master_record(state, QStringLiteral("kar"));
        } else {
            ensure_master_record(state, QStringLiteral("kstktr"));
        }
    }
}

} // namespace

QString record_booking_text(const QString& text, const QString& mandant_text,
                            bool mandant_in_text) {
    if (mandant_in_text) {
        return text + QStringLiteral(" (") + mandant_text.trimmed() + u')';
    }
    return text;
}

void log_booking_failure(BookingState& state, const QString& account, const QString& cost_centre,
                         const QString& cost_object, const QString& date) {
    do_log(asterisks, 1);
    do_log(get_label(12, 9) + QStringLiteral(": ") + account, 1);
    do_log(get_label(18, 15) + QStringLiteral(": ") + account, 1);
    do_log(get_label(18, 16) + QStringLiteral(": ") + cost_centre, 1);
    do_log(get_label(18, 17) + QStringLiteral(": ") + cost_object, 1);
    do_log(get_label(12, 10) + QStringLiteral(": 0"), 1);
    do_log(get_label(18, 11) + u' ' + date, 1);
    do_log(get_label(18, 10) + u' ' + state.voucher, 1);
    do_log(get_label(18, 12) + QStringLiteral(": ") + QString::number(state.record.line_number), 1);
    do_log(get_label(18, 11) + QStringLiteral(": ") + state.record.line, 1);
    do_log(asterisks, 1);
}

void write_record_bookings(BookingState& state) {
    const ValueRecord& r = state.record;
    Booking b;
    b.text = booking_text_of(state);
    if (state.rule_line) {
        if (r.line_account.isEmpty()) {
            missing_line_account(state);
        }
        b.account = r.line_account;
    } else {
        b.account = r.cost_type_number;
    }
    const bool cost_centre_booking = CDouble(nz_value(r.cost_centre)) >= 1;
    b.cost_centre = cost_centre_booking ? r.cost_centre : QStringLiteral("0");
    b.cost_object = cost_centre_booking ? QStringLiteral("0") : r.cost_object;
    b.kind = cost_centre_booking ? QStringLiteral("kst") : QStringLiteral("ktr");
    b.side = booking_side(state, b.account);

    const int periodicity = state.periodicity();
    if (periodicity >= 1 && periodicity <= 3) {
        // Periods beyond the periodicity's last one book nothing.
        const int last =
            std::min(to_int32(to_double(state.args.cutoff_period)), periods_of(periodicity));
        for (int period = 1; period <= last; ++period) {
            const double amount = period_amount(r, periodicity, period);
            to_int32(amount); // the combination's whole-number form must exist for every period
            book_period(state, b, period, amount, period_end_date(state, period));
        }
    } else if (periodicity == 4) {
        book_period(state, b, 1, r.year,
                    format_date(to_date(state.args.fiscal_year_end), QStringLiteral("dd.mm.yyyy")));
    }
}

} // namespace velukons
