#pragma once

#include "common/label_id.h"
#include "common/label_names.h"

#include <QString>
#include <QStringList>

// The program's words come from a label file: fixed 1024-byte records, one per group, each
// holding up to 18 entries of 50 characters.
namespace velukons {

inline constexpr int label_record_size = 1024;
inline constexpr int label_count_offset = 105;
inline constexpr int label_entries_offset = 110;
inline constexpr int label_entry_size = 50;
inline constexpr int label_max_entries = 18;

// The label file every get_label reads; setting it empties the cache.
void set_label_file(const QString& path);
const QString& label_file();

// Entry index (1 to 18) of group. Only one group is cached: asking for another group reads its
// record from the file. Raises a run-time error when the file or the group cannot be read.
QString get_label(int group, int index);
inline QString get_label(LabelId label) {
    return get_label(label.group, label.index);
}

// The label file in use first, then those of the program's other languages beside it.
QStringList language_label_files();
// Entry index (1 to 18) of group as the label file at path holds it; raises as get_label does.
QString get_label_from(const QString& path, int group, int index);
inline QString get_label_from(const QString& path, LabelId label) {
    return get_label_from(path, label.group, label.index);
}

// "1"/"M" monthly, "2"/"Q" quarterly, "3"/"S" half-yearly, "4"/"J" yearly; "error" otherwise.
QString periodicity_label(const QString& code);
// A periodicity text as the other language's label file beside the program's has it, in the
// program's language; any other text as it stands. A set keeps the text of the language it was
// edited in.
QString periodicity_in_language(const QString& text);

} // namespace velukons
