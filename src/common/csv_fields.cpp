/*
 * Builds the lines of a CSV file from texts, amounts and labels. The append functions do the work
 * on the end of a given line, and the others wrap them for a single field or a whole row. Headings
 * are made from the same rows, so a heading compared with a file matches what was written.
 */
#include "common/csv_fields.h"

#include "common/labels.h"
#include "platform/codepage.h"
#include "platform/run_time_error.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace velukons {

namespace {

bool needs_quotes(QStringView text) {
    for (const QChar c : text) {
        if (c == u';' || c == u'"' || c == u'\n') {
            return true;
        }
    }
    return false;
}

} // namespace

QString csv_field(const QString& text) {
    if (!needs_quotes(text)) {
        return text;
    }
    QString quoted;
    append_csv_field(quoted, text);
    return quoted;
}

void append_csv_field(QString& line, QStringView text) {
    if (!needs_quotes(text)) {
        line += text;
        return;
    }
    line += u'"';
    // A quote inside the field is doubled: a"b becomes "a""b".
    for (const QChar c : text) {
        if (c == u'"') {
            line += u'"';
        }
        line += c;
    }
    line += u'"';
}

QString csv_row(const QStringList& fields) {
    QString row;
    // Starts with the two characters of CR LF and counts a semicolon per field. Added quotes are
    // not counted; the string then grows by itself.
    qsizetype length = 2;
    for (const QString& field : fields) {
        length += field.size() + 1;
    }
    row.reserve(length);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            row += u';';
        }
        append_csv_field(row, fields[i]);
    }
    row += QLatin1String("\r\n");
    return row;
}

QString csv_amount(double value, QChar decimal_point) {
    QString text;
    append_csv_amount(text, value, decimal_point);
    return text;
}

void append_csv_amount(QString& line, double value, QChar decimal_point) {
    // A reconciliation writes three amounts for each of its cells: whole cents are written from
    // an integer, the rest (amounts beyond ten billion, not numbers) as a double is.
    const double scaled = std::round(value * 100);
    // 1234.5 gives 123450 cents, written as 1234, the decimal mark, 5 and 0. As -0.004 rounds to 0
    // cents, it gets no minus sign. A value that is not a number fails this comparison and goes on
    // below.
    if (std::abs(scaled) < 1e15) {
        const auto cents = static_cast<long long>(scaled);
        const long long whole = std::abs(cents);
        char digits[24];
        const char* end = std::to_chars(std::begin(digits), std::end(digits), whole / 100).ptr;
        if (cents < 0) {
            line += u'-';
        }
        line += QLatin1String(digits, end);
        line += decimal_point;
        line += QChar(u'0' + static_cast<char16_t>(whole % 100 / 10));
        line += QChar(u'0' + static_cast<char16_t>(whole % 10));
        return;
    }
    double cents = scaled / 100;
    if (cents == 0) {
        cents = 0; // no "-0.00"
    }
    QString text = QString::number(cents, 'f', 2);
    // With two decimals the point is third from the end.
    text[text.size() - 3] = decimal_point;
    line += text;
}

QStringList csv_heading(const std::vector<LabelId>& labels) {
    QStringList fields;
    for (const LabelId label : labels) {
        fields << get_label(label);
    }
    return fields;
}

QList<QByteArray> csv_headings(const std::vector<LabelId>& labels) {
    QList<QByteArray> headings;
    for (const QString& file : language_label_files()) {
        // The try is inside the loop, so a failing language loses only its own heading and the
        // others are still returned.
        try {
            QStringList fields;
            for (const LabelId label : labels) {
                fields << get_label_from(file, label);
            }
            headings << encode_cp1252(csv_row(fields));
        } catch (const RunTimeError&) {
            // A language whose label file cannot be read knows no heading.
        }
    }
    return headings;
}

} // namespace velukons
