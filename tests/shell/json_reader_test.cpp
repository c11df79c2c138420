/*
 * Checks JsonReader from the caller's side. object() hands each key to a callback and array() runs
 * one for each element; the callback takes the value with text(), number(), integer(), a nested
 * object() or array(), or passes it by with skip(). No read here reports an error by itself, so
 * each test ends by asking at_end() whether the whole input was read as well-formed. Inputs are
 * literals or JsonWriter output, the latter read both from memory and from a device in pieces.
 */
#include "common/json_reader.h"
#include "common/json_writer.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace velukons {
namespace {

struct Member {
    QString key;
    QString text;
    double number = 0;
};

// Reads a flat object, each member as a text where it is one and as a number otherwise.
std::optional<std::vector<Member>> members_of(const char* text) {
    JsonReader json{QByteArrayView(text)};
    std::vector<Member> members;
    json.object([&](QByteArrayView key) {
        Member member{QString::fromUtf8(key), {}, 0};
        if (json.next_is_number()) {
            member.number = json.number();
        } else {
            // Anything that isn't a number lands here, nested objects and arrays included; text()
            // has to move past them and give an empty string, or the next key would be misread.
            member.text = json.text();
        }
        members.push_back(member);
    });
    // False both for malformed input and for anything left after the closing brace, as in {"a":1}
    // x; members gathered before the fault are dropped.
    if (!json.at_end()) {
        return std::nullopt;
    }
    return members;
}

TEST(JsonReader, ReadsWhatTheWriterWrites) {
    JsonWriter writer;
    writer.begin_object()
        .field("text", QStringLiteral("Süd \"Haus\" \\ \t\n"))
        .field("whole", qint64{-42})
        .field("amount", 1234.5678)
        .field("none", std::nan(""))
        .begin_array("rows")
        .element()
        .field("a", QStringLiteral("x"))
        .end_object()
        .element()
        .end_object()
        .end_array()
        .end_object();
    const QByteArray text = writer.take();
    JsonReader json{QByteArrayView(text)};
    QString read_text;
    qint64 whole = 0;
    double amount = 0;
    int rows = 0;
    QString row_text;
    json.object([&](QByteArrayView key) {
        if (key == "text") {
            read_text = json.text();
        } else if (key == "whole") {
            whole = json.integer();
        } else if (key == "amount") {
            amount = json.number();
        } else if (key == "rows") {
            json.array([&] {
                ++rows;
                // The second element is an empty object, so this callback doesn't run for it: rows
                // reaches 2 while row_text keeps "x".
                json.object([&](QByteArrayView) { row_text = json.text(); });
            });
        } else {
            // Only "none" comes here, so whatever the writer puts for a NaN must be something the
            // reader can pass by.
            json.skip();
        }
    });
    EXPECT_TRUE(json.at_end()) << text.constData();
    EXPECT_EQ(read_text, QStringLiteral("Süd \"Haus\" \\ \t\n"));
    EXPECT_EQ(whole, -42);
    EXPECT_EQ(amount, 1234.5678);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(row_text, u"x");
}

TEST(JsonReader, TakesAValueOfAnotherTypeAsNoneAndPassesItBy) {
    const auto members = members_of(
        R"({"a": {"x": [1, {"y": null}], "z": true}, "b": "\u00e4\u20ac", "c": [], "d": {}, "e": 2.5e3})");
    ASSERT_TRUE(members);
    // Five, not more: x, y and z inside "a" are passed by with it and don't surface as members.
    ASSERT_EQ(members->size(), 5u);
    EXPECT_EQ((*members)[0].text, QString());
    EXPECT_EQ((*members)[1].text, QStringLiteral("ä€"));
    EXPECT_EQ((*members)[2].text, QString());
    EXPECT_EQ((*members)[4].number, 2500);
}

TEST(JsonReader, RefusesMalformedText) {
    for (const char* text :
         {"", "{", R"({"a":1)", R"({"a" 1})", R"({"a":1,})", R"({"a":1 "b":2})", R"({"a":[1,]})",
          R"({"a":[1 2]})", R"({"a":"x)", R"({"a":"\q"})", R"({"a":"\u12"})", R"({"a":1.2.3})",
          R"({"a":tru})", R"({a:1})", R"({"a":1} x)", "{\"a\":\"line\nbreak\"}"}) {
        EXPECT_FALSE(members_of(text)) << text;
    }
}

// Read from a file piece by piece, texts, keys and numbers that cross the pieces' ends come out
// as from the text whole.
TEST(JsonReader, AFileReadPieceByPieceGivesWhatTheWholeTextGives) {
    JsonWriter writer;
    writer.begin_object().begin_array("rows");
    for (int i = 0; i < 40000; ++i) {
        writer.element()
            .field("text", i % 2 ? QStringLiteral("Zeile %1 Süd").arg(i)
                                 : QStringLiteral("Zeile \"%1\" \\ Süd").arg(i))
            .field("amount", i * 1.25 - 7000.5)
            .end_object();
    }
    writer.end_array().end_object();
    const QByteArray text = writer.take();
    // The largest piece below is 1 << 18 bytes, so a text above 1 << 20 spans more than four of
    // them.
    ASSERT_GT(text.size(), 1 << 20); // several pieces
    const auto read = [](JsonReader& json) {
        std::vector<std::pair<QString, double>> rows;
        json.object([&](QByteArrayView key) {
            EXPECT_EQ(key, "rows");
            json.array([&] {
                std::pair<QString, double> row;
                json.object([&](QByteArrayView field) {
                    if (field == "text") {
                        // Every other text has escapes: the plain view gives way to text().
                        const std::optional<QByteArrayView> plain = json.plain_text();
                        // When plain_text() gives nullopt it must leave the value unread, since
                        // text() then reads the same one.
                        row.first = plain ? QString::fromUtf8(*plain) : json.text();
                    } else {
                        row.second = json.number();
                    }
                });
                rows.push_back(row);
            });
        });
        EXPECT_TRUE(json.at_end());
        return rows;
    };
    JsonReader whole{QByteArrayView(text)};
    const auto expected = read(whole);
    ASSERT_EQ(expected.size(), 40000u);
    // Fixed values for an even row, with escapes, and an odd one, without: comparing two readings
    // alone would miss a mistake both share.
    EXPECT_EQ(expected[39998].first, QStringLiteral("Zeile \"39998\" \\ Süd"));
    EXPECT_EQ(expected[39999].first, QStringLiteral("Zeile 39999 Süd"));
    // Pieces of a few bytes cut every key, text and number; the usual ones a few of them.
    for (const qint64 piece : {qint64{1}, qint64{5}, qint64{64}, qint64{1} << 18}) {
        // A new buffer for each size, so that each reading starts at the first byte.
        QBuffer file;
        file.setData(text);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        JsonReader pieces(file, piece);
        EXPECT_EQ(read(pieces), expected) << piece;
    }
}

TEST(JsonReader, IntegerTakesOnlyWholeNumbers) {
    for (const auto& [text, expected] : std::vector<std::pair<const char*, qint64>>{
             {"7", 7}, {"-3", -3}, {"2.5", 0}, {"1e3", 1000}, {"\"7\"", 0}}) {
        JsonReader json{QByteArrayView(text)};
        EXPECT_EQ(json.integer(), expected) << text;
        EXPECT_TRUE(json.at_end()) << text;
    }
}

} // namespace
} // namespace velukons
