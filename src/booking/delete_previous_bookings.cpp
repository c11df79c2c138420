#include "booking/delete_previous_bookings.h"

#include "common/labels.h"
#include "contract/booking_operations.h"
#include "contract/server_codes.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"
#include "platform/stop_request.h"
#include "platform/vb_booleans.h"
#include "server/server_session.h"
#include "server/velu_error.h"

#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace velukons {
namespace {

// Each call asks for about 15 ms of the server's work, so that the window answers in between
// on any machine: the count of the next call follows the time the last one took. A call that
// commits can take three times as long, and the window waits for the call under way on top of
// the interval between its turns.
constexpr qint64 milliseconds_per_call = 15;
constexpr qint32 fewest_per_call = 100;
constexpr qint32 most_per_call = 50000;

qint32 next_call_size(qint32 size, qint64 elapsed_ms) {
    const qint64 scaled =
        elapsed_ms <= 0 ? qint64(size) * 2 : qint64(size) * milliseconds_per_call / elapsed_ms;
    // Grows at most twofold: one quick call on an empty month says little of the next.
    return static_cast<qint32>(
        std::clamp<qint64>(std::min(scaled, qint64(size) * 2), fewest_per_call, most_per_call));
}

// The fiscal year's highest voucher, where the walk of its bookings ends: 0 for an empty year;
// the server's answer where it failed.
qint16 highest_voucher(AutomationObject& bookings, qint32& highest) {
    contract::GetNextRbucBelnum next;
    const qint16 rc = contract::call(bookings, next);
    highest = rc == 0 ? std::max(next.next - 1, 0) : 0;
    return rc == server_code::nothing_to_do ? qint16{0} : rc;
}

// Where the walk stands, for the progress bar: the voucher it goes on from (empty: through).
int walked_to(const QString& next_voucher, qint32 highest) {
    if (next_voucher.isEmpty()) {
        return highest;
    }
    return static_cast<int>(std::clamp<qlonglong>(next_voucher.toLongLong(), 0, highest));
}

// The sum of the bookings a deletion of the range would take, where the server tells it without
// deleting; a server that does not answers nothing.
std::optional<double> deletable_total(const QString& first_date, const QString& last_date,
                                      qint32 origin) {
    contract::GetRohbucRangeInfo info;
    info.range = {first_date, last_date, origin};
    try {
        if (contract::call(velusvr(ServerSlot::bookings), info) != 0) {
            return std::nullopt;
        }
    } catch (const RunTimeError& error) {
        if (error.number() != error_number::operation_not_supported) {
            throw;
        }
        return std::nullopt;
    }
    return info.deletable_total;
}

} // namespace

void delete_previous_bookings(bool quiet, const QString& first_date, const QString& last_date,
                              qint32 origin, qint32& deleted, qint32& refused, qint32& result,
                              std::optional<double>* total) {
    const auto tell_total = [total](std::optional<double> sum) {
        if (total) {
            *total = sum;
        }
    };
    check_velusvr(ServerSlot::bookings);
    AutomationObject& bookings = velusvr(ServerSlot::bookings);
    result = 0;
    deleted = 0;
    refused = 0;
    const auto fail = [&result](const char* label, qint16 code) {
        velu_error(QLatin1String(label), code);
        result = vb_true;
    };
    if (!quiet) {
        front_end().run_pending_events();
        front_end().show_progress({get_label(label::deleting_previous_bookings),
                                   get_label(label::please_wait), 0, std::nullopt, 0});
        front_end().run_pending_events();
    }
    // A server that deletes a range in one statement does it at its own speed; one that does
    // not know the operation (late binding answers 438) is walked booking by booking. The range
    // goes a few thousand bookings at a time, so that the window answers and a stop is heard in
    // between.
    try {
        contract::DelRohbucRange deletion;
        deletion.range = {first_date, last_date, origin};
        deletion.next_voucher = QString(contract::DelRohbucRange::voucher_width, u' ');
        qint32 call_size = 1000;
        qint64 deleted_cents = 0;
        std::optional<qint32> highest;
        QElapsedTimer call_time;
        for (bool first_call = true, more = true; more; first_call = false) {
            if (!first_call && stop_requested()) {
                result = vb_true; // not all deleted: the run must not book on top
                break;
            }
            deletion.at_most = call_size;
            call_time.start();
            result = contract::call(bookings, deletion);
            if (result != 0) {
                return fail("del_rohbuc_range", static_cast<qint16>(result));
            }
            deleted += deletion.deleted;
            refused += deletion.posted;
            deleted_cents += std::llround(deletion.deleted_total * 100);
            const QString next = deletion.next_voucher.trimmed();
            more = !next.isEmpty();
            if (more) {
                call_size = next_call_size(call_size, call_time.elapsed());
            }
            if (!quiet) {
                if (!highest) {
                    qint32 top = 0;
                    if (const qint16 rc = highest_voucher(bookings, top); rc != 0) {
                        return fail("next_rbuc", rc);
                    }
                    highest = top;
                    front_end().show_progress({std::nullopt, std::nullopt, 0, top, 0});
                }
                front_end().show_progress({std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           walked_to(next, *highest)});
            }
            front_end().run_pending_events();
        }
        if (!quiet) {
            front_end().close_progress();
        }
        front_end().run_pending_events();
        tell_total(static_cast<double>(deleted_cents) / 100);
        return;
    } catch (const RunTimeError& error) {
        if (error.number() != error_number::operation_not_supported) {
            throw;
        }
    }
    tell_total(deletable_total(first_date, last_date, origin));
    contract::GetRohbucCount counted;
    result = contract::call(bookings, counted);
    if (result != 0) {
        return fail("rohbuc_count", static_cast<qint16>(result));
    }
    const qint32 count = counted.count;
    if (count < 1) {
        if (!quiet) {
            front_end().close_progress();
        }
        return;
    }
    if (!quiet) {
        front_end().show_progress({std::nullopt, std::nullopt, 0, count, 0});
    }
    contract::CreateRohbucDs dataset;
    result = contract::call(bookings, dataset);
    if (result != 0) {
        return fail("create_rohbuc_ds", static_cast<qint16>(result));
    }
    const QDate first = to_date(first_date);
    const QDate last = to_date(last_date);
    for (qint32 row = 1; row <= count; ++row) {
        front_end().run_pending_events();
        if (stop_requested()) {
            result = vb_true; // not all deleted: the run must not book on top
            break;
        }
        contract::GetRohbucInfo info;
        contract::blank_texts(info, 200);
        info.row = row;
        result = contract::call(bookings, info);
        if (result != 0) {
            return fail("get_rohbuc_info", static_cast<qint16>(result));
        }
        const QDate booked = to_date(info.booking.booking_date);
        if (info.booking.origin == origin && booked >= first && booked <= last) {
            contract::DelRohbuc deletion;
            deletion.key = info.key.trimmed();
            result = contract::call(bookings, deletion);
            front_end().run_pending_events();
            if (result == 0) {
                ++deleted;
            } else if (result == server_code::booking_posted) {
                ++refused;
            } else {
                return fail("del_rohbuc", static_cast<qint16>(result));
            }
        }
        if (!quiet) {
            front_end().show_progress(
                {std::nullopt, std::nullopt, std::nullopt, std::nullopt, row});
        }
    }
    if (!quiet) {
        front_end().close_progress();
    }
    front_end().run_pending_events();
}

BookingsDeletion delete_bookings_of_origin(bool quiet, const QString& first_date,
                                           const QString& last_date, qint32 origin) {
    BookingsDeletion deletion;
    qint32 result = 0;
    std::optional<double> total;
    delete_previous_bookings(quiet, first_date, last_date, origin, deletion.deleted,
                             deletion.refused, result, &total);
    // The result is the last server code: a refusal of a posted booking (counted) is none of a
    // failure or a stop, which set True.
    deletion.complete = result != vb_true;
    if (deletion.complete) {
        deletion.total = total;
    }
    return deletion;
}

} // namespace velukons
