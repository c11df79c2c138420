/*
 * Appends JSON straight to one byte array, which take() hands over at the end. One flag, first_,
 * governs the commas: an opening bracket or a name sets it, a value or a closing bracket clears
 * it, and separate() writes a comma only where it is clear. Nesting is not checked, so the caller
 * must pair each begin with its end.
 */
#include "common/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace velukons {

JsonWriter& JsonWriter::field(const char* key, const QString& value) {
    name(key);
    text(value);
    return *this;
}

JsonWriter& JsonWriter::field(const char* key, qint64 value) {
    name(key);
    append_number(value);
    first_ = false;
    return *this;
}

JsonWriter& JsonWriter::field(const char* key, double value) {
    name(key);
    // JSON has no infinity or NaN, which to_chars would write as inf or nan.
    if (std::isfinite(value)) {
        append_number(value);
    } else {
        out_ += "null";
    }
    first_ = false;
    return *this;
}

// Written in place: a record of a hundred thousand totals made a text of its own for each number.
template <typename Number> void JsonWriter::append_number(Number value) {
    // 32 characters are enough: the longest qint64 takes 20, the longest shortest-form double 24.
    std::array<char, 32> digits{};
    const std::to_chars_result written =
        std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out_.append(digits.data(), written.ptr - digits.data());
}

// separated is false where the comma is already settled: element() has just called separate(), and
// a second call would write another comma.
JsonWriter& JsonWriter::open(char bracket, bool separated) {
    if (separated) {
        separate();
    }
    out_ += bracket;
    first_ = true;
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    out_ += bracket;
    // What was closed, even if empty, is a value of its parent, so the next sibling needs a comma.
    first_ = false;
    return *this;
}

void JsonWriter::separate() {
    if (!first_) {
        out_ += ',';
    }
    first_ = false;
}

JsonWriter& JsonWriter::name(const char* key) {
    separate();
    out_ += '"';
    // The key is not escaped: it must hold no quote, backslash or control character.
    out_ += key;
    out_ += "\":";
    first_ = true; // the value follows without a comma
    return *this;
}

void JsonWriter::text(const QString& value) {
    out_ += '"';
    const auto needs_escape = [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; };
    // Most texts are plain ASCII: they go in as they stand, without a UTF-8 copy of their own.
    const bool ascii = std::all_of(value.begin(), value.end(), [&needs_escape](QChar c) {
        return c.unicode() < 0x80 && !needs_escape(c);
    });
    if (ascii) {
        const qsizetype at = out_.size();
        out_.resize(at + value.size());
        std::transform(value.begin(), value.end(), out_.begin() + at,
                       [](QChar c) { return static_cast<char>(c.unicode()); });
    } else if (std::none_of(value.begin(), value.end(), needs_escape)) {
        out_ += value.toUtf8();
    } else {
        QString escaped;
        for (const QChar c : value) {
            if (c == u'"' || c == u'\\') {
                escaped += u'\\';
                escaped += c;
            } else if (c.unicode() < 0x20) {
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            } else {
                escaped += c;
            }
        }
        out_ += escaped.toUtf8();
    }
    out_ += '"';
    first_ = false;
}

} // namespace velukons
