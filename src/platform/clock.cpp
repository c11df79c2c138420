/*
 * Answers with the pinned moment if there is one, otherwise with the system clock.
 */
#include "clock.h"

namespace velukons {
namespace {

std::optional<QDateTime>& pinned() {
    static std::optional<QDateTime> moment;
    return moment;
}

} // namespace

QDateTime now() {
    if (pinned()) {
        return *pinned();
    }
    const QDateTime local = QDateTime::currentDateTime();
    // Relabelled, not converted: 14:30 local time stays 14:30 under UTC.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QDate today() {
    return now().date();
}

void pin_clock(const QDateTime& moment) {
    pinned() = moment;
}

void unpin_clock() {
    pinned().reset();
}

} // namespace velukons
