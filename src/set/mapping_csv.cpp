#include "set/mapping_csv.h"

#include "common/csv_fields.h"
#include "common/labels.h"
#include "platform/codepage.h"

#include <QSet>
#include <QStringDecoder>

namespace velukons {
namespace {

QString decoded(const QByteArray& bytes) {
    const QByteArray utf8_mark("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8_mark)) {
        return QString::fromUtf8(bytes.mid(utf8_mark.size()));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? decode_cp1252(bytes) : text;
}

// The separator of the first line: a semicolon where it has one outside quotes, else a comma.
QChar separator_of(const QString& text) {
    bool quoted = false;
    int commas = 0;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u';') {
            return u';';
        } else if (!quoted && c == u',') {
            ++commas;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            break;
        }
    }
    return commas > 0 ? QChar(u',') : QChar(u';');
}

struct Row {
    int line = 0; // where it begins
    QStringList fields;
};

// The rows of the text, quoted fields as a spreadsheet writes them (doubled quotes inside, line
// breaks kept); an unclosed quote is an error at the row it opens.
std::variant<std::vector<Row>, MappingCsvError> rows_of(const QString& text, QChar separator) {
    std::vector<Row> rows;
    Row row{1, {}};
    QString field;
    bool quoted = false;
    bool field_was_quoted = false;
    int line = 1;
    const auto end_field = [&] {
        row.fields << (field_was_quoted ? field : field.trimmed());
        field.clear();
        field_was_quoted = false;
    };
    const auto end_row = [&] {
        end_field();
        const bool blank = std::all_of(row.fields.begin(), row.fields.end(),
                                       [](const QString& f) { return f.trimmed().isEmpty(); });
        if (!blank) {
            rows.push_back(std::move(row));
        }
        row = Row{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n') {
                    ++line;
                }
                field += c;
            }
        } else if (c == u'"' && field.trimmed().isEmpty()) {
            quoted = true;
            field_was_quoted = true;
            field.clear();
        } else if (c == separator) {
            end_field();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            ++line;
            end_row();
        } else {
            field += c;
        }
    }
    if (quoted) {
        return MappingCsvError{row.line, static_cast<int>(row.fields.size()) + 1,
                               get_label(label::quote_not_closed)};
    }
    end_row();
    return rows;
}

bool is_heading(const QStringList& fields) {
    static const QSet<QString> names{QStringLiteral("quelle"),      QStringLiteral("source"),
                                     QStringLiteral("konzern"),     QStringLiteral("groupe"),
                                     QStringLiteral("group"),       QStringLiteral("bezeichnung"),
                                     QStringLiteral("description"), QStringLiteral("libellé")};
    return names.contains(fields.value(0).trimmed().toLower()) &&
           names.contains(fields.value(1).trimmed().toLower());
}

// The column an entry's fault stands in.
int fault_column(EntryFault fault, const MappingEntry& entry) {
    switch (fault) {
    case EntryFault::number_missing:
    case EntryFault::number_too_long:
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
    const QString text = decoded(bytes);
    auto parsed = rows_of(text, separator_of(text));
    if (const auto* error = std::get_if<MappingCsvError>(&parsed)) {
        return *error;
    }
    std::vector<Row>& rows = std::get<std::vector<Row>>(parsed);
    std::vector<MappingEntry> entries;
    entries.reserve(rows.size());
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (i == 0 && is_heading(row.fields)) {
            continue;
        }
        for (qsizetype column = 3; column < row.fields.size(); ++column) {
            if (!row.fields[column].trimmed().isEmpty()) {
                return MappingCsvError{row.line, static_cast<int>(column) + 1,
                                       get_label(label::three_columns)};
            }
        }
        MappingEntry entry{row.fields.value(0), row.fields.value(1), row.fields.value(2)};
        if (const auto fault = entry_fault(kind, entry)) {
            return MappingCsvError{row.line, fault_column(*fault, entry), entry_fault_text(*fault)};
        }
        if (seen.contains(entry.source_number)) {
            return MappingCsvError{row.line, 1,
                                   get_label(label::mapping_number_twice) + QStringLiteral(": ") +
                                       entry.source_number};
        }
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
