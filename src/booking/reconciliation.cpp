#include "booking/reconciliation.h"

#include "booking/booking_state.h"
#include "common/temp_files.h"
#include "common/text_helpers.h"
#include "platform/ansi_text_file.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace velukons {
namespace {

constexpr qint16 unsupported_filter = 1008;
// Amounts are kept to the cent: a smaller gap is the sum's rounding, not a difference.
constexpr double smallest_difference = 0.005;

// account, kind, entry, the booking date as a date (periods in order) and as it was written
using CellKey = std::tuple<QString, QString, QString, QDate, QString>;

QDate sortable_date(const QString& date) {
    const std::optional<QDateTime> parsed = parse_date_time(date);
    return parsed ? parsed->date() : QDate();
}

struct Cells {
    std::map<CellKey, ProofCell> cells;
    std::map<QString, int> periods; // booking date -> period

    ProofCell& at(const QString& account, const QString& kind, const QString& entry,
                  const QString& date) {
        auto [found, added] =
            cells.try_emplace(CellKey{account, kind, entry, sortable_date(date), date});
        if (added) {
            found->second.account = account;
            found->second.kind = kind;
            found->second.entry = entry;
            found->second.date = date;
        }
        return found->second;
    }
};

// The whole-number form the combination sums, where the amount has one.
double combined_amount(double amount, int periodicity) {
    if (periodicity < 1 || periodicity > 3) {
        return amount;
    }
    try {
        return to_int32(amount);
    } catch (const RunTimeError&) {
        return amount; // the booking failed on it, and the proof shows the cell as not booked
    }
}

// What the value file asks to be booked: the rules of the booking step, summed per cell.
void expected_cells(BookingState& state, Cells& out) {
    const BookingArguments& a = state.args;
    const int periodicity = state.periodicity();
    const bool consolidate = state.is_one(a.consolidate_cost_centres);
    const bool combine = state.is_one(a.combine_cost_centres);
    std::map<std::pair<QString, QString>, double> combined; // account, date
    AnsiLineReader file(temp_file_path(a.value_file));
    while (const std::optional<QString> line = file.next_line()) {
        if (line->isEmpty() || is_value_file_header(*line)) {
            continue;
        }
        state.record = read_value_record(*line);
        state.rule_line = state.allocation_line = state.total_line = false;
        if (!classify_record(state)) {
            continue;
        }
        const ValueRecord& r = state.record;
        const QString account = state.rule_line ? r.line_account : r.cost_type_number;
        const bool on_cost_centre = CDouble(nz_value(r.cost_centre)) >= 1;
        const QString kind = on_cost_centre ? QStringLiteral("kst") : QStringLiteral("ktr");
        const QString entry = on_cost_centre ? r.cost_centre : r.cost_object;
        const auto add = [&](int period, double amount, const QString& date) {
            out.periods.emplace(date, period);
            if (on_cost_centre && !consolidate) {
                return;
            }
            if (on_cost_centre && combine) {
                combined[{account, date}] += combined_amount(amount, periodicity);
                return;
            }
            if (is_zero_amount(amount_text(amount))) {
                return;
            }
            out.at(account, kind, entry, date).expected += amount;
        };
        if (periodicity >= 1 && periodicity <= 3) {
            const int last =
                std::min(to_int32(to_double(a.cutoff_period)), periods_of(periodicity));
            for (int period = 1; period <= last; ++period) {
                add(period, period_amount(r, periodicity, period), period_end_date(state, period));
            }
        } else if (periodicity == 4) {
            add(1, r.year, format_date(to_date(a.fiscal_year_end), QStringLiteral("dd.mm.yyyy")));
        }
    }
    for (const auto& [where, sum] : combined) {
        if (is_zero_amount(amount_text(sum))) {
            continue;
        }
        QString date = where.second;
        if (periodicity == 4) {
            // The combined yearly booking falls on the twelfth month's end.
            date = format_date(add_months(to_date(a.fiscal_year_begin), 12).addDays(-1),
                               QStringLiteral("dd.mm.yyyy"));
            out.periods.emplace(date, 1);
        }
        out.at(where.first, QStringLiteral("kst"), a.combined_account, date).expected += sum;
    }
}

// What the server holds of the source's bookings: the voucher range it wrote, read back.
bool booked_cells(const BookingArguments& a, Cells& out) {
    AutomationObject& session = velusvr(ServerSlot::session);
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
    if (session.call(QStringLiteral("set_act_man"), a.target_mandant_key) != 0 ||
        session.call(QStringLiteral("set_act_byr"), a.target_fiscal_year_key) != 0) {
        return false;
    }
    qint32 rows = 0;
    qint16 rc = bookings.call(
        QStringLiteral("create_rohbuc_ds"), rows,
        QStringLiteral("rbuc_belnum between %1 and %2").arg(a.first_voucher).arg(a.last_voucher),
        QString());
    if (rc == unsupported_filter) {
        rc = bookings.call(QStringLiteral("create_rohbuc_ds"), rows, QString(), QString());
    }
    if (rc != 0) {
        return false;
    }
    for (qint32 row = 1; row <= rows; ++row) {
        if (row % 1000 == 0) {
            front_end().run_pending_events();
        }
        QString key, key2, marker, voucher, date, value_date, text1, text2, amount, account,
            cost_centre, cost_object, t15, t16, side, kind;
        qint32 n14 = 0, n18 = 0, origin = 0;
        if (bookings.call(QStringLiteral("get_rohbuc_info"), row, key, key2, marker, voucher, date,
                          value_date, text1, text2, amount, account, cost_centre, cost_object, n14,
                          t15, t16, side, n18, kind, origin) != 0) {
            return false;
        }
        const qint64 number = voucher.trimmed().toLongLong();
        if (origin != booking_origin || number < a.first_voucher || number > a.last_voucher) {
            continue;
        }
        kind = kind.trimmed().toLower();
        const QString entry = kind == u"kst" ? cost_centre.trimmed() : cost_object.trimmed();
        ProofCell& cell = out.at(account.trimmed(), kind, entry, date.trimmed());
        cell.booked += parse_number(amount).value_or(0);
        ++cell.bookings;
    }
    return true;
}

} // namespace

bool ProofCell::differs() const {
    return std::abs(expected - booked) >= smallest_difference;
}

SourceProof prove_source(BookingArguments& arguments,
                         const std::function<void(const ProofCell&)>& each_cell) {
    SourceProof proof;
    Cells cells;
    BookingState state(arguments);
    expected_cells(state, cells);
    if (arguments.first_voucher > 0) {
        proof.read_failed = !booked_cells(arguments, cells);
    }
    for (auto& [key, cell] : cells.cells) {
        const auto period = cells.periods.find(cell.date);
        cell.period = period == cells.periods.end() ? 0 : period->second;
        proof.expected_total += cell.expected;
        proof.booked_total += cell.booked;
        proof.bookings += cell.bookings;
        ++proof.cells;
        if (cell.differs()) {
            proof.differences.push_back(cell);
        }
        if (each_cell) {
            each_cell(cell);
        }
    }
    std::stable_sort(proof.differences.begin(), proof.differences.end(),
                     [](const ProofCell& x, const ProofCell& y) {
                         return std::abs(x.expected - x.booked) > std::abs(y.expected - y.booked);
                     });
    return proof;
}

} // namespace velukons
