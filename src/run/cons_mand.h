#pragma once

#include "set/consolidation_set.h"

#include <QString>
#include <QtGlobal>

namespace velukons {

// Writes the lines of the source Mandant's chosen BAB into the value file (and the lines that
// carry values to consolidate into the summary file), with the account looked up for each line
// of type 3/3. count: the lines written, header included; ret: True on success.
void cons_mand(QString& login, QString& password, const SourceMandant& source,
               const QString& value_file, qint32& count, bool& ret);

// The same with a named result, for callers the routine's shape does not bind.
struct SourceValues {
    qint32 lines = 0; // header included
    bool complete = false;
};
SourceValues write_source_values(QString& login, QString& password, const SourceMandant& source,
                                 const QString& value_file);

} // namespace velukons
