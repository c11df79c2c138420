// Raw bookings of the active fiscal year.
#include "contract/booking_operations.h"
#include "operation_support.h"
#include "platform/locale_format.h"
#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"
#include "store.h"
#include "velu_server_object.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace veluserver {
namespace {

// Stores, lists, sums and deletes the raw bookings of a fiscal year. Dates and amounts arrive as
// text, are parsed and checked before a write, and are turned back into text where a single
// booking is read. Three results stay in the object between calls: ids in bookings_, amounts in
// booking_amounts_ and totals in range_totals_; a create operation fills one and its info
// operation reads single rows of it, so create has to come first. Deleting a range can go in
// steps, each returning the voucher the next one starts from. Every write stands between
// before_write and after_write.
QDate booking_date_argument(const QString& text, const char* what) {
    const auto parsed = velukons::parse_date_time(text.trimmed());
    if (!parsed) {
        throw ServerFailure(code::bad_argument, QStringLiteral("The %1 is not a date").arg(what),
                            text.trimmed());
    }
    return parsed->date();
}

// A booking's date as the server checks and stores it.
struct BookingDate {
    // The date is compared with the bounds of the fiscal year; the stored text is what goes into
    // the table.
    QDate date;
    QString stored;
};

// A run's bookings carry the few ends of its periods, asked for a hundred thousand times: each
// text is read and put into its stored form once.
BookingDate known_booking_date(const QString& text, const char* what) {
    // The list is searched from the front, so its length is capped: the 65th distinct text empties
    // it and becomes its only entry. Each thread has its own list, which needs no lock.
    constexpr std::size_t most_known = 64;
    thread_local std::vector<std::pair<QString, BookingDate>> known;
    for (const auto& [known_text, date] : known) {
        if (known_text == text) {
            return date;
        }
    }
    // Parsed before the list is touched: a text that is no date throws and is not remembered, so
    // it is refused again next time.
    const QDate date = booking_date_argument(text, what);
    if (known.size() == most_known) {
        known.clear();
    }
    // Returned by value, since a later call may clear the list. The argument named in the error is
    // not part of the lookup, as it does not change the result.
    return known.emplace_back(text, BookingDate{date, stored_date(date)}).second;
}

// Turns the stored form back into the day, month and year text that the answers carry.
QString shown_date(const QString& stored) {
    return velukons::format_date(date_of_stored(stored), QStringLiteral("dd.mm.yyyy"));
}

// "rbuc_belnum between N and M": the bookings of a voucher range, as a run's proof reads back
// what it booked. No filter: every booking of the fiscal year.
std::optional<std::pair<qint64, qint64>> voucher_range_filter(const QString& filter) {
    // Twelve digits at most keep both numbers far inside 64 bits, so the conversions below cannot
    // overflow.
    static const QRegularExpression form(
        QStringLiteral("^\\s*rbuc_belnum\\s+between\\s+(\\d{1,12})\\s+and\\s+(\\d{1,12})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = match_filter(filter, form);
    if (!match) {
        return std::nullopt;
    }
    // The order of the two is not checked: "between 9 and 5" is passed on and matches no booking.
    return std::pair{match->captured(1).toLongLong(), match->captured(2).toLongLong()};
}

// The consolidation's bookings of the active fiscal year from origin dated first to last, as the
// range operations select them: the tail of a query and its values.
struct RangeQuery {
    // Starts at FROM, so the caller puts its own SELECT list or DELETE in front and may add
    // conditions behind.
    QString matching;
    // Year, origin, first date, last date, in this order; del_rohbuc_range picks them by position.
    QVariantList values;
};

// Both dates belong to the range. They are compared in their stored form, so they are converted
// the same way as the dates of the bookings.
RangeQuery booking_range(const contract::BookingRange& range) {
    const qint64 year = require_fiscal_year();
    const QString first = stored_date(booking_date_argument(range.first_date, "first date"));
    const QString last = stored_date(booking_date_argument(range.last_date, "last date"));
    return {QStringLiteral("FROM bookings WHERE fiscal_year_id = ? AND origin = ? AND "
                           "booking_date BETWEEN ? AND ?"),
            {year, range.origin, first, last}};
}

// The code passed in tells the caller which of account, cost centre and cost object is missing.
// The lookup uses the sets in memory, so it normally costs no query per booking.
void require_entry(const QString& type, const QString& number, qint16 missing_code,
                   const char* what) {
    if (!mandant_has_entry(type, number)) {
        throw ServerFailure(
            missing_code, QStringLiteral("The %1 does not exist in the Mandant").arg(what), number);
    }
}

// Where a walk of the fiscal year by voucher goes on: empty from the first voucher.
qint64 walk_start(const QString& next_voucher) {
    const QString text = next_voucher.trimmed();
    if (text.isEmpty()) {
        // The lowest number there is, not 1: a voucher text that is no number is stored with
        // voucher number 0 and has to be walked too.
        return std::numeric_limits<qint64>::min();
    }
    bool number = false;
    const qint64 from = text.toLongLong(&number);
    if (!number) {
        throw ServerFailure(code::bad_argument, QStringLiteral("The voucher is not a number"),
                            text);
    }
    return from;
}

// The next at most so many bookings of a fiscal year in voucher order: the last voucher among
// them and how many they are; nullopt where none is left.
struct VoucherWindow {
    // Belongs to the window itself; the next window starts one above it.
    qint64 last = 0;
    // Counts every booking passed, whatever its origin and whether posted or not, so it can exceed
    // what a deletion in the window removes.
    qint32 walked = 0;
};

// The inner query takes the first rows in voucher order, the outer one condenses them. With
// vouchers 5, 5, 6, 6, 7 and at most 3, the window ends at 6 with 3 walked. Callers select up to
// the last voucher inclusive, so the second booking of 6 is covered as well and going on at 7
// skips nothing.
std::optional<VoucherWindow> next_voucher_window(ServerDatabase& db, const QVariant& year,
                                                 qint64 from, qint32 at_most) {
    const std::optional<QVariantList> row = db.first_row(
        QStringLiteral("SELECT MAX(voucher_number), COUNT(*) FROM (SELECT voucher_number FROM "
                       "bookings WHERE fiscal_year_id = ? AND voucher_number >= ? ORDER BY "
                       "voucher_number LIMIT ?) walked"),
        {year, from, at_most});
    // An aggregate over no rows still returns one row, with NULL as its maximum; that is the end
    // of the walk.
    if (!row || row->size() < 2 || row->at(0).isNull()) {
        return std::nullopt;
    }
    return VoucherWindow{row->at(0).toLongLong(), row->at(1).toInt()};
}

} // namespace

// One above the highest voucher in use, 42 after 41. Nothing is reserved: until a booking is
// stored, a second call gives the same number.
qint16 VeluServerObject::get_next_rbuc_belnum(Args& a) {
    auto call = contract::arguments_of<contract::GetNextRbucBelnum>(a);
    const qint64 year = require_fiscal_year();
    const QVariant highest = session_database().scalar(
        QStringLiteral("SELECT MAX(voucher_number) FROM bookings WHERE fiscal_year_id = ?"),
        {year});
    // In an empty year the maximum is NULL. The answer is still written, with voucher 1, although
    // the code returned is nothing_to_do.
    if (highest.isNull() || !highest.isValid()) {
        call.next = 1;
        contract::answer(a, call);
        server_state().last_error = {QStringLiteral("get_next_rbuc_belnum: no raw booking yet"),
                                     QStringLiteral("The fiscal year starts with voucher 1"),
                                     code::nothing_to_do};
        return code::nothing_to_do;
    }
    call.next = static_cast<qint32>(highest.toLongLong() + 1);
    contract::answer(a, call);
    return code::ok;
}

// Everything that can be refused is checked before before_write, so a refused booking leaves no
// trace in the table.
qint16 VeluServerObject::set_rohbuc_info(Args& a) {
    auto call = contract::arguments_of<contract::SetRohbucInfo>(a);
    const contract::RawBooking& b = call.booking;
    const qint64 year = require_fiscal_year();
    require_run_lock_kept(server_state().mandant_id);
    require_new_mode(call.mode);
    const BookingDate booking_date = known_booking_date(b.booking_date, "booking date");
    // A blank value date takes over the booking date, already parsed and converted.
    const BookingDate value_date = b.value_date.trimmed().isEmpty()
                                       ? booking_date
                                       : known_booking_date(b.value_date, "value date");
    const auto [begin, end] = active_fiscal_year_bounds();
    // Both bounds belong to the year. Only the booking date is held to them; the value date may
    // lie outside.
    if (booking_date.date < begin || booking_date.date > end) {
        throw ServerFailure(code::date_outside_fiscal_year,
                            QStringLiteral("The booking date lies outside the fiscal year"),
                            b.booking_date.trimmed());
    }
    const auto amount = velukons::parse_number(b.amount);
    if (!amount) {
        throw ServerFailure(code::bad_argument, QStringLiteral("The amount is not a number"),
                            b.amount.trimmed());
    }
    const QString account = b.account.trimmed();
    const QString cost_centre = b.cost_centre.trimmed();
    const QString cost_object = b.cost_object.trimmed();
    // Lower case because the check below and the queries on the table compare with kst and ktr
    // exactly.
    const QString kind = b.kind.trimmed().toLower();
    // Every booking needs an existing account; the kind then decides which second number is
    // checked. The other one is stored as given.
    require_entry(QStringLiteral("kar"), account, code::account_missing, "account");
    if (kind == u"kst") {
        require_entry(QStringLiteral("kst"), cost_centre, code::cost_centre_missing, "cost centre");
    } else if (kind == u"ktr") {
        // A booking on the account alone names no cost object.
        if (!cost_object.isEmpty() && cost_object != u"0") {
            require_entry(QStringLiteral("ktr"), cost_object, code::cost_object_missing,
                          "cost object");
        }
    } else {
        throw ServerFailure(code::bad_argument, QStringLiteral("Unknown booking kind"), kind);
    }
    // Stored twice: as text, the way it was given, and as a number for the range queries. "0012"
    // is kept as such and found as 12.
    const QString voucher = b.voucher.trimmed();
    ServerDatabase& db = session_database();
    db.before_write();
    // The values are matched to the columns by position alone, so a new column has to be added at
    // the same place in the column list, the placeholders and the values. The posted column is not
    // among them and takes the table's default.
    const qint64 id = db.insert_batched(
        QStringLiteral(
            "INSERT INTO bookings (mandant_id, fiscal_year_id, mode, marker, voucher, "
            "voucher_number, booking_date, value_date, text1, text2, amount, account, "
            "cost_centre, cost_object, n13, t14, t15, side, n17, kind, origin) VALUES (?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {server_state().mandant_id,
         year,
         call.mode,
         b.marker.trimmed(),
         voucher,
         voucher.toLongLong(),
         booking_date.stored,
         value_date.stored,
         b.text.trimmed(),
         b.text_again.trimmed(),
         *amount,
         account,
         cost_centre,
         cost_object,
         b.unused_number,
         b.unused_code.trimmed(),
         b.unused_text.trimmed(),
         b.side.trimmed(),
         b.unused_number_2,
         kind,
         b.origin});
    db.after_write();
    call.key = key_of_id(id);
    contract::answer(a, call);
    return code::ok;
}

// Counts all origins, posted and unposted alike.
qint16 VeluServerObject::get_rohbuc_count(Args& a) {
    auto call = contract::arguments_of<contract::GetRohbucCount>(a);
    const qint64 year = require_fiscal_year();
    call.count =
        session_database()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM bookings WHERE fiscal_year_id = ?"),
                    {year})
            .toInt();
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::create_rohbuc_ds(Args& a) {
    const auto call = contract::arguments_of<contract::CreateRohbucDs>(a);
    const qint64 year = require_fiscal_year();
    // Refused rather than ignored: the rows always come by id.
    if (!call.order.trimmed().isEmpty()) {
        throw ServerFailure(code::unsupported_filter,
                            QStringLiteral("The raw bookings take no order"), call.order);
    }
    // The year has to be part of the condition because voucher numbers start again at 1 in each
    // fiscal year.
    if (const auto vouchers = voucher_range_filter(call.filter)) {
        return open_dataset(bookings_, a,
                            QStringLiteral("SELECT id FROM bookings WHERE fiscal_year_id = ? AND "
                                           "voucher_number BETWEEN ? AND ? ORDER BY id"),
                            {year, vouchers->first, vouchers->second});
    }
    return open_dataset(
        bookings_, a,
        QStringLiteral("SELECT id FROM bookings WHERE fiscal_year_id = ? ORDER BY id"), {year});
}

// Fetches the booking by the id behind the row, so one deleted after the dataset was opened ends
// in no_such_record.
qint16 VeluServerObject::get_rohbuc_info(Args& a) {
    auto call = contract::arguments_of<contract::GetRohbucInfo>(a);
    require_login();
    const qint64 id = row_id(bookings_, call.row);
    const std::optional<QVariantList> row = session_database().first_row(
        QStringLiteral("SELECT marker, voucher, booking_date, value_date, text1, text2, amount, "
                       "account, cost_centre, cost_object, n13, t14, t15, side, n17, kind, "
                       "origin FROM bookings WHERE id = ?"),
        {id});
    if (!row) {
        throw ServerFailure(code::no_such_record, QStringLiteral("The raw booking is gone"),
                            key_of_id(id));
    }
    call.key = call.key_again = key_of_id(id);
    const QVariantList& v = *row;
    // Filled by position: the selected columns, these indexes and the members of the record have
    // to keep the same order. Dates and the amount go back to text here.
    call.booking = {v[0].toString(),
                    v[1].toString(),
                    shown_date(v[2].toString()),
                    shown_date(v[3].toString()),
                    v[4].toString(),
                    v[5].toString(),
                    velukons::number_to_text(v[6].toDouble()),
                    v[7].toString(),
                    v[8].toString(),
                    v[9].toString(),
                    v[10].toInt(),
                    v[11].toString(),
                    v[12].toString(),
                    v[13].toString(),
                    v[14].toInt(),
                    v[15].toString(),
                    v[16].toInt()};
    contract::answer(a, call);
    return code::ok;
}

// Reads the posted mark first, so that an unknown key and a posted booking are told apart, which a
// DELETE with all conditions would not do.
qint16 VeluServerObject::del_rohbuc(Args& a) {
    const auto call = contract::arguments_of<contract::DelRohbuc>(a);
    const qint64 mandant = require_mandant();
    require_run_lock_kept(mandant);
    const qint64 id = id_of_key(call.key);
    ServerDatabase& db = session_database();
    // With the Mandant in the condition, a key of another Mandant counts as unknown.
    const QVariant posted =
        db.scalar(QStringLiteral("SELECT posted FROM bookings WHERE id = ? AND mandant_id = ?"),
                  {id, mandant});
    if (!posted.isValid()) {
        throw ServerFailure(code::no_such_record, QStringLiteral("No raw booking has this key"),
                            key_of_id(id));
    }
    if (posted.toInt() != 0) {
        throw ServerFailure(code::booking_posted,
                            QStringLiteral("The booking is posted and cannot be deleted"),
                            key_of_id(id));
    }
    db.before_write();
    // The id alone suffices, as the lookup above has tied it to the Mandant.
    db.run(QStringLiteral("DELETE FROM bookings WHERE id = ?"), {id});
    db.after_write();
    return code::ok;
}

// With at_most 0 the whole range goes in one statement; otherwise one window of vouchers is worked
// off per call, and the caller repeats the call with the returned next_voucher until that is
// empty.
qint16 VeluServerObject::del_rohbuc_range(Args& a) {
    auto call = contract::arguments_of<contract::DelRohbucRange>(a);
    const auto [matching, values] = booking_range(call.range);
    require_run_lock_kept(server_state().mandant_id);
    const qint32 at_most = call.at_most;
    if (at_most < 0) {
        throw ServerFailure(code::bad_argument, QStringLiteral("A negative number of bookings"),
                            QString::number(at_most));
    }
    const qint64 from = walk_start(call.next_voucher);
    ServerDatabase& db = session_database();
    db.refresh_stale_statistics(
        QStringLiteral("bookings"),
        QStringLiteral("fiscal_year_id, voucher_number, origin, booking_date, posted"));
    db.before_write();
    // Summed in whole cents, as they are booked: a million amounts added as they come would
    // drift from the cents they are.
    qint32 deleted = 0;
    qint64 cents = 0;
    // Called for each row the DELETE returns, so the count and the sum describe exactly what was
    // removed, without a separate query.
    const auto take = [&deleted, &cents](const ResultRow& row) {
        ++deleted;
        // Rounded, not cut off: 0.29 * 100 is slightly below 29 in floating point and would
        // otherwise lose a cent.
        cents += std::llround(row.number(0) * 100);
    };
    // Stays true for the undivided deletion and when no window is left.
    bool done = true;
    // Still holds the start the caller passed in; left empty, it tells the caller that the walk is
    // over.
    call.next_voucher.clear();
    if (at_most == 0) {
        db.each_row(QStringLiteral("DELETE ") + matching +
                        QStringLiteral(" AND posted = 0 RETURNING amount"),
                    values, take);
    } else if (const std::optional<VoucherWindow> window =
                   next_voucher_window(db, values.first(), from, at_most)) {
        // "origin + 0": the window, not the range's index, narrows the rows, on either engine.
        db.each_row(QStringLiteral("DELETE FROM bookings WHERE fiscal_year_id = ? AND "
                                   "voucher_number BETWEEN ? AND ? AND origin + 0 = ? AND "
                                   "booking_date BETWEEN ? AND ? AND posted = 0 RETURNING amount"),
                    {values[0], from, window->last, values[1], values[2], values[3]}, take);
        // A window that is not full was the last one. If exactly at_most bookings were left, one
        // more call follows and finds none. At the highest possible number the walk ends too,
        // because adding 1 would overflow. A full window ending at voucher 640 gives "641".
        done = window->walked < at_most || window->last == std::numeric_limits<qint64>::max();
        if (!done) {
            call.next_voucher = QString::number(window->last + 1);
        }
    }
    db.after_write(deleted);
    call.deleted = deleted;
    call.deleted_total = static_cast<double>(cents) / 100;
    // Counted over the whole range, not the window, and only on the last call, so adding up the
    // answers of all steps counts each posted booking once.
    call.posted = done ? db.scalar(QStringLiteral("SELECT COUNT(*) ") + matching +
                                       QStringLiteral(" AND posted <> 0"),
                                   values)
                             .toInt()
                       : 0;
    contract::answer(a, call);
    return code::ok;
}

// Tells beforehand what del_rohbuc_range would remove and what it would leave, using the same
// range conditions.
qint16 VeluServerObject::get_rohbuc_range_info(Args& a) {
    auto call = contract::arguments_of<contract::GetRohbucRangeInfo>(a);
    const auto [matching, values] = booking_range(call.range);
    // A CASE without ELSE yields NULL, which COUNT passes over, so a single read of the range
    // gives both counts.
    const std::optional<QVariantList> row = session_database().first_row(
        QStringLiteral("SELECT COUNT(CASE WHEN posted = 0 THEN 1 END), "
                       "COUNT(CASE WHEN posted <> 0 THEN 1 END), "
                       "SUM(CASE WHEN posted = 0 THEN amount ELSE 0 END) ") +
            matching,
        values);
    call.deletable = row ? row->at(0).toInt() : 0;
    call.posted = row ? row->at(1).toInt() : 0;
    // Without matching bookings the sum is NULL, which converts to 0.
    call.deletable_total = row ? row->at(2).toDouble() : 0;
    contract::answer(a, call);
    return code::ok;
}

// Reads the bookings of one origin in a voucher range into memory in a single query, so that
// get_rohbuc_amount_info needs none per row. The kind decides whether the cost centre or the cost
// object is given as the entry.
qint16 VeluServerObject::create_rohbuc_amount_ds(Args& a) {
    auto call = contract::arguments_of<contract::CreateRohbucAmountDs>(a);
    const qint64 year = require_fiscal_year();
    std::vector<BookingAmount> amounts;
    // A run books each line on the same few period dates, one after the other: each date is
    // read and shown once, and found again among the few known.
    std::vector<std::pair<QString, QString>> dates; // stored, shown
    BookingAmount previous; // consecutive bookings mostly repeat account, kind and entry
    // "origin + 0": the voucher range is what narrows the rows. On a table just filled, without
    // statistics yet, PostgreSQL would otherwise read the year's bookings by their origin for
    // every source.
    session_database().each_row(
        QStringLiteral(
            "SELECT account, kind, CASE WHEN kind = 'kst' THEN cost_centre ELSE "
            "cost_object END, booking_date, amount, side FROM bookings WHERE "
            "fiscal_year_id = ? AND voucher_number BETWEEN ? AND ? AND origin + 0 = ? ORDER BY "
            "voucher_number, id"),
        {year, call.first_voucher, call.last_voucher, call.origin}, [&](const ResultRow& row) {
            auto date = std::find_if(dates.cbegin(), dates.cend(), [&row](const auto& known) {
                return row.holds_text(3, known.first);
            });
            if (date == dates.cend()) {
                const QString stored = row.text(3);
                // Inserting may move the elements and invalidate the old iterator, so the returned
                // one is used from here on.
                date = dates.insert(dates.cend(), {stored, shown_date(stored)});
            }
            // The right side is built completely before it is assigned, so each field is still
            // compared with that of the row before.
            previous = {row.text_or_same(0, previous.account),
                        row.text_or_same(1, previous.kind),
                        row.text_or_same(2, previous.entry),
                        date->second,
                        row.number(4),
                        row.text_or_same(5, previous.side)};
            amounts.push_back(previous);
        });
    // Replaced only after the whole query has run; if it throws, the former list stays as it was.
    booking_amounts_ = std::move(amounts);
    call.rows = static_cast<qint32>(booking_amounts_.size());
    contract::answer(a, call);
    return code::ok;
}

// Answers from memory: bookings stored or deleted since the list was filled do not show until it
// is created again.
qint16 VeluServerObject::get_rohbuc_amount_info(Args& a) {
    auto call = contract::arguments_of<contract::GetRohbucAmountInfo>(a);
    const BookingAmount& booking = booking_amounts_[row_index(call.row, booking_amounts_.size())];
    call.account = booking.account;
    call.kind = booking.kind;
    call.entry = booking.entry;
    call.date = booking.date;
    call.amount = booking.amount;
    call.side = booking.side;
    contract::answer(a, call);
    return code::ok;
}

namespace {

using VoucherRanges = std::vector<std::pair<qint64, qint64>>;

// The number and the sum of a group of bookings; it starts at zero because several queries may add
// to one.
struct Counted {
    qint64 bookings = 0;
    double total = 0;
};

// True when each range runs upwards and begins after the end of the one before. 1-5, 6-9 is in
// order; 1-5, 5-9 is not, since voucher 5 would be counted twice by a query per range; neither is
// 9-6. An empty list is in order.
bool in_voucher_order(const VoucherRanges& ranges) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first > ranges[i].second ||
            (i > 0 && ranges[i - 1].second >= ranges[i].first)) {
            return false;
        }
    }
    return true;
}

// The unposted bookings of the origin whose voucher lies between first and last, added to
// counted. Through the index by voucher number: a query per range reads each booking once and
// sorts none (grouped in one query, a million bookings took a sort of 17 MB).
void add_vouchers(qint64 year, qint32 origin, qint64 first, qint64 last, Counted& counted) {
    // The plus signs keep SQLite from choosing an index on origin or posted, leaving the one by
    // voucher number. COALESCE turns the NULL sum of an empty range into 0.
    session_database().each_row(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM bookings WHERE "
                       "fiscal_year_id = ? AND voucher_number BETWEEN ? AND ? AND +origin = ? "
                       "AND +posted = 0"),
        {year, first, last, origin}, [&counted](const ResultRow& row) {
            // Added, not assigned: all the gaps are collected in the same element.
            counted.bookings += row.text(0).toLongLong();
            counted.total += row.number(1);
        });
}

// Each range (from 1), and at 0 what lies between and around them: the bookings outside every
// range.
std::vector<Counted> ranges_and_gaps(qint64 year, qint32 origin, const VoucherRanges& ranges) {
    // Walks the number line from bottom to top. For 10-19 and 30-39 the queries cover everything
    // below 10, 10-19, 20-29, 30-39 and everything from 40; the first, third and last add up in
    // element 0.
    std::vector<Counted> counted(ranges.size() + 1);
    qint64 gap_begin = std::numeric_limits<qint64>::min();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Ranges that touch, such as 1-5 and 6-9, leave no gap and cost no query. The comparison
        // also keeps first - 1 from overflowing at the lowest number.
        if (ranges[i].first > gap_begin) {
            add_vouchers(year, origin, gap_begin, ranges[i].first - 1, counted[0]);
        }
        add_vouchers(year, origin, ranges[i].first, ranges[i].second, counted[i + 1]);
        // Nothing lies above this range, and adding 1 to its end would overflow.
        if (ranges[i].second == std::numeric_limits<qint64>::max()) {
            return counted;
        }
        gap_begin = ranges[i].second + 1;
    }
    // The rest above the last range; without ranges this is the only query and covers all
    // vouchers.
    add_vouchers(year, origin, gap_begin, std::numeric_limits<qint64>::max(), counted[0]);
    return counted;
}

// The same in one grouped query, for ranges out of order: each booking counts for the first
// range it falls in.
std::vector<Counted> by_grouping(qint64 year, qint32 origin, const VoucherRanges& ranges) {
    // CASE takes the first branch that fits: with 5-9 and 1-6, voucher 6 goes to the first range.
    // A range that runs backwards fits nothing and stays at zero.
    QString grouping = QStringLiteral("CASE");
    QVariantList values;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        grouping += QStringLiteral(" WHEN voucher_number BETWEEN ? AND ? THEN %1").arg(i + 1);
        values << ranges[i].first << ranges[i].second;
    }
    grouping += QStringLiteral(" ELSE 0 END");
    // A CASE without a single WHEN is not valid SQL, so without ranges everything falls into group
    // 0.
    if (ranges.empty()) {
        grouping = QStringLiteral("0");
    }
    // Bound last, because the placeholders of the CASE come before those of the WHERE clause in
    // the text.
    values << year << origin;
    // A range without bookings yields no group, so its element has to exist at zero beforehand.
    std::vector<Counted> counted(ranges.size() + 1);
    session_database().each_row(
        QStringLiteral("SELECT %1, COUNT(*), COALESCE(SUM(amount), 0) FROM bookings WHERE "
                       "fiscal_year_id = ? AND origin = ? AND posted = 0 GROUP BY 1")
            .arg(grouping),
        values, [&counted](const ResultRow& row) {
            const auto index = static_cast<std::size_t>(row.text(0).toLongLong());
            if (index < counted.size()) {
                counted[index] = {row.text(1).toLongLong(), row.number(2)};
            }
        });
    return counted;
}

} // namespace

// Gives one total per voucher range, in the order the ranges were passed, and a last one for the
// bookings outside all of them, so there is always at least one row.
qint16 VeluServerObject::create_rohbuc_total_ds(Args& a) {
    auto call = contract::arguments_of<contract::CreateRohbucTotalDs>(a);
    const qint64 year = require_fiscal_year();
    // "first-last,first-last,...": the voucher ranges of the sources, in order.
    VoucherRanges ranges;
    // Empty parts are skipped: a trailing comma does no harm, and an empty text means no ranges.
    for (const QString& range : call.ranges.trimmed().split(u',', Qt::SkipEmptyParts)) {
        bool first_ok = false, last_ok = false;
        // The minus sign is the separator, so "-5-9" has an empty first part and is refused.
        const qint64 first = range.section(u'-', 0, 0).trimmed().toLongLong(&first_ok);
        const qint64 last = range.section(u'-', 1, 1).trimmed().toLongLong(&last_ok);
        if (!first_ok || !last_ok) {
            throw ServerFailure(code::bad_argument, QStringLiteral("Not a voucher range"), range);
        }
        ranges.emplace_back(first, last);
    }
    // Posted bookings are an earlier run's that stay.
    const std::vector<Counted> counted = in_voucher_order(ranges)
                                             ? ranges_and_gaps(year, call.origin, ranges)
                                             : by_grouping(year, call.origin, ranges);
    // Here element 0 still holds the bookings outside the ranges, with 0 as its first voucher;
    // range i sits at i + 1.
    std::vector<RangeTotal> totals(ranges.size() + 1);
    for (std::size_t i = 0; i < counted.size(); ++i) {
        totals[i] = {i > 0 ? ranges[i - 1].first : 0, counted[i].bookings, counted[i].total};
    }
    // The bookings outside every range come last.
    std::rotate(totals.begin(), totals.begin() + 1, totals.end());
    range_totals_ = std::move(totals);
    call.rows = static_cast<qint32>(range_totals_.size());
    contract::answer(a, call);
    return code::ok;
}

// A row is told by its first voucher; the last one, for the bookings outside every range, carries
// 0.
qint16 VeluServerObject::get_rohbuc_total_info(Args& a) {
    auto call = contract::arguments_of<contract::GetRohbucTotalInfo>(a);
    const RangeTotal& total = range_totals_[row_index(call.row, range_totals_.size())];
    call.first_voucher = static_cast<qint32>(total.first_voucher);
    call.bookings = static_cast<qint32>(total.bookings);
    call.total = total.total;
    contract::answer(a, call);
    return code::ok;
}

} // namespace veluserver
