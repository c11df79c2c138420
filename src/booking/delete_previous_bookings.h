#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace velukons {

// Deletes the raw bookings of the active Mandant and fiscal year that carry origin and whose
// booking date lies from first_date to last_date (both included). deleted and refused count the
// deleted bookings and those the server would not delete (1009); result is the last server code,
// or True (-1) after a failure. quiet: no progress window. total, where given: the sum of the
// bookings deleted, where the server tells it.
void delete_previous_bookings(bool quiet, const QString& first_date, const QString& last_date,
                              qint32 origin, qint32& deleted, qint32& refused, qint32& result,
                              std::optional<double>* total = nullptr);

// The same with a named result, for callers the routine's shape does not bind.
struct BookingsDeletion {
    qint32 deleted = 0;
    qint32 refused = 0;
    // Every booking of the range is gone or posted; false after a failure (reported) or a stop.
    bool complete = false;
    // The sum of the bookings deleted, where the deletion is complete and the server told it.
    std::optional<double> total;
};
BookingsDeletion delete_bookings_of_origin(bool quiet, const QString& first_date,
                                           const QString& last_date, qint32 origin);

} // namespace velukons
