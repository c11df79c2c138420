/*
 * Turns a tab-separated label table into fixed-size binary records in two steps. Parsing checks
 * each line and collects the problems instead of stopping at the first, so one run reports them
 * together. Building checks nothing itself: it relies on the index and length limits that parsing
 * enforces, so a table that came with errors should not be passed on.
 */
#include "label_file_writer.h"

#include "common/labels.h"
#include "platform/codepage.h"

namespace velukons {

LabelTable parse_label_table(const QString& text, QStringList& errors) {
    LabelTable table;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const auto where = QStringLiteral("line %1: ").arg(n + 1);
        const QStringList fields = line.split(u'\t');
        bool group_ok = false;
        bool index_ok = false;
        // A missing field reads as an empty text, which is no number, so short lines end in the
        // check below.
        const int group = fields.value(0).toInt(&group_ok);
        const int index = fields.value(1).toInt(&index_ok);
        if (fields.size() != 3 || !group_ok || !index_ok || group < 1 || index < 1 ||
            index > label_max_entries) {
            errors << where + QStringLiteral("expected group, index 1-18 and text, tab-separated");
            continue;
        }
        const QString& label = fields.at(2);
        if (label.trimmed().isEmpty() || label.size() > label_entry_size) {
            errors << where + QStringLiteral("text must hold 1 to 50 characters");
        } else if (!is_cp1252_encodable(label)) {
            // On a duplicate the first text stays in the table.
            errors << where + QStringLiteral("text has characters outside code page 1252");
        } else if (!table[group].emplace(index, label).second) {
            errors << where + QStringLiteral("label %1/%2 given twice").arg(group).arg(index);
        }
    }
    return table;
}

QByteArray build_label_file(const LabelTable& table) {
    // The highest group 4 gives five records, 0 to 4; an empty table still gives one.
    const int groups = table.empty() ? 1 : table.rbegin()->first + 1;
    QByteArray file(qsizetype{groups} * label_record_size, ' ');
    for (const auto& [group, entries] : table) {
        char* record = file.data() + qsizetype{group} * label_record_size;
        const int count = entries.empty() ? 0 : entries.rbegin()->first;
        // Entries 1 and 3 give the count "03", and entry 2 stays blank.
        const QByteArray count_text = QByteArray::number(count).rightJustified(2, '0');
        std::copy(count_text.begin(), count_text.end(), record + label_count_offset);
        for (const auto& [index, text] : entries) {
            // Code page 1252 has one byte per character, so a text within the character limit also
            // fits its field.
            const QByteArray bytes = encode_cp1252(text);
            std::copy(bytes.begin(), bytes.end(),
                      record + label_entries_offset + (index - 1) * label_entry_size);
        }
    }
    // Group 0 is never read from the file; its count says so all the same.
    file.replace(label_count_offset, 2, "00");
    return file;
}

} // namespace velukons
