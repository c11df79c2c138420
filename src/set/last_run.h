#pragma once

#include "set/consolidation_set.h"

#include <QDateTime>
#include <QString>

// The last run's end and status as the set keeps them twice: in the words and date format of the
// language the run spoke (the keys every earlier version reads), and language-neutral (an ISO
// time and a status code), so that an editor shows them in its own language.
namespace velukons {

namespace run_status {
inline const QString running = QStringLiteral("running");
inline const QString succeeded = QStringLiteral("succeeded");
inline const QString booking_failed = QStringLiteral("booking_failed");
inline const QString proof_differs = QStringLiteral("proof_differs");
inline const QString record_incomplete = QStringLiteral("record_incomplete");
inline const QString interrupted = QStringLiteral("interrupted");
} // namespace run_status

// A status code in the program's language; empty for a code it does not know.
QString run_status_words(const QString& code);

// Marks the run's status in both forms.
void mark_run_status(ConsolidationSet& set, const QString& code);
// Stamps the run's end in both forms: date, time, duration since started, and status.
void stamp_run_end(ConsolidationSet& set, const QDateTime& started, const QDateTime& finished,
                   const QString& code);

// What the editor shows: the language-neutral values in the program's language where the set
// has them and they belong to the run whose words it holds, else those words.
QString last_run_date_shown(const ConsolidationSet& set);
QString last_run_status_shown(const ConsolidationSet& set);

} // namespace velukons
