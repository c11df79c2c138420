#include "common/csv_fields.h"

#include <cmath>

namespace velukons {

QString csv_field(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csv_row(const QStringList& fields) {
    QString row;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            row += u';';
        }
        row += csv_field(fields[i]);
    }
    return row + QStringLiteral("\r\n");
}

QString csv_amount(double value, QChar decimal_point) {
    double cents = std::round(value * 100) / 100;
    if (cents == 0) {
        cents = 0; // no "-0.00"
    }
    QString text = QString::number(cents, 'f', 2);
    text[text.size() - 3] = decimal_point;
    return text;
}

} // namespace velukons
