#include "set/last_run.h"

#include "common/labels.h"
#include "platform/locale_format.h"

namespace velukons {
namespace {

const QString stamp_format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const QString date_pattern = QStringLiteral("dd. mmmm yyyy");

} // namespace

QString run_status_words(const QString& code) {
    if (code == run_status::succeeded) {
        return get_label(14, 18);
    }
    if (code == run_status::booking_failed) {
        return get_label(15, 2);
    }
    if (code == run_status::proof_differs) {
        return get_label(32, 10);
    }
    if (code == run_status::record_incomplete) {
        return get_label(32, 17);
    }
    if (code == run_status::running || code == run_status::interrupted) {
        return get_label(26, 7);
    }
    return QString();
}

void mark_run_status(ConsolidationSet& set, const QString& code) {
    set.last_run_status = run_status_words(code);
    set.last_run_status_code = code;
}

void stamp_run_end(ConsolidationSet& set, const QDateTime& started, const QDateTime& finished,
                   const QString& code) {
    set.last_run_date = format_date_time(finished, date_pattern);
    set.last_run_time = format_date_time(finished, QStringLiteral("hh:mm:ss"));
    set.last_run_duration =
        format_number(started.secsTo(finished) / 60.0, QStringLiteral("###0.00"));
    set.last_run_end = finished.toString(stamp_format);
    mark_run_status(set, code);
}

QString last_run_date_shown(const ConsolidationSet& set) {
    const QDateTime end = QDateTime::fromString(set.last_run_end, stamp_format);
    return end.isValid() ? format_date_time(end, date_pattern) : set.last_run_date;
}

QString last_run_status_shown(const ConsolidationSet& set) {
    const QString words = run_status_words(set.last_run_status_code);
    return words.isEmpty() ? set.last_run_status : words;
}

} // namespace velukons
