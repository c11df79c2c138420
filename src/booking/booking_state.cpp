#include "booking/booking_state.h"

#include "common/labels.h"
#include "common/settings_store.h"
#include "common/text_helpers.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "server/server_session.h"

namespace velukons {
namespace {

constexpr qint32 origin_number = 500;

QString text_field(const QString& line, int field) {
    return get_field(line, QStringLiteral("\t"), field).toString().trimmed();
}

double number_field(const QString& line, int field) {
    return CDouble(get_field(line, QStringLiteral("\t"), field));
}

} // namespace

ValueRecord read_value_record(const QString& line) {
    ValueRecord r;
    r.line = line;
    r.line_number = to_int32(number_field(line, 1));
    r.cost_type_description = text_field(line, 2);
    r.cost_type_number = text_field(line, 3);
    r.cost_centre = text_field(line, 4);
    r.cost_object = text_field(line, 5);
    r.centre_description = text_field(line, 6);
    for (int i = 0; i < 18; ++i) {
        r.months[static_cast<std::size_t>(i)] = number_field(line, 7 + i);
    }
    for (int i = 0; i < 6; ++i) {
        r.quarters[static_cast<std::size_t>(i)] = number_field(line, 25 + i);
    }
    for (int i = 0; i < 3; ++i) {
        r.half_years[static_cast<std::size_t>(i)] = number_field(line, 31 + i);
    }
    r.year = number_field(line, 34);
    r.consolidation_mark = to_int32(number_field(line, 35));
    r.line_account = text_field(line, 36);
    r.type1 = to_int32(number_field(line, 37));
    r.type2 = to_int32(number_field(line, 38));
    r.substitute = nz_value(text_field(line, 40)).toString();
    return r;
}

bool BookingState::is_one(const QString& value) const {
    return CDouble(value) == 1;
}

bool BookingState::is_set(const QString& value) const {
    return CDouble(value) != 0;
}

int BookingState::periodicity() const {
    return static_cast<int>(CDouble(args.periodicity_code));
}

void refresh_counts(BookingState& state, int gap) {
    front_end().show_progress({std::nullopt,
                               get_label(18, 13) + QStringLiteral("  ") +
                                   QString::number(state.created) + QString(gap, u' ') +
                                   get_label(18, 14) + QStringLiteral("  ") +
                                   QString::number(state.booked),
                               std::nullopt, std::nullopt, std::nullopt});
}

void diagnostic(const QString& text) {
    if (debug_setting() == u"99") {
        front_end().message_box(
            {text, Buttons::ok_only, Icon::none, DefaultButton::first, QStringLiteral(" ")});
    }
}

int periods_of(int periodicity) {
    return periodicity == 1 ? 18 : periodicity == 2 ? 6 : periodicity == 3 ? 3 : 1;
}

double period_amount(const ValueRecord& r, int periodicity, int period) {
    const auto index = static_cast<std::size_t>(period - 1);
    switch (periodicity) {
    case 1:
        return r.months[index];
    case 2:
        return r.quarters[index];
    case 3:
        return r.half_years[index];
    default:
        return r.year;
    }
}

QString value_date(const BookingState& state) {
    const QDate end = to_date(state.args.fiscal_year_end);
    return format_date(std::max(today(), end), QStringLiteral("dd.mm.yyyy"));
}

QString amount_text(double amount) {
    return number_to_text(amount);
}

bool is_zero_amount(const QString& amount) {
    return parse_number(amount).value_or(0) == 0;
}

QString period_end_date(const BookingState& state, int period) {
    const int months_per_period = state.periodicity() == 1   ? 1
                                  : state.periodicity() == 2 ? 3
                                  : state.periodicity() == 3 ? 6
                                                             : 12;
    const QDate begin = to_date(state.args.fiscal_year_begin);
    return format_date(add_months(begin, months_per_period * period).addDays(-1),
                       QStringLiteral("dd.mm.yyyy"));
}

qint16 write_booking(BookingState& state, const QString& date, const QString& text,
                     const QString& amount, const QString& account, const QString& cost_centre,
                     const QString& cost_object, const QString& side, const QString& kind) {
    QString returned(200, u' ');
    return velusvr(ServerSlot::bookings)
        .call(QStringLiteral("set_rohbuc_info"), 1, returned, QStringLiteral("f"), state.voucher,
              date, value_date(state), text, text, amount, account, cost_centre, cost_object, 0,
              QStringLiteral("0"), QString(), side, 0, kind, origin_number);
}

} // namespace velukons
