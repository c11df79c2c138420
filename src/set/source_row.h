#pragma once

#include "set/consolidation_set.h"
#include "set/set_file.h"

#include <QChar>
#include <QString>
#include <optional>

// What a source Mandant's row of the set file can hold. The row is its fourteen fields joined by
// the character 255 ("ÿ"), read back at most 399 characters long: a field that holds the
// separator moves every field after it, and a longer row loses its end. Both must be refused
// before a run acts on the row.
namespace velukons {

inline constexpr QChar row_field_separator(0xFF);

// How long field (0 to 13) may be where it is typed or taken over from the server: the limits
// keep a whole row within longest_set_value.
int source_field_limit(int field);

// text as field can hold it: the separator replaced by "y", cut to the field's limit. changed
// tells whether anything was replaced or cut.
QString fit_source_field(int field, const QString& text, bool* changed = nullptr);

// Fits every field of a row (as fit_source_field); true when one changed.
bool fit_source_fields(QStringList& fields);

// Why the row cannot be written and read back as it is, or nullopt: a field that holds the
// separator (also as read: more than fourteen fields), or a row longer than the file keeps.
enum class RowFault { separator_in_text, too_long };
std::optional<RowFault> source_row_fault(const SourceMandant& source);

} // namespace velukons
