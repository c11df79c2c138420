/*
 * Turns the bytes of a mapping table into checked entries, and entries back into bytes. Reading
 * splits the bytes into rows, passes over a heading in the first one, and tests every other row by
 * itself and against the source numbers already seen. The first fault ends the read with its line,
 * column and text, so a caller gets the complete table or no entries.
 */
#include "set/mapping_csv.h"

#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/codepage.h"
#include "set/csv_table.h"

#include <QSet>

namespace velukons {
namespace {

// In lower case, and with the three names of mapping_csv_columns among them: a name changed there
// needs its counterpart here for the written heading to be passed over on reading.
const QSet<QString> heading_names{QStringLiteral("quelle"),      QStringLiteral("source"),
                                  QStringLiteral("konzern"),     QStringLiteral("groupe"),
                                  QStringLiteral("group"),       QStringLiteral("bezeichnung"),
                                  QStringLiteral("description"), QStringLiteral("libellé")};

// The column an entry's fault stands in.
int fault_column(EntryFault fault, const MappingEntry& entry) {
    switch (fault) {
    case EntryFault::number_missing:
    case EntryFault::number_too_long:
        // Neither fault says which number it means, so the source number is tested first; if it is
        // neither blank nor too long, the group number is at fault.
        return entry.source_number.trimmed().isEmpty() ||
                       entry.source_number.size() > longest_mapped_number
                   ? 1
                   : 2;
    case EntryFault::not_a_cost_centre:
        return 2;
    case EntryFault::description_too_long:
        return 3;
    case EntryFault::separator_in_text:
        break;
    }
    // The separator looked for is U+00FF. The first field that holds it is named, and the
    // description is what remains.
    return entry.source_number.contains(QChar(0xFF))  ? 1
           : entry.group_number.contains(QChar(0xFF)) ? 2
                                                      : 3;
}

} // namespace

const QStringList& mapping_csv_columns() {
    static const QStringList columns{QStringLiteral("Quelle"), QStringLiteral("Konzern"),
                                     QStringLiteral("Bezeichnung")};
    return columns;
}

std::variant<std::vector<MappingEntry>, MappingCsvError> read_mapping_csv(MappingKind kind,
                                                                          const QByteArray& bytes) {
    auto parsed = csv_rows_of(bytes);
    if (const auto* error = std::get_if<CsvError>(&parsed)) {
        return *error;
    }
    std::vector<CsvRow>& rows = std::get<std::vector<CsvRow>>(parsed);
    std::vector<MappingEntry> entries;
    entries.reserve(rows.size());
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CsvRow& row = rows[i];
        if (i == 0 && is_csv_heading(row, heading_names)) {
            continue;
        }
        if (const auto beyond = field_beyond(row, 3, label::three_columns)) {
            return *beyond;
        }
        // value() gives an empty string for an absent column, so a short row is judged by
        // entry_fault like one with blank fields.
        MappingEntry entry{row.fields.value(0), row.fields.value(1), row.fields.value(2)};
        if (const auto fault = entry_fault(kind, entry)) {
            return MappingCsvError{row.line, fault_column(*fault, entry), entry_fault_text(*fault)};
        }
        if (seen.contains(entry.source_number)) {
            return MappingCsvError{row.line, 1,
                                   get_label(label::mapping_number_twice) + QStringLiteral(": ") +
                                       entry.source_number};
        }
        // Recorded before the move below, which can leave entry.source_number empty.
        seen.insert(entry.source_number);
        entries.push_back(std::move(entry));
    }
    return entries;
}

QByteArray write_mapping_csv(const std::vector<MappingEntry>& entries) {
    QString text = csv_row(mapping_csv_columns());
    for (const MappingEntry& entry : entries) {
        text += csv_row({entry.source_number, entry.group_number, entry.description});
    }
    return encode_cp1252(text);
}

} // namespace velukons
