#include "common/csv_fields.h"

#include <cmath>

namespace velukons {

namespace {

bool needs_quotes(const QString& text) {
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
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csv_row(const QStringList& fields) {
    QString row;
    qsizetype length = 2;
    for (const QString& field : fields) {
        length += field.size() + 1;
    }
    row.reserve(length);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            row += u';';
        }
        row += csv_field(fields[i]);
    }
    row += QLatin1String("\r\n");
    return row;
}

QString csv_amount(double value, QChar decimal_point) {
    // A reconciliation writes three amounts for each of its cells: whole cents are written from
    // an integer, the rest (amounts beyond ten billion, not numbers) as a double is.
    const double scaled = std::round(value * 100);
    if (std::abs(scaled) < 1e15) {
        const auto cents = static_cast<long long>(scaled);
        const long long whole = std::abs(cents);
        QString text = QString::number(whole / 100);
        text += decimal_point;
        text += QChar(u'0' + static_cast<char16_t>(whole % 100 / 10));
        text += QChar(u'0' + static_cast<char16_t>(whole % 10));
        return cents < 0 ? u'-' + text : text;
    }
    double cents = scaled / 100;
    if (cents == 0) {
        cents = 0; // no "-0.00"
    }
    QString text = QString::number(cents, 'f', 2);
    text[text.size() - 3] = decimal_point;
    return text;
}

} // namespace velukons
