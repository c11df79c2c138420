#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

// Dates and numbers as the user's locale (QLocale()) writes them, with the conversion rules of the
// legacy runtime the set files and logs were made with.
class QLocale;

namespace velukons {

// Makes locale the default locale (QLocale::setDefault) and tells the conversions here, which
// keep what they need of it: the program changes its locale only through this.
void set_default_locale(const QLocale& locale);

// "31.12.2009", "1.2.09", "2009-12-31", "31/12/2009", "Jan 2009", with an optional time
// "hh:mm[:ss]". Two-digit years 30-99 are 1930-1999, 0-29 are 2000-2029. Two numbers are a day
// and month of the current year or, failing that, a month and year. A time alone lies on
// 30.12.1899, the legacy runtime's day zero. The result is a wall-clock value (Qt::UTC,
// no zone), like now().
std::optional<QDateTime> parse_date_time(const QString& text);
bool is_date(const QString& text);
// The date, or run-time error 13 (type mismatch) when the text is none.
QDate to_date(const QString& text);

// Patterns of the legacy Format: d dd ddd dddd, m mm mmm mmmm (minutes after an hour), yy yyyy,
// h hh, n nn, s ss; "/" prints the locale's date separator, other characters stand as they are.
QString format_date_time(const QDateTime& value, const QString& pattern);
QString format_date(const QDate& value, const QString& pattern);

// Adds whole months (a fraction is rounded), clamping to the end of a shorter month.
// Run-time error 5 when the result lies before the year 100.
QDate add_months(const QDate& date, double months);

// The legacy day number of a date: days since 30.12.1899.
qint32 day_number(const QDate& date);

// Text to number with the locale's decimal separator; thousands separators are accepted after
// the first digit; a sign, surrounding blanks and an exponent are allowed.
std::optional<double> parse_number(QStringView text);
// The number, or run-time error 13 when the text is none.
double to_double(QStringView text);

// A number as text: 15 significant digits, the locale's decimal separator, no grouping, an
// exponent only for very large or small numbers.
QString number_to_text(double value);

// Numeric patterns such as "###0.00", "0" or "#,##0.00": "." prints the locale's decimal
// separator, "," switches on grouping; rounding is half away from zero on the 15-digit value.
QString format_number(double value, const QString& pattern);
// An amount as reports show it: grouped, two decimals ("#,##0.00").
QString format_amount(double value);

// Conversions to 16 and 32-bit integers round half to even; out of range is run-time error 6.
qint16 to_int16(double value);
qint32 to_int32(double value);

} // namespace velukons
