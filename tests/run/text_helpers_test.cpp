/*
 * Pins down the text and number helpers at their edges: null, unset and empty values, texts that
 * are no number, and positions outside the text. Null and empty are different inputs for some
 * helpers, so the cases pass both. Positions and field numbers count from 1. Most cases compare
 * return values; the number conversion is also checked through the messages it leaves in a
 * scripted front end, and the path helper through the error it throws.
 */
#include "common/text_helpers.h"
#include "platform/run_time_error.h"
#include "scripted_front_end.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

// The null that a database field or an unset variant of the legacy platform carries.
QVariant null_value() {
    return QVariant::fromValue(nullptr);
}

// Values without content convert to 0 silently, while a text that is no number also gives 0 but
// leaves one message. The result alone therefore cannot tell the two apart.
TEST(CDouble, NullEmptyAndBlankAreZeroAndBadTextsSaySo) {
    testing::ScopedScriptedFrontEnd front_end;
    struct Case {
        QVariant value;
        double number;
    };
    // "1.234,5" is read with the point as thousands separator and the comma as decimal sign, which
    // gives 1234.5.
    const Case cases[] = {
        {null_value(), 0},   {QVariant(), 0}, {QString("   "), 0}, {QString("1.234,5"), 1234.5},
        {QString("-7"), -7}, {42, 42},        {2.5, 2.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(CDouble(c.value), c.number);
    }
    // Checked before the bad text is converted, so the single message counted below can only come
    // from "abc".
    EXPECT_TRUE(front_end->messages.empty());
    EXPECT_EQ(CDouble(QString("abc")), 0);
    ASSERT_EQ(front_end->messages.size(), 1u);
    EXPECT_EQ(front_end->messages[0].title, "Error - CDouble");
    EXPECT_EQ(front_end->messages[0].icon, Icon::exclamation);
    EXPECT_TRUE(front_end->messages[0].text.startsWith("Error-Nr:\t\t13\r\nDescription:\r\n"));
    EXPECT_TRUE(front_end->messages[0].text.endsWith("of:\t\tquiroclass (Modul)"));
}

// The default replaces null only. An empty text or an unset variant gives a 16-bit 0 even though a
// default was passed, and so does null without one.
TEST(NzValue, NullTakesTheDefaultEmptyDoesNot) {
    EXPECT_EQ(nz_value(null_value(), QString("x")), QVariant(QString("x")));
    EXPECT_EQ(nz_value(null_value()), QVariant(qint16{0}));
    EXPECT_EQ(nz_value(QString(), QString("x")), QVariant(qint16{0}));
    EXPECT_EQ(nz_value(QVariant(), QString("x")), QVariant(qint16{0}));
    EXPECT_EQ(nz_value(QString("700")), QVariant(QString("700")));
}

TEST(GetField, FieldsBetweenDelimiters) {
    struct Case {
        QString text;
        QString delimiter;
        int start;
        qint16 count;
        QVariant expected;
    };
    // A start past the last field gives an empty text, but a count that reaches past it gives a
    // 16-bit 0: "a\tb" has two fields, so asking for three from the first fails as a whole.
    const Case cases[] = {
        {"a\tb\tc", "\t", 2, 1, QString("b")},
        {"a\tb\tc", "\t", 4, 1, QString("")},
        {"a\tb", "\t", 1, 3, QVariant(qint16{0})},
        {"a_b_17", "_", 3, 1, QString("17")},
        {"konsdettmp.tmp", ".", 1, 1, QString("konsdettmp")},
        {"konsdettmp.tmp", ".", 2, 1, QString("tmp")},
        {"a.b", ".", 1, 2, QString("a.b")},
        {"a\t\tc", "\t", 2, 1, QString("")},
        {"a\tb\tc", "\t", 1, 1, QString("a")},
        {"a\tb\tc", "\t", 3, 1, QString("c")},
        {"abc", "\t", 1, 1, QString("abc")},
    };
    for (const Case& c : cases) {
        qint16 count = c.count;
        EXPECT_EQ(get_field(c.text, c.delimiter, c.start, count), c.expected)
            << c.text.toStdString() << " " << c.start;
    }
    // The count is passed by reference and written back: 0 is taken as 1, and the caller's
    // variable shows it afterwards.
    qint16 zero = 0;
    EXPECT_EQ(get_field(QString("a\tb"), QString("\t"), 2, zero), QVariant(QString("b")));
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(get_field(null_value(), QString("\t"), 1), QVariant(qint16{0}));
}

TEST(Delimiters, CountedAndFoundFromTheLeft) {
    EXPECT_EQ(count_delims(QString("a\tb\tc"), QString("\t")), 2);
    EXPECT_EQ(count_delims(QString("abc"), null_value()), 0);
    // Matches may overlap: "aa" starts at positions 1, 2 and 3 of "aaaa". An empty delimiter
    // matches at each character, hence 2 for "ab".
    EXPECT_EQ(count_delims(QString("aaaa"), QString("aa")), 3);
    EXPECT_EQ(count_delims(QString("ab"), QString()), 2);
    // The second tab of "a\tb\tc" is its fourth character. An occurrence that does not exist, or
    // number 0, gives position 0.
    EXPECT_EQ(delim_pos(QString("a\tb\tc"), QString("\t"), 2), 4);
    EXPECT_EQ(delim_pos(QString("a\tb\tc"), QString("\t"), 3), 0);
    EXPECT_EQ(delim_pos(QString("a\tb\tc"), QString("\t"), 0), 0);
}

TEST(ReplaceChar, WorksOnTheGrowingText) {
    EXPECT_EQ(replace_char(QString("a\tb"), "\t", ">"), "a>b");
    EXPECT_EQ(replace_char(QString("a,b,c"), ",", ""), "abc");
    EXPECT_EQ(replace_char(null_value(), "a", "b"), "");
    // A longer replacement shifts the later characters past the end of the loop.
    EXPECT_EQ(replace_char(QString("xxx"), "x", "yy"), "yyyyx");
}

TEST(Paths, TheFolderOfAPath) {
    EXPECT_EQ(dir_of_path("/logs/run.log"), "/logs");
    EXPECT_EQ(dir_of_path("C:\\logs\\run.log"), "C:\\logs");
    // A closing separator does not mark the whole path as the folder: "sub" counts as the last
    // part and is cut off. A path without any separator throws.
    EXPECT_EQ(dir_of_path("/logs/sub/"), "/logs");
    EXPECT_THROW(dir_of_path("run.log"), RunTimeError);
}

} // namespace
} // namespace velukons
