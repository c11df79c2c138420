#include "set/last_run.h"

#include "common/labels.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"

#include <optional>

namespace velukons {
namespace {

const QString stamp_format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
const QString date_pattern = QStringLiteral("dd. mmmm yyyy");

} // namespace

namespace {

// The label of a status code; nullopt for a code the program does not know.
std::optional<LabelId> status_label(const QString& code) {
    if (code == run_status::succeeded) {
        return label::status_successful;
    }
    if (code == run_status::booking_failed) {
        return label::status_failed;
    }
    if (code == run_status::proof_differs) {
        return label::status_differences;
    }
    if (code == run_status::record_incomplete) {
        return label::status_log_incomplete;
    }
    if (code == run_status::running || code == run_status::interrupted) {
        return label::status_interrupted;
    }
    return std::nullopt;
}

// Whether the words the set holds are the code's in one of the program's languages. A program of
// an earlier version writes only the words: a code beside other words is an earlier run's.
bool words_match_code(const QString& words, LabelId status) {
    try {
        for (const QString& path : language_label_files()) {
            if (get_label_from(path, status) == words) {
                return true;
            }
        }
    } catch (const RunTimeError&) {
        // A label file that cannot be read confirms nothing.
    }
    return false;
}

} // namespace

QString run_status_words(const QString& code) {
    const std::optional<LabelId> status = status_label(code);
    return status ? get_label(*status) : QString();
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
    // The end the set holds language-neutral, where it is the end of the run whose time the set
    // shows: a program of an earlier version writes only the date and time in words.
    const QDateTime end = QDateTime::fromString(set.last_run_end, stamp_format);
    return end.isValid() && end.toString(QStringLiteral("HH:mm:ss")) == set.last_run_time
               ? format_date_time(end, date_pattern)
               : set.last_run_date;
}

QString last_run_status_shown(const ConsolidationSet& set) {
    const std::optional<LabelId> status = status_label(set.last_run_status_code);
    return status && words_match_code(set.last_run_status, *status) ? get_label(*status)
                                                                    : set.last_run_status;
}

} // namespace velukons
