#include "booking/reconciliation.h"

#include "booking/booking_state.h"
#include "common/temp_files.h"
#include "contract/booking_operations.h"
#include "contract/consolidation_origin.h"
#include "contract/mandant_operations.h"
#include "contract/server_codes.h"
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

// The whole-number form the combination sums, where the amount has one.
double combined_amount(const BookingRules& rules, double amount) {
    try {
        return combination_amount(rules, amount);
    } catch (const RunTimeError&) {
        return amount; // the booking failed on it, and the proof shows the cell as not booked
    }
}

bool activate_target(const BookingArguments& a) {
    AutomationObject& session = velusvr(ServerSlot::session);
    return contract::call(session, contract::SetActMan{a.target_mandant_key}) == 0 &&
           contract::call(session, contract::SetActByr{a.target_fiscal_year_key}) == 0;
}

// The server hands over only what the proof compares, where it offers that.
std::optional<bool> read_amounts(const BookingArguments& a, Cells& out) {
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
    contract::CreateRohbucAmountDs dataset;
    dataset.first_voucher = a.first_voucher;
    dataset.last_voucher = a.last_voucher;
    try {
        if (contract::call(bookings, dataset) != 0) {
            return false;
        }
    } catch (const RunTimeError& error) {
        if (error.number() != error_number::operation_not_supported) {
            throw;
        }
        return std::nullopt;
    }
    contract::GetRohbucAmountInfo booking;
    for (qint32 row = 1; row <= dataset.rows; ++row) {
        if (row % 256 == 0) {
            front_end().run_pending_events();
        }
        booking = {};
        booking.row = row;
        if (contract::call(bookings, booking) != 0) {
            return false;
        }
        ProofCell& cell = out.at(booking.account.trimmed(), booking.kind.trimmed().toLower(),
                                 booking.entry.trimmed(), booking.date.trimmed(),
                                 booking.side.trimmed().toLower());
        cell.booked += booking.amount;
        ++cell.bookings;
    }
    return true;
}

// Otherwise every booking of the voucher range is read back.
bool walked_cells(const BookingArguments& a, Cells& out) {
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
    contract::CreateRohbucDs dataset;
    dataset.filter =
        QStringLiteral("rbuc_belnum between %1 and %2").arg(a.first_voucher).arg(a.last_voucher);
    qint16 rc = contract::call(bookings, dataset);
    if (rc == server_code::unsupported_filter) {
        dataset.filter.clear();
        rc = contract::call(bookings, dataset);
    }
    if (rc != 0) {
        return false;
    }
    for (qint32 row = 1; row <= dataset.rows; ++row) {
        if (row % 256 == 0) {
            front_end().run_pending_events();
        }
        contract::GetRohbucInfo info;
        info.row = row;
        const contract::RawBooking& b = info.booking;
        if (contract::call(bookings, info) != 0) {
            return false;
        }
        const qint64 number = b.voucher.trimmed().toLongLong();
        if (b.origin != contract::consolidation_origin || number < a.first_voucher ||
            number > a.last_voucher) {
            continue;
        }
        const QString kind = b.kind.trimmed().toLower();
        const QString entry = kind == u"kst" ? b.cost_centre.trimmed() : b.cost_object.trimmed();
        ProofCell& cell = out.at(b.account.trimmed(), kind, entry, b.booking_date.trimmed(),
                                 b.side.trimmed().toLower());
        cell.booked += parse_number(b.amount).value_or(0);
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
    const BookingRules& rules = state.rules();
    if (!rules_) {
        rules_ = rules;
    }
    const ValueRecord& r = state.record;
    // As the booking step decides it, but without a second box for a number that is none: the
    // booking step shows it, and takes it as 0 as this does.
    const RecordTarget target = record_target(r, state.rule_line, BadNumber::taken_as_zero);
    auto side = sides_.find(target.account);
    if (side == sides_.end()) {
        side = sides_.emplace(target.account, side_of_account(state, target.account)).first;
    }
    const auto add_amount = [&](int period, double amount) {
        const QString& date = rules.booking_date(period);
        cells_->periods.try_emplace(date, period);
        const PeriodBooking booking = period_booking(rules, target.on_cost_centre, amount);
        if (state.exact_amounts && booking != PeriodBooking::none) {
            share_rounding_[period] +=
                (*state.exact_amounts)[static_cast<std::size_t>(period - 1)] - amount;
        }
        switch (booking) {
        case PeriodBooking::none:
            return;
        case PeriodBooking::combined:
            combined_[{target.account, period}] += combined_amount(rules, amount);
            return;
        case PeriodBooking::direct:
            cells_->at(target.account, target.kind(), target.entry(), date, side->second)
                .expected += amount;
        }
    };
    if (rules.periodicity >= 1 && rules.periodicity <= 3) {
        for (int period = 1; period <= rules.last_period; ++period) {
            add_amount(period, period_amount(r, rules.periodicity, period));
        }
    } else if (rules.periodicity == 4) {
        add_amount(1, r.year);
    }
}

void ExpectedBookings::read_value_file(BookingArguments& arguments) {
    cells_ = std::make_unique<Cells>();
    combined_.clear();
    share_rounding_.clear();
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
        // A number a strict source lacks stopped its booking there; what the file asks is still
        // what it asks.
        std::vector<MissingEntry> unmapped;
        if (take_value_line(state, *line, &unmapped)) {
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
        const auto& [account, period] = where;
        const QString& date = rules_->combined_date(period);
        cells_->periods.try_emplace(date, period);
        const auto side = sides_.find(account);
        cells_
            ->at(account, QStringLiteral("kst"), a.combined_account, date,
                 side == sides_.end() ? QStringLiteral("s") : side->second)
            .expected += sum;
    }
    combined_.clear();
}

SourceProof prove_source(BookingArguments& arguments, ExpectedBookings& expected,
                         const std::function<void(const ProofCell&)>& each_cell) {
    SourceProof proof;
    expected.close(arguments);
    proof.share_rounding = expected.share_rounding_;
    Cells& cells = *expected.cells_;
    if (arguments.first_voucher > 0) {
        proof.read_failed = !booked_cells(arguments, cells);
    }
    if (proof.read_failed) {
        // What the server holds is not known: no cell is compared, none is named as a
        // difference it may not be, and the booking step's count stands for what was booked.
        for (const ProofCell& cell : cells.cells) {
            proof.expected_total += cell.expected;
        }
        proof.bookings = arguments.booked;
        return proof;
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
    contract::CreateRohbucTotalDs dataset;
    dataset.ranges = asked.join(u',');
    try {
        if (contract::call(bookings, dataset) != 0 ||
            dataset.rows != static_cast<qint32>(ranges.size()) + 1) {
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
    for (qint32 row = 1; row <= dataset.rows; ++row) {
        contract::GetRohbucTotalInfo total;
        total.row = row;
        if (contract::call(bookings, total) != 0) {
            return std::nullopt;
        }
        (row < dataset.rows ? totals.ranges.emplace_back() : totals.outside) = {total.bookings,
                                                                                total.total};
    }
    return totals;
}

} // namespace velukons
