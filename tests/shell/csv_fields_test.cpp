/*
 * Compares csv_amount with a plain reference calculation for both decimal points, and checks the
 * quoting and the line end of csv_row.
 */
#include "common/csv_fields.h"

#include <cmath>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// The amount as the spreadsheet files always wrote it: rounded to the cent, printed with two
// decimals, no "-0.00".
QString amount_as_written(double value, QChar decimal_point) {
    double cents = std::round(value * 100) / 100;
    // -0.004 rounds to negative zero, which compares equal to 0; assigning plain 0 removes the
    // sign.
    if (cents == 0) {
        cents = 0;
    }
    QString text = QString::number(cents, 'f', 2);
    // With two decimals fixed, the point is the third character from the end: index 2 in "12.34".
    text[text.size() - 3] = decimal_point;
    return text;
}

TEST(CsvFields, AmountsToTheCent) {
    // Covers signed zeros, halves of a cent and very large amounts. 1.005 * 100 falls just below
    // 100.5 in binary, so it gives 1.00.
    const double values[] = {0,      -0.0,        0.004,         -0.004,      0.005,
                             -0.005, 1.005,       12.34,         -12.34,      0.1,
                             -0.9,   1234567.891, -98765432.105, 1e12 + 0.07, 99999999999999.99,
                             -1e13,  1e16,        -3.5e17};
    for (const double value : values) {
        for (const QChar point : {QChar(u','), QChar(u'.')}) {
            EXPECT_EQ(csv_amount(value, point), amount_as_written(value, point)) << value;
        }
    }
}

TEST(CsvFields, FieldsAreQuotedWhereTheyNeedIt) {
    EXPECT_EQ(csv_row({QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d\"e"),
                       QStringLiteral("f\ng"), QString()}),
              QStringLiteral("a;\"b;c\";\"d\"\"e\";\"f\ng\";\r\n"));
}

} // namespace
} // namespace velukons
