#pragma once

#include "set/consolidation_set.h"

#include <QString>
#include <QStringList>

// The set file: an INI file with section "HDR" (the set's members) and section "MLIST" (one row
// per source Mandant, its fields joined by the character 255).
namespace velukons {

// The longest value the set file is read back with (the legacy reader's buffer): the program
// writes no longer one, and refuses a file that holds one.
inline constexpr int longest_set_value = 399;

// Writes the whole set, key by key as the format demands, in one atomic rewrite of the file.
// False when the file could not be written, or a value is longer than the file is read back with
// (the old file then stays as it was). A new set file is
// readable by its owner only: it may hold a stored password.
// replace_whole: the file holds nothing but the set afterwards (keys of an older file at path are
// not kept), as a save over another file wants; the old file stays until the new one is complete.
[[nodiscard]] bool write_saveset(const ConsolidationSet& set, const QString& path,
                                 bool replace_whole = false);

// Whether path holds a readable set file (one with its section "HDR").
bool is_set_file(const QString& path);

// False when no file exists at path or it cannot be read. Otherwise fills set (a fresh one) and
// appends the rows. Values that are present but malformed (a flag or row count that is no number)
// read as 0 and add a line to warnings. A value longer than the file is read back (399
// characters) refuses the set: false, and cut_key names its key.
bool open_saveset(const QString& path, ConsolidationSet& set, QStringList* warnings = nullptr,
                  QString* cut_key = nullptr);

// Checks what a save or a run needs, its source rows among it (a text that holds the field
// separator, a row longer than the file keeps); shows the first failure and answers false.
bool check_saveset(const ConsolidationSet& set);

} // namespace velukons
