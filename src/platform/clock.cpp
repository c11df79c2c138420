#include "clock.h"

namespace velukons {
namespace {

std::optional<QDateTime>& pinned() {
    static std::optional<QDateTime> moment;
    return moment;
}

} // namespace

QDateTime now() {
    return pinned().value_or(QDateTime::currentDateTime());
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
