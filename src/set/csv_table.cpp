/*
 * Takes CSV bytes apart in three steps: decoded_csv makes text of them, csv_separator_of picks the
 * separator from the first line, and csv_rows walks the text once, character by character. An
 * unclosed quote comes back as a CsvError value in place of the rows. The last two functions check
 * rows already split.
 */
#include "set/csv_table.h"

#include "common/labels.h"
#include "platform/codepage.h"

#include <QStringDecoder>
#include <algorithm>

namespace velukons {

QString decoded_csv(const QByteArray& bytes) {
    const QByteArray utf8_mark("\xEF\xBB\xBF");
    if (bytes.startsWith(utf8_mark)) {
        return QString::fromUtf8(bytes.mid(utf8_mark.size()));
    }
    // hasError tells something only after the conversion has run. A lone byte 0xFC, the ü of code
    // page 1252, is not valid UTF-8 and leads to the other decoding.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? decode_cp1252(bytes) : text;
}

QChar csv_separator_of(const QString& text) {
    bool quoted = false;
    int commas = 0;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u';') {
            // One semicolon outweighs any commas before it, so a line such as 1,5;2 with decimal
            // commas is split at the semicolon.
            return u';';
        } else if (!quoted && c == u',') {
            ++commas;
        } else if (!quoted && (c == u'\n' || c == u'\r')) {
            break;
        }
    }
    return commas > 0 ? QChar(u',') : QChar(u';');
}

std::variant<std::vector<CsvRow>, CsvError> csv_rows(const QString& text, QChar separator) {
    std::vector<CsvRow> rows;
    CsvRow row{1, {}};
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
        // The line was counted on before end_row is called, so the new row carries the number of
        // the line it begins on.
        row = CsvRow{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote stands for one and is skipped as a pair: "a""b" gives a"b.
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
            // A CR LF pair is one line break; taken singly it would count two lines.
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
        // With two fields finished the open one is the third, hence the 1 added.
        return CsvError{row.line, static_cast<int>(row.fields.size()) + 1,
                        get_label(label::quote_not_closed)};
    }
    // Ends a last line that has no line break; after a final break the row is blank and is
    // dropped.
    end_row();
    return rows;
}

std::variant<std::vector<CsvRow>, CsvError> csv_rows_of(const QByteArray& bytes) {
    const QString text = decoded_csv(bytes);
    return csv_rows(text, csv_separator_of(text));
}

bool is_csv_heading(const CsvRow& row, const QSet<QString>& names) {
    return names.contains(row.fields.value(0).trimmed().toLower()) &&
           names.contains(row.fields.value(1).trimmed().toLower());
}

std::optional<CsvError> field_beyond(const CsvRow& row, int columns, LabelId problem) {
    // columns is also the index of the first surplus field: with 3 columns, text at index 3 is
    // reported as column 4. Blank surplus fields pass.
    for (qsizetype column = columns; column < row.fields.size(); ++column) {
        if (!row.fields[column].trimmed().isEmpty()) {
            return CsvError{row.line, static_cast<int>(column) + 1, get_label(problem)};
        }
    }
    return std::nullopt;
}

} // namespace velukons
