#include "booking/booking_state.h"

#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "common/text_helpers.h"
#include "platform/clock.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "server/server_session.h"

namespace velukons {
namespace {

// A value-file line split once at its tabs; a field past the last tab is empty, as the
// field-by-field reading of the line gives it.
class LineFields {
public:
    // The fields are views into line: only those read as texts become strings of their own.
    explicit LineFields(const QString& line) : fields_(QStringView(line).split(u'\t')) {}
    QString text(int field) const { return fields_.value(field - 1).trimmed().toString(); }
    double number(int field) const { return CDouble(fields_.value(field - 1)); }

private:
    QList<QStringView> fields_;
};

// A cost centre or cost object number the rules compare: empty is none; anything else that is no
// number is the unexpected error of the booking step, not a line booked on entry 0.
double entry_number(const QString& text) {
    return text.trimmed().isEmpty() ? 0 : to_double(text);
}

} // namespace

ValueRecord read_value_record(const QString& line, int periodicity) {
    const LineFields f(line);
    ValueRecord r;
    r.line = line;
    r.line_number = to_int32(f.number(1));
    r.cost_type_description = f.text(2);
    r.cost_type_number = f.text(3);
    r.cost_centre = f.text(4);
    r.cost_object = f.text(5);
    r.centre_description = f.text(6);
    // The amounts of other periodicities are never booked: they are read as the rules read
    // them, field by field where needed, so an odd one in an unused column stops nothing.
    const auto read = [&f](auto& amounts, int first_field) {
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            amounts[i] = f.number(first_field + static_cast<int>(i));
        }
    };
    if (periodicity == 1) {
        read(r.months, 7);
    } else if (periodicity == 2) {
        read(r.quarters, 25);
    } else if (periodicity == 3) {
        read(r.half_years, 31);
    }
    r.year = f.number(34);
    r.consolidation_mark = to_int32(f.number(35));
    r.line_account = f.text(36);
    r.type1 = to_int32(f.number(37));
    r.type2 = to_int32(f.number(38));
    r.substitute = nz_value(f.text(40)).toString();
    return r;
}

bool classify_record(BookingState& state) {
    ValueRecord& r = state.record;
    const int t1 = r.type1;
    const int t2 = r.type2;
    const bool marked = r.consolidation_mark > 0;
    if (t1 == 3 && t2 == 3) {
        return true;
    }
    if (((t1 == 3 && t2 == 5) || (t1 == 5 && t2 == 3)) && marked) {
        state.rule_line = state.allocation_line = true;
        return true;
    }
    if (((t1 == 3 && t2 == 7) || (t1 == 7 && t2 == 3)) && marked) {
        state.rule_line = state.total_line = true;
        if (t1 == 7 && t2 == 3) {
            if (entry_number(r.cost_centre) > 0) {
                r.cost_centre = r.substitute;
            } else if (entry_number(r.cost_object) > 0) {
                r.cost_object = r.substitute;
            }
        }
        if (t1 == 3 && t2 == 7) {
            r.cost_type_number = r.line_account;
        }
        if (!r.cost_type_number.startsWith(QStringLiteral("tot")) &&
            !r.cost_type_number.startsWith(QStringLiteral("uml"))) {
            r.line_account = r.cost_type_number;
        }
        return true;
    }
    if (t1 == 7 && t2 == 7 && marked) {
        state.rule_line = state.total_line = true;
        r.cost_object = r.substitute;
        return true;
    }
    if (((t1 == 5 && t2 == 7) || (t1 == 7 && t2 == 5)) && marked) {
        state.rule_line = state.allocation_line = state.total_line = true;
        r.cost_object = r.substitute;
        return true;
    }
    return false;
}

bool is_value_file_header(const QString& line) {
    return line.startsWith(QStringLiteral("(VELUKons)")) ||
           line.startsWith(QStringLiteral("(VELUDA)")) ||
           line.startsWith(u'(' + program_info().product_name + u')');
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
    if (!state.value_date) {
        const QDate end = to_date(state.args.fiscal_year_end);
        state.value_date = format_date(std::max(today(), end), QStringLiteral("dd.mm.yyyy"));
    }
    return *state.value_date;
}

QString amount_text(double amount) {
    return number_to_text(amount);
}

bool is_zero_amount(const QString& amount) {
    return parse_number(amount).value_or(0) == 0;
}

QString period_end_date(const BookingState& state, int period) {
    if (const auto known = state.period_end_dates.find(period);
        known != state.period_end_dates.end()) {
        return known->second;
    }
    const int months_per_period = state.periodicity() == 1   ? 1
                                  : state.periodicity() == 2 ? 3
                                  : state.periodicity() == 3 ? 6
                                                             : 12;
    const QDate begin = to_date(state.args.fiscal_year_begin);
    const QString end = format_date(add_months(begin, months_per_period * period).addDays(-1),
                                    QStringLiteral("dd.mm.yyyy"));
    state.period_end_dates.emplace(period, end);
    return end;
}

qint16 write_booking(BookingState& state, const QString& date, const QString& text,
                     const QString& amount, const QString& account, const QString& cost_centre,
                     const QString& cost_object, const QString& side, const QString& kind) {
    QString returned(200, u' ');
    return velusvr(ServerSlot::bookings)
        .call(QStringLiteral("set_rohbuc_info"), 1, returned, QStringLiteral("f"), state.voucher,
              date, value_date(state), text, text, amount, account, cost_centre, cost_object, 0,
              QStringLiteral("0"), QString(), side, 0, kind, booking_origin);
}

} // namespace velukons
