/*
 * Pins the conversion between code page 1252 bytes and Unicode text in both directions. Decoding
 * gives each byte one character; encoding takes the exact code, else a best fit, else a single
 * question mark. The long-line tests put one odd character near multiples of 16 and expect the
 * same result as for short text.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

TEST(Codepage, EveryByteRoundTrips) {
    // Holds each value from 0 to 255 once, so two bytes that decoded to the same character would
    // show up here.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<char>(i);
    }
    EXPECT_EQ(encode_cp1252(decode_cp1252(all)), all);
}

TEST(Codepage, HighBytesDecodeToTheirCharacters) {
    struct Case {
        unsigned char byte;
        char16_t code_point;
    };
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in the code page; they decode to the
    // control character of the same number, which keeps the round trip lossless.
    const Case cases[] = {{0x80, 0x20AC}, {0x8A, 0x0160}, {0x96, 0x2013}, {0x9F, 0x0178},
                          {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
                          {0x9D, 0x009D}, {0xE4, 0x00E4}, {0xDF, 0x00DF}};
    for (const Case& c : cases) {
        const QString text = decode_cp1252(QByteArray(1, static_cast<char>(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.code_point) << int(c.byte);
    }
}

TEST(Codepage, CharactersWithoutCodeUseBestFitOrQuestionMark) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("Periodizität"), QByteArray("Periodizit\xE4t")},
        {QString(QChar(0x20AC)), QByteArray("\x80")},
        {QString(QChar(0x0080)), QByteArray("?")}, // a C1 control the code page lacks
        {QString(QChar(0x0100)), QByteArray("A")}, // Ā
        {QString(QChar(0x0141)), QByteArray("L")}, // Ł
        {QString(QChar(0x0150)), QByteArray("O")}, // Ő
        {QString(QChar(0x2010)), QByteArray("-")},
        {QString(QChar(0x2003)), QByteArray(" ")},
        {QString(QChar(0x0132)), QByteArray("?")}, // Ĳ
        {QString(QChar(0x4E2D)), QByteArray("?")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QByteArray("?")}, // one character, two units
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_cp1252(c.text), c.bytes) << c.text.toStdString();
    }
}

// Long lines go in blocks: a character that needs its code or a best fit must be found at any
// place in a block, a two-unit character also across the end of one.
TEST(Codepage, LongLinesEncodeLikeTheirCharacters) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (const int at : {0, 1, 14, 15, 16, 17, 31, 32, 47}) {
        for (const QString& odd :
             {QStringLiteral("ä"), QStringLiteral("€"), QString(QChar(0x0141)), emoji}) {
            QString text(48, u'x');
            text.replace(at, 1, odd);
            QByteArray expected(48, 'x');
            // The emoji makes the text 49 units long but encodes to one question mark, so 48 bytes
            // are expected at each place.
            expected.replace(at, 1, encode_cp1252(odd));
            EXPECT_EQ(encode_cp1252(text), expected) << at << ' ' << odd.toStdString();
        }
    }
}

TEST(Codepage, LongLinesDecodeLikeTheirBytes) {
    for (const int at : {0, 15, 16, 31, 32, 40}) {
        // 41 is no multiple of 16, so place 40 lies in the rest behind the last full 16 bytes.
        QByteArray bytes(41, 'x');
        bytes[at] = '\x80';
        QString expected(41, u'x');
        expected[at] = QChar(0x20AC);
        EXPECT_EQ(decode_cp1252(bytes), expected) << at;
    }
}

TEST(Codepage, EncodableMeansAnExactCode) {
    EXPECT_TRUE(is_cp1252_encodable(QStringLiteral("Kostenträger €")));
    // U+0100 has only the best fit A, and byte 0x80 belongs to the euro sign, not to U+0080.
    EXPECT_FALSE(is_cp1252_encodable(QString(QChar(0x0100))));
    EXPECT_FALSE(is_cp1252_encodable(QString(QChar(0x0080))));
}

} // namespace
} // namespace velukons
