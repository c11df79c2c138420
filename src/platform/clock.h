#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// "Now" and "today" for every routine, so that tests can pin the time. Both are wall-clock
// values of the local time, without a zone (Qt::UTC), as the program keeps all date-times.
namespace velukons {

QDateTime now();
QDate today();

void pin_clock(const QDateTime& moment);
void unpin_clock();

} // namespace velukons
