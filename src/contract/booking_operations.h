#pragma once

#include "contract/consolidation_origin.h"
#include "contract/operation.h"

#include <QString>
#include <QtGlobal>
#include <tuple>

// The raw-booking operations of the cost-accounting server, each declared once: the program
// calls them, the stand-in and the preview server answer them, the tests read them back.
namespace velukons::contract {

// A text argument the server fills with a key the program does not use.
inline QString key_buffer() {
    static const QString blanks(200, u' ');
    return blanks;
}

// The values of one raw booking, as set_rohbuc_info takes them and get_rohbuc_info gives them.
// Dates are "dd.mm.yyyy"; the amount is a text in the user's locale.
struct RawBooking {
    QString marker;
    QString voucher;
    QString booking_date;
    QString value_date;
    QString text;
    QString text_again;
    QString amount;
    QString account;
    QString cost_centre;
    QString cost_object;
    qint32 unused_number = 0;
    QString unused_code;
    QString unused_text;
    QString side; // "s" debit, "h" credit
    qint32 unused_number_2 = 0;
    QString kind; // "kst" on a cost centre, "ktr" on a cost object
    qint32 origin = 0;

    auto arguments() {
        return std::tie(marker, voucher, booking_date, value_date, text, text_again, amount,
                        account, cost_centre, cost_object, unused_number, unused_code, unused_text,
                        side, unused_number_2, kind, origin);
    }
};

// Mode 1 ("new") is the only one the program writes; the key the server gives back is not used.
// A booking of the consolidation carries marker "f", code "0" and the consolidation's origin.
struct SetRohbucInfo {
    static QString name() { return QStringLiteral("set_rohbuc_info"); }
    SetRohbucInfo() {
        booking.marker = QStringLiteral("f");
        booking.unused_code = QStringLiteral("0");
        booking.origin = consolidation_origin;
    }
    qint32 mode = 1;
    QString key = key_buffer();
    RawBooking booking;
    auto arguments() { return std::tuple_cat(std::tie(mode, key), booking.arguments()); }
};

// Row of a dataset of create_rohbuc_ds.
struct GetRohbucInfo {
    static QString name() { return QStringLiteral("get_rohbuc_info"); }
    qint32 row = 0;
    QString key;
    QString key_again;
    RawBooking booking;
    auto arguments() { return std::tuple_cat(std::tie(row, key, key_again), booking.arguments()); }
};

// The voucher the next booking of the active fiscal year takes; nothing_to_do (and 1) before
// the first.
struct GetNextRbucBelnum {
    static QString name() { return QStringLiteral("get_next_rbuc_belnum"); }
    qint32 next = 0;
    auto arguments() { return std::tie(next); }
};

struct GetRohbucCount {
    static QString name() { return QStringLiteral("get_rohbuc_count"); }
    qint32 count = 0;
    auto arguments() { return std::tie(count); }
};

// The bookings of the active fiscal year, all or (filter "rbuc_belnum between N and M") those of
// a voucher range; the server takes no order.
struct CreateRohbucDs {
    static QString name() { return QStringLiteral("create_rohbuc_ds"); }
    qint32 rows = 0;
    QString filter;
    QString order;
    auto arguments() { return std::tie(rows, filter, order); }
};

struct DelRohbuc {
    static QString name() { return QStringLiteral("del_rohbuc"); }
    QString key;
    auto arguments() { return std::tie(key); }
};

// The consolidation's bookings of the active fiscal year from origin dated first to last.
struct BookingRange {
    QString first_date;
    QString last_date;
    qint32 origin = consolidation_origin;
};

// Deletes the unposted bookings of the range: all at once where at_most is 0, or those among
// the next at_most bookings of the fiscal year in voucher order, from next_voucher on (empty: from
// the first). Answers how many it deleted and their sum, where the next call goes on (empty once
// the year is walked through), and then how many of the range it kept because they are posted.
// The walk follows the order the bookings were written in: a month at a time would touch every
// page of a run's bookings once for every month.
struct DelRohbucRange {
    static QString name() { return QStringLiteral("del_rohbuc_range"); }
    BookingRange range;
    qint32 at_most = 0;
    qint32 deleted = 0;
    qint32 posted = 0;
    // The sum of the bookings this call deleted: a sum asked for before the deletion would read
    // the whole range at once, and the window would wait for it.
    double deleted_total = 0;
    // A text, as the server stores voucher numbers wider than the program's own; the server
    // fills the caller's buffer in place, and a buffer this wide holds any.
    static constexpr int voucher_width = 20;
    QString next_voucher;
    auto arguments() {
        return std::tie(range.first_date, range.last_date, range.origin, at_most, deleted, posted,
                        deleted_total, next_voucher);
    }
};

// The range's deletable bookings, those posted that stay, and the deletable ones' sum.
struct GetRohbucRangeInfo {
    static QString name() { return QStringLiteral("get_rohbuc_range_info"); }
    BookingRange range;
    qint32 deletable = 0;
    qint32 posted = 0;
    double deletable_total = 0;
    auto arguments() {
        return std::tie(range.first_date, range.last_date, range.origin, deletable, posted,
                        deletable_total);
    }
};

// What a run reads back to prove its bookings, at the least cost per booking: the bookings of
// vouchers first to last and origin, a row each.
struct CreateRohbucAmountDs {
    static QString name() { return QStringLiteral("create_rohbuc_amount_ds"); }
    qint32 rows = 0;
    qint32 first_voucher = 0;
    qint32 last_voucher = 0;
    qint32 origin = consolidation_origin;
    auto arguments() { return std::tie(rows, first_voucher, last_voucher, origin); }
};

struct GetRohbucAmountInfo {
    static QString name() { return QStringLiteral("get_rohbuc_amount_info"); }
    qint32 row = 0;
    QString account;
    QString kind;
    QString entry; // the cost centre of a "kst" booking, the cost object of a "ktr" one
    QString date;
    double amount = 0;
    QString side;
    auto arguments() { return std::tie(row, account, kind, entry, date, amount, side); }
};

// The unposted bookings of origin counted and summed per voucher range ("first-last,..." in
// order) in one grouped query: a row per range, then one for those outside every range.
struct CreateRohbucTotalDs {
    static QString name() { return QStringLiteral("create_rohbuc_total_ds"); }
    qint32 rows = 0;
    QString ranges;
    qint32 origin = consolidation_origin;
    auto arguments() { return std::tie(rows, ranges, origin); }
};

struct GetRohbucTotalInfo {
    static QString name() { return QStringLiteral("get_rohbuc_total_info"); }
    qint32 row = 0;
    qint32 first_voucher = 0; // 0 on the last row
    qint32 bookings = 0;
    double total = 0;
    auto arguments() { return std::tie(row, first_voucher, bookings, total); }
};

// What a Mandant holds, in one fiscal year or (empty key) in all of them: the unposted bookings
// of origin, the posted ones, and the unposted ones of other origins, each counted and summed.
// What a replaced Mandant or fiscal year takes with it.
struct GetRohbucHeldInfo {
    static QString name() { return QStringLiteral("get_rohbuc_held_info"); }
    QString mandant_key;
    QString fiscal_year_key;
    qint32 origin = consolidation_origin;
    qint32 own = 0;
    double own_total = 0;
    qint32 posted = 0;
    double posted_total = 0;
    qint32 foreign = 0;
    double foreign_total = 0;
    auto arguments() {
        return std::tie(mandant_key, fiscal_year_key, origin, own, own_total, posted, posted_total,
                        foreign, foreign_total);
    }
};

} // namespace velukons::contract
