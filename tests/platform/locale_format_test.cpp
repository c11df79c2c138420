/*
 * Pins the conversions between text and dates, times and numbers, mostly under German conventions,
 * and the rounding of doubles to integers. The parse functions answer bad text with an empty
 * optional, while to_date, to_double, the integer conversions and add_months raise an error that
 * error_of turns into its number. The clock is pinned because a date without a year takes the
 * current one. The default locale is shared by the tests, so those that change it set German again
 * at their end.
 */
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace velukons {
namespace {

class LocaleFormat : public ::testing::Test {
protected:
    // The pinned year completes dates typed without one: "5.6" becomes 5 June 2026.
    void SetUp() override { pin_clock(QDateTime(QDate(2026, 12, 13), QTime(9, 30))); }
    void TearDown() override { unpin_clock(); }
};

int error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunTimeError& error) {
        return error.number();
    }
    return 0;
}

TEST_F(LocaleFormat, ParsesTheDateFormsUsersType) {
    struct Case {
        QString text;
        QDate date;
    };
    // The day comes first unless that gives no date: 02.13.1970 has no month 13 and becomes 13
    // February. Two-digit years up to 29 fall into the 2000s, from 30 on into the 1900s. "5.6" is
    // accepted without a year, but "24.12." with its final dot is not.
    const Case cases[] = {
        {"31.12.2009", {2009, 12, 31}},
        {"1.2.09", {2009, 2, 1}},
        {"2009-12-31", {2009, 12, 31}},
        {"31/12/2009", {2009, 12, 31}},
        {"02.13.1970", {1970, 2, 13}},
        {"1.2.29", {2029, 2, 1}},
        {"1.2.30", {1930, 2, 1}},
        {"1 2 29", {2029, 2, 1}},
        {" 31.12.2009 ", {2009, 12, 31}},
        {"Jan 2009", {2009, 1, 1}},
        {"3. März 2010", {2010, 3, 3}},
        {"31. Dezember 2009", {2009, 12, 31}},
        {"24.12.", {}},
        {"31.12.", {}},
        {"5.6", {2026, 6, 5}},
        {"30.02.2009", {}},
        {"", {}},
        {"abc", {}},
        {"1.2.3.4", {}},
        {"31.12.99999", {}},
        {"1.1.0099", {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_date_time(c.text);
        // An empty date in the table is invalid and stands for text that must be refused.
        if (c.date.isValid()) {
            ASSERT_TRUE(parsed.has_value()) << c.text.toStdString();
            EXPECT_EQ(parsed->date(), c.date) << c.text.toStdString();
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.text.toStdString();
        }
    }
}

TEST_F(LocaleFormat, TwoNumbersThatAreNoDayAndMonthAreMonthAndYear) {
    // 2009 is no month, so 12 is taken as the month and the day becomes 1. 13 is no month either,
    // which leaves no reading for the second text.
    EXPECT_EQ(parse_date_time("12.2009")->date(), QDate(2009, 12, 1));
    EXPECT_FALSE(parse_date_time("13.2009").has_value());
}

TEST_F(LocaleFormat, ParsesTimes) {
    EXPECT_EQ(*parse_date_time("02.01.1970 00:00:00"), QDateTime(QDate(1970, 1, 2), QTime(0, 0)));
    EXPECT_EQ(*parse_date_time("31.12.2009 13:45"), QDateTime(QDate(2009, 12, 31), QTime(13, 45)));
    // A time alone falls on 30 December 1899, the day that day_number counts as 0.
    EXPECT_EQ(*parse_date_time("13:45:10"), QDateTime(QDate(1899, 12, 30), QTime(13, 45, 10)));
    // A bad time refuses the whole text; the valid date in front of it is not returned alone.
    EXPECT_FALSE(parse_date_time("31.12.2009 25:00").has_value());
    EXPECT_FALSE(parse_date_time("31.12.2009 12:").has_value());
}

TEST_F(LocaleFormat, ToDateRaisesTypeMismatch) {
    EXPECT_EQ(to_date("1.2.09"), QDate(2009, 2, 1));
    EXPECT_EQ(error_of([] { to_date("kein Datum"); }), error_number::type_mismatch);
}

TEST_F(LocaleFormat, FormatsDatesAndTimes) {
    const QDateTime moment(QDate(2009, 12, 31), QTime(7, 5, 9));
    struct Case {
        QString pattern;
        QString expected;
    };
    // "mm" means minutes behind "hh" and the month elsewhere, so one pattern can hold both; "nn"
    // means minutes. A slash stands for the locale's date separator, here a dot.
    const Case cases[] = {
        {"dd.mm.yyyy", "31.12.2009"}, {"dd. mmmm yyyy", "31. Dezember 2009"},
        {"mmmm", "Dezember"},         {"yy", "09"},
        {"hh:mm:ss", "07:05:09"},     {"dd.mm.yyyy hh:mm:ss", "31.12.2009 07:05:09"},
        {"d/m/yyyy", "31.12.2009"},   {"h:nn", "7:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_date_time(moment, c.pattern), c.expected) << c.pattern.toStdString();
    }
    EXPECT_EQ(format_date(QDate(2009, 3, 1), "dd. mmmm yyyy"), "01. März 2009");
}

TEST_F(LocaleFormat, AddMonthsClampsToTheMonthEnd) {
    // February has no 31st, so the day drops to the last of the month: 28, or 29 in the leap year
    // 1996.
    EXPECT_EQ(add_months(QDate(1995, 1, 31), 1), QDate(1995, 2, 28));
    EXPECT_EQ(add_months(QDate(1996, 1, 31), 1), QDate(1996, 2, 29));
    EXPECT_EQ(add_months(QDate(2009, 1, 1), 3), QDate(2009, 4, 1));
    EXPECT_EQ(add_months(QDate(2009, 5, 31), -3), QDate(2009, 2, 28));
    // Two months before February of year 100 is December of year 99, which is out of range.
    EXPECT_EQ(error_of([] { add_months(QDate(100, 2, 1), -2); }),
              error_number::invalid_procedure_call);
}

TEST_F(LocaleFormat, DayNumberCountsFromDayZero) {
    EXPECT_EQ(day_number(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(day_number(QDate(2009, 12, 31)), 40178);
}

TEST_F(LocaleFormat, ParsesNumbersWithTheLocaleSeparators) {
    struct Case {
        QString text;
        std::optional<double> value;
    };
    // The dot only groups and the comma starts the decimals. Groups need not have three digits, so
    // "12.34" is 1234. A dot ahead of any digit is refused, while ",5" is 0.5.
    const Case cases[] = {
        {"1234,5", 1234.5},
        {"1.234,5", 1234.5},
        {"-12,25", -12.25},
        {" 7 ", 7.0},
        {"+3", 3.0},
        {"1,5E3", 1500.0},
        {"12.34", 1234.0},
        {",5", 0.5},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {".5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1-", std::nullopt},
        // The exponent's own sign, numbers too large or too small for a double, and digits of
        // another script.
        {"1E+3", 1000.0},
        {"1e-2", 0.01},
        {"1e", std::nullopt},
        {"1e400", std::nullopt},
        {"1e-400", std::nullopt},
        {"- 5", -5.0},
        {"5,", 5.0},
        {"1e3x", std::nullopt},
        {QString::fromUtf8("\u0661"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_number(c.text), c.value) << c.text.toStdString();
    }
    EXPECT_EQ(error_of([] { to_double(u"x"); }), error_number::type_mismatch);
}

TEST_F(LocaleFormat, NumbersAsTextHaveFifteenDigits) {
    // Fifteen significant digits, not decimal places. This hides the binary rest of 0.1 + 0.2, and
    // cuts the eighteen digits below to 1,23456789012346E+17. Minus zero loses its sign.
    EXPECT_EQ(number_to_text(1.0 / 3.0), "0,333333333333333");
    EXPECT_EQ(number_to_text(1234.5), "1234,5");
    EXPECT_EQ(number_to_text(-0.0), "0");
    EXPECT_EQ(number_to_text(100), "100");
    EXPECT_EQ(number_to_text(1.5e20), "1,5E+20");
    EXPECT_EQ(number_to_text(0.00001), "1E-05");
    EXPECT_EQ(number_to_text(-1234.56), "-1234,56");
    EXPECT_EQ(number_to_text(123456789012345678.0), "1,23456789012346E+17");
    EXPECT_EQ(number_to_text(0.1 + 0.2), "0,3");
}

// Whole cents take a shorter way than other amounts: both must write what "%.15G" writes.
TEST_F(LocaleFormat, NumbersAsTextAgreeWithTheCFormatEverywhere) {
    const auto c_format = [](double value) {
        std::array<char, 48> text{};
        std::snprintf(text.data(), text.size(), "%.15G", value);
        return QString::fromLatin1(text.data()).replace(u'.', u',');
    };
    // Values at the borders: 9999999999999.99 needs all fifteen digits, 1e15 is the first power of
    // ten written with an exponent, and 0.005 or 1.005 are not whole cents.
    std::vector<double> values{
        0.01,       -0.01, 0.1,   0.3,   99999999999.99, 9999999999999.99, 10000000000000.0,
        1e13 + 0.5, 1e15,  0.005, 0.015, 1.005,          123456789.125,    -0.004};
    for (long long cents = -100'000; cents <= 100'000; cents += 7) {
        values.push_back(static_cast<double>(cents) / 100);
    }
    // The fixed seed repeats the same amounts on each run, so a failure can be reproduced.
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> amounts(-1e9, 1e9);
    for (int i = 0; i < 10'000; ++i) {
        const double amount = amounts(random);
        values.push_back(amount);
        // Each amount goes in unrounded and rounded to cents, so both ways are taken.
        values.push_back(std::round(amount * 100) / 100);
    }
    for (const double value : values) {
        EXPECT_EQ(number_to_text(value), c_format(value)) << value;
    }
}

// The conversions keep what they need of the locale; a new default locale must reach them.
TEST_F(LocaleFormat, ANewDefaultLocaleReachesTheConversions) {
    set_default_locale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(number_to_text(1234.5), "1234.5");
    EXPECT_EQ(parse_number(u"1.5"), 1.5);
    EXPECT_EQ(to_date("12/31/2026"), QDate(2026, 12, 31));
    // Checks the way back and also restores the locale for the other tests. The checks above are
    // EXPECT, so this line is reached even when one fails.
    set_default_locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(number_to_text(1234.5), "1234,5");
    EXPECT_EQ(to_date("31.12.2026"), QDate(2026, 12, 31));
}

// French groups digits with a narrow no-break space, which the program's files (code page 1252)
// cannot hold: amounts are grouped with the plain no-break space, and both are read.
TEST_F(LocaleFormat, FrenchGroupingSurvivesTheCodePage) {
    set_default_locale(QLocale(QLocale::French, QLocale::France));
    const QString grouped = format_number(1234567.891, "#,##0.00");
    EXPECT_EQ(grouped, QString("1\u00a0234\u00a0567,89"));
    // The plain no-break space has a code in the code page, so the text comes back unchanged; the
    // narrow one, U+202F, has none.
    EXPECT_EQ(decode_cp1252(encode_cp1252(grouped)), grouped);
    // The third decimal was rounded away in formatting, so 1234567.891 comes back as 1234567.89.
    EXPECT_EQ(parse_number(grouped), 1234567.89);
    EXPECT_EQ(parse_number(QString("1\u202f234,5")), 1234.5);
    set_default_locale(QLocale(QLocale::German, QLocale::Germany));
}

TEST_F(LocaleFormat, FormatsNumbersByPattern) {
    struct Case {
        double value;
        QString pattern;
        QString expected;
    };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. 1.005 gives 1,01 although its
    // double lies just below that value, so rounding must go by the decimal digits. A result of
    // zero loses its minus sign, 99.995 carries over to 100,00, and "#" writes no leading zero.
    const Case cases[] = {
        {1234.5, "###0.00", "1234,50"},
        {0.125, "###0.00", "0,13"},
        {2.5, "0", "3"},
        {1.005, "0.00", "1,01"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0,00"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0, "###0.00", "0,00"},
        {7, "000", "007"},
        {99.995, "0.00", "100,00"},
        {0.5, "#.##", ",5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_number(c.value, c.pattern), c.expected)
            << c.value << " " << c.pattern.toStdString();
    }
}

TEST_F(LocaleFormat, IntegerConversionRoundsHalfToEven) {
    struct Case {
        double value;
        qint32 expected;
    };
    // Unlike format_number, halves go to the even neighbour: 1.5 and 2.5 both give 2. The range
    // counts after rounding, so 2147483647.4 still fits, and -2147483648.5 rounds to the smallest
    // value.
    const Case cases[] = {{0.5, 0},
                          {1.5, 2},
                          {2.5, 2},
                          {-2.5, -2},
                          {2.51, 3},
                          {-1.5, -2},
                          {2147483647.4, 2147483647},
                          {-2147483648.5, std::numeric_limits<qint32>::min()}};
    for (const Case& c : cases) {
        EXPECT_EQ(to_int32(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(to_int16(-32768.5), -32768);
    // 2147483647.5 rounds to the even 2147483648, one too many. NaN compares false with any limit,
    // so a plain comparison with the largest value would not catch it.
    for (const double overflow : {2147483647.5, -2147483649.0, std::nan("")}) {
        EXPECT_EQ(error_of([overflow] { to_int32(overflow); }), error_number::overflow);
    }
    // Rounds to the even 32768, one above the largest 16-bit value.
    EXPECT_EQ(error_of([] { to_int16(32767.5); }), error_number::overflow);
}

} // namespace
} // namespace velukons
