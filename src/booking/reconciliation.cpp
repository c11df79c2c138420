#include "booking/reconciliation.h"

#include "booking/booking_state.h"
#include "common/temp_files.h"
#include "platform/ansi_text_file.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "server/server_session.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace velukons {
namespace {

constexpr qint16 unsupported_filter = 1008;
// Amounts are kept to the cent: a smaller gap is the sum's rounding, not a difference.
constexpr double smallest_difference = 0.005;

struct CellKey {
    QString account;
    QString kind;
    QString entry;
    QString date;
    QString side;
    bool operator==(const CellKey&) const = default;
};

std::size_t qHash(const CellKey& key, std::size_t seed = 0) {
    return qHashMulti(seed, key.account, key.kind, key.entry, key.date, key.side);
}

} // namespace

// The cells met so far, found by account, kind, entry and date; put in order once at the end.
struct ExpectedBookings::Cells {
    std::vector<ProofCell> cells;
    QHash<CellKey, std::size_t> index; // position in cells + 1
    std::map<QString, int> periods;    // booking date -> period
    // The server gives the bookings back in the order they were booked, which is the order their
    // cells were met: the cell after the last one found is tried before the index.
    std::size_t next = 0;

    ProofCell& at(const QString& account, const QString& kind, const QString& entry,
                  const QString& date, const QString& side) {
        if (next < cells.size()) {
            ProofCell& cell = cells[next];
            if (cell.account == account && cell.kind == kind && cell.entry == entry &&
                cell.date == date && cell.side == side) {
                ++next;
                return cell;
            }
        }
        std::size_t& position = index[CellKey{account, kind, entry, date, side}];
        if (position == 0) {
            ProofCell& cell = cells.emplace_back();
            cell.account = account;
            cell.kind = kind;
            cell.entry = entry;
            cell.date = date;
            cell.side = side;
            position = cells.size();
        }
        next = position;
        return cells[position - 1];
    }

    // By account, kind, entry and period.
    void sort() {
        index.clear();
        QHash<QString, QDate> days; // a source has few booking dates: each is parsed once
        for (ProofCell& cell : cells) {
            auto day = days.find(cell.date);
            if (day == days.end()) {
                const std::optional<QDateTime> parsed = parse_date_time(cell.date);
                day = days.insert(cell.date, parsed ? parsed->date() : QDate());
            }
            cell.day = *day;
        }
        std::sort(cells.begin(), cells.end(), [](const ProofCell& x, const ProofCell& y) {
            return std::tie(x.account, x.kind, x.entry, x.day, x.date, x.side) <
                   std::tie(y.account, y.kind, y.entry, y.day, y.date, y.side);
        });
    }
};

namespace {

using Cells = ExpectedBookings::Cells;

// What the booking step's text form of an amount calls zero: the form keeps 15 digits, so only
// zero itself.
bool books_nothing(double amount) {
    return amount == 0;
}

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

bool activate_target(const BookingArguments& a) {
    AutomationObject& session = velusvr(ServerSlot::session);
    return session.call(QStringLiteral("set_act_man"), a.target_mandant_key) == 0 &&
           session.call(QStringLiteral("set_act_byr"), a.target_fiscal_year_key) == 0;
}

// The server hands over only what the proof compares, where it offers that.
std::optional<bool> read_amounts(const BookingArguments& a, Cells& out) {
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
    qint32 rows = 0;
    try {
        if (bookings.call(QStringLiteral("create_rohbuc_amount_ds"), rows, a.first_voucher,
                          a.last_voucher, booking_origin) != 0) {
            return false;
        }
    } catch (const RunTimeError& error) {
        if (error.number() != error_number::operation_not_supported) {
            throw;
        }
        return std::nullopt;
    }
    QString account, kind, entry, date, side;
    double amount = 0;
    for (qint32 row = 1; row <= rows; ++row) {
        if (row % 256 == 0) {
            front_end().run_pending_events();
        }
        account.clear();
        kind.clear();
        entry.clear();
        date.clear();
        side.clear();
        if (bookings.call(QStringLiteral("get_rohbuc_amount_info"), row, account, kind, entry, date,
                          amount, side) != 0) {
            return false;
        }
        ProofCell& cell = out.at(account.trimmed(), kind.trimmed().toLower(), entry.trimmed(),
                                 date.trimmed(), side.trimmed().toLower());
        cell.booked += amount;
        ++cell.bookings;
    }
    return true;
}

// Otherwise every booking of the voucher range is read back.
bool walked_cells(const BookingArguments& a, Cells& out) {
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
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
        if (row % 256 == 0) {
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
        ProofCell& cell =
            out.at(account.trimmed(), kind, entry, date.trimmed(), side.trimmed().toLower());
        cell.booked += parse_number(amount).value_or(0);
        ++cell.bookings;
    }
    return true;
}

// What the server holds of the source's bookings: the voucher range it wrote, read back.
bool booked_cells(const BookingArguments& a, Cells& out) {
    if (!activate_target(a)) {
        return false;
    }
    out.next = 0;
    if (const std::optional<bool> read = read_amounts(a, out)) {
        return *read;
    }
    return walked_cells(a, out);
}

} // namespace

bool ProofCell::differs() const {
    return std::abs(expected - booked) >= smallest_difference;
}

bool differs_by_a_cent(double one, double other) {
    return std::llround((one - other) * 100) != 0;
}

bool SourceProof::total_differs() const {
    return differs_by_a_cent(booked_total, expected_total);
}

ExpectedBookings::ExpectedBookings() : cells_(std::make_unique<Cells>()) {}

ExpectedBookings::~ExpectedBookings() = default;

void ExpectedBookings::add(const BookingState& state) {
    const BookingArguments& a = state.args;
    const int periodicity = state.periodicity();
    if (!rules_) {
        rules_ = Rules{periodicity, state.is_one(a.consolidate_cost_centres),
                       state.is_one(a.combine_cost_centres),
                       std::min(to_int32(to_double(a.cutoff_period)), periods_of(periodicity)),
                       format_date(to_date(a.fiscal_year_end), QStringLiteral("dd.mm.yyyy"))};
    }
    const ValueRecord& r = state.record;
    const QString& account = state.rule_line ? r.line_account : r.cost_type_number;
    auto side = sides_.find(account);
    if (side == sides_.end()) {
        side = sides_.emplace(account, side_of_account(state, account)).first;
    }
    // As the booking step decides it, but without a second box for a number that is none: the
    // booking step shows it, and takes it as 0 as this does.
    const bool on_cost_centre = parse_number(r.cost_centre).value_or(0) >= 1;
    const QString kind = on_cost_centre ? QStringLiteral("kst") : QStringLiteral("ktr");
    const QString& entry = on_cost_centre ? r.cost_centre : r.cost_object;
    const auto add_amount = [&](int period, double amount, const QString& date) {
        cells_->periods.try_emplace(date, period);
        if (on_cost_centre && !rules_->consolidate) {
            return;
        }
        if (on_cost_centre && rules_->combine) {
            combined_[{account, date}] += combined_amount(amount, periodicity);
            return;
        }
        if (books_nothing(amount)) {
            return;
        }
        cells_->at(account, kind, entry, date, side->second).expected += amount;
    };
    if (periodicity >= 1 && periodicity <= 3) {
        for (int period = 1; period <= rules_->last_period; ++period) {
            add_amount(period, period_amount(r, periodicity, period),
                       period_end_date(state, period));
        }
    } else if (periodicity == 4) {
        add_amount(1, r.year, rules_->year_end);
    }
}

void ExpectedBookings::read_value_file(BookingArguments& arguments) {
    cells_ = std::make_unique<Cells>();
    combined_.clear();
    sides_.clear();
    // The sides come from the account file, as the booking step takes them; the reading creates
    // nothing on the server.
    BookingArguments reading = arguments;
    reading.zero_accounts = 0;
    BookingState state(reading);
    try {
        state.account_file = std::make_unique<AnsiLineReader>(
            temp_file_path(sibling_file_name(arguments.value_file, QStringLiteral("2"))));
        load_account_table(state);
    } catch (const RunTimeError&) {
        // Without the file every account reads as debit, as the booking step would book it.
    }
    AnsiLineReader file(temp_file_path(arguments.value_file));
    while (const std::optional<QString> line = file.next_line()) {
        if (line->isEmpty() || is_value_file_header(*line)) {
            continue;
        }
        state.record = read_value_record(*line, state.periodicity());
        state.rule_line = state.allocation_line = state.total_line = false;
        if (classify_record(state)) {
            add(state);
        }
    }
}

// The combined cost centre's sums become cells of their own.
void ExpectedBookings::close(const BookingArguments& a) {
    for (const auto& [where, sum] : combined_) {
        if (books_nothing(sum)) {
            continue;
        }
        QString date = where.second;
        if (rules_ && rules_->periodicity == 4) {
            // The combined yearly booking falls on the twelfth month's end.
            date = format_date(add_months(to_date(a.fiscal_year_begin), 12).addDays(-1),
                               QStringLiteral("dd.mm.yyyy"));
            cells_->periods.try_emplace(date, 1);
        }
        const auto side = sides_.find(where.first);
        cells_
            ->at(where.first, QStringLiteral("kst"), a.combined_account, date,
                 side == sides_.end() ? QStringLiteral("s") : side->second)
            .expected += sum;
    }
    combined_.clear();
}

SourceProof prove_source(BookingArguments& arguments, ExpectedBookings& expected,
                         const std::function<void(const ProofCell&)>& each_cell) {
    SourceProof proof;
    expected.close(arguments);
    Cells& cells = *expected.cells_;
    if (arguments.first_voucher > 0) {
        proof.read_failed = !booked_cells(arguments, cells);
    }
    cells.sort();
    // The sides of a cell are summed: the history keeps what stands, not how it was booked.
    std::map<std::tuple<QString, QString, QString, int>, BookedTotal> by_entry;
    for (ProofCell& cell : cells.cells) {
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
        if (cell.booked != 0 || cell.bookings > 0) {
            BookedTotal& total = by_entry[{cell.account, cell.kind, cell.entry, cell.period}];
            total.account = cell.account;
            total.kind = cell.kind;
            total.entry = cell.entry;
            total.period = cell.period;
            total.date = cell.date;
            total.booked += cell.booked;
        }
    }
    for (auto& [key, total] : by_entry) {
        proof.totals.push_back(std::move(total));
    }
    std::stable_sort(proof.differences.begin(), proof.differences.end(),
                     [](const ProofCell& x, const ProofCell& y) {
                         return std::abs(x.expected - x.booked) > std::abs(y.expected - y.booked);
                     });
    return proof;
}

std::optional<RangeTotals> read_range_totals(const std::vector<std::pair<qint32, qint32>>& ranges) {
    QStringList asked;
    for (const auto& [first, last] : ranges) {
        asked << QStringLiteral("%1-%2").arg(first).arg(last);
    }
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
    qint32 rows = 0;
    try {
        if (bookings.call(QStringLiteral("create_rohbuc_total_ds"), rows, asked.join(u','),
                          booking_origin) != 0 ||
            rows != static_cast<qint32>(ranges.size()) + 1) {
            return std::nullopt;
        }
    } catch (const RunTimeError& error) {
        if (error.number() != error_number::operation_not_supported) {
            throw;
        }
        RangeTotals unknown;
        unknown.offered = false;
        return unknown;
    }
    RangeTotals totals;
    for (qint32 row = 1; row <= rows; ++row) {
        qint32 first = 0, count = 0;
        double total = 0;
        if (bookings.call(QStringLiteral("get_rohbuc_total_info"), row, first, count, total) != 0) {
            return std::nullopt;
        }
        (row < rows ? totals.ranges.emplace_back() : totals.outside) = {count, total};
    }
    return totals;
}

} // namespace velukons
