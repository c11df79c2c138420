#pragma once

#include "booking/elimination_ledger.h"

#include <QString>
#include <QtGlobal>
#include <vector>

// The eliminations of a run as one more source of the booking step: a value file of a line per
// rule side (and difference) on the elimination cost centre, and the chart beside it that gives
// each account its side, so that the bookings, the preview, the proof and the history take them
// as they take a source.
namespace velukons {

// Writes both files for value_file in the working folder; the value lines written (raises the
// file's run-time error where it cannot).
qint32 write_elimination_files(const std::vector<RuleSettlement>& settled,
                               const EliminationLedger& ledger, const QString& value_file);

} // namespace velukons
