/*
 * Reads JSON from memory or piece by piece from a file, moving forward through text_ as the caller
 * asks for one value after another. When the text at hand runs out, read_more drops the consumed
 * front of the buffer and appends the next piece, so a view into the text holds only until the
 * next reading call. A value of another kind than the one asked for is skipped and answered with
 * an empty or zero result, which lets the caller go on behind it. Malformed text goes to fail
 * instead, and once failed_ is set nothing more is fetched.
 */
#include "common/json_reader.h"

#include <QIODevice>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace velukons {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool JsonReader::read_until(qsizetype n) {
    // One piece may bring fewer than n bytes, hence the loop; read_more moves position_ along with
    // the buffer, so the sum is taken afresh each round.
    while (position_ + n > text_.size()) {
        if (!read_more()) {
            return false;
        }
    }
    return true;
}

bool JsonReader::read_more() {
    if (!file_ || failed_) {
        return false;
    }
    // A token being read must stay whole in the buffer, so nothing from token_start_ on is
    // dropped. With token_start_ 100 and position_ 130, 100 bytes go, the two become 0 and 30 and
    // passed_ grows by 100: passed_ + position_ is unchanged.
    const qsizetype passed = std::min(token_start_, position_);
    buffer_.remove(0, passed);
    passed_ += passed;
    position_ -= passed;
    token_start_ -= passed;
    const QByteArray more = file_->read(piece_);
    if (more.isEmpty()) {
        // Even without new bytes the buffer may have lost its front, so the view is renewed here
        // too.
        text_ = buffer_;
        return false;
    }
    buffer_ += more;
    text_ = buffer_;
    return true;
}

void JsonReader::skip_blanks() {
    while (has(1)) {
        const char c = text_[position_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return;
        }
        ++position_;
    }
}

char JsonReader::peek() {
    skip_blanks();
    return has(1) ? text_[position_] : '\0';
}

bool JsonReader::open(char bracket) {
    if (peek() != bracket) {
        skip();
        return false;
    }
    ++position_;
    return true;
}

// The caller's first starts as true. For "[1,2]", after the bracket, the first call stops at 1,
// the second takes the comma and the third takes the bracket and answers false. A failure answers
// false as well, so a loop over the items ends either way.
bool JsonReader::next_item(char closing, bool& first) {
    const char c = peek();
    if (c == closing) {
        ++position_;
        return false;
    }
    if (!first) {
        if (c != ',') {
            fail();
            return false;
        }
        ++position_;
        if (peek() == closing) {
            fail(); // a comma before the end
            return false;
        }
    }
    first = false;
    return true;
}

QByteArrayView JsonReader::member_key() {
    bool escaped = false;
    const QByteArrayView key = peek() == '"' ? string_view(escaped) : QByteArrayView();
    // A null view means no key was read; the empty key "" is an empty view but not a null one, and
    // is accepted.
    if (failed_ || key.isNull()) {
        fail();
        return {};
    }
    // Reading on to the colon may move the buffer: the key is kept apart, in a buffer of its own
    // that keeps its room from key to key.
    key_.resize(key.size());
    std::copy(key.begin(), key.end(), key_.begin());
    if (peek() != ':') {
        fail();
        return {};
    }
    ++position_;
    // The next call overwrites key_, also one made for an object nested in this member's value, so
    // the key must be used before that.
    return key_;
}

// The string's characters between its quotes, as they stand in the text.
QByteArrayView JsonReader::string_view(bool& escaped) {
    token_start_ = position_++; // the opening quote stays with the token
    escaped = false;
    while (has(1)) {
        // Plain characters are passed over in the text at hand, without asking for more.
        const char* const characters = text_.data();
        const qsizetype end = text_.size();
        while (position_ < end) {
            const auto c = static_cast<unsigned char>(characters[position_]);
            if (c == '"' || c == '\\' || c < 0x20) {
                break;
            }
            ++position_;
        }
        // This may fetch a piece and move the buffer, so the pointer and end above are taken anew
        // each round. The first new character can be a plain one; the last increment of the loop
        // passes it.
        if (!has(1)) {
            break;
        }
        const char c = text_[position_];
        if (c == '"') {
            const qsizetype begin = token_start_ + 1;
            return text_.sliced(begin, position_++ - begin);
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            break;
        }
        if (c == '\\') {
            escaped = true;
            // The character behind a backslash is passed unseen, so an escaped quote does not end
            // the string. Which escapes are valid is decided in text().
            ++position_;
            if (!has(1)) {
                break;
            }
        }
        ++position_;
    }
    fail();
    return {};
}

QString JsonReader::text() {
    if (peek() != '"') {
        skip();
        return {};
    }
    bool escaped = false;
    const QByteArrayView raw = string_view(escaped);
    if (failed_ || !escaped) {
        return QString::fromUtf8(raw);
    }
    QString value;
    qsizetype plain_begin = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            continue;
        }
        value += QString::fromUtf8(raw.sliced(plain_begin, i - plain_begin));
        // In range without a check: string_view accepts no string that ends in a lone backslash.
        const char kind = raw[++i];
        switch (kind) {
        case 'b':
            value += u'\b';
            break;
        case 'f':
            value += u'\f';
            break;
        case 'n':
            value += u'\n';
            break;
        case 'r':
            value += u'\r';
            break;
        case 't':
            value += u'\t';
            break;
        case 'u': {
            int unit = 0;
            for (int d = 1; d <= 4; ++d) {
                const int digit = i + d < raw.size() ? hex_digit(raw[i + d]) : -1;
                if (digit < 0) {
                    fail();
                    return {};
                }
                unit = unit * 16 + digit;
            }
            value += QChar(static_cast<char16_t>(unit));
            i += 4;
            break;
        }
        case '"':
        case '\\':
        case '/':
            value += QLatin1Char(kind);
            break;
        default:
            fail();
            return {};
        }
        plain_begin = i + 1;
    }
    value += QString::fromUtf8(raw.sliced(plain_begin));
    return value;
}

// No value means that nothing was consumed: text() can still read the string with its escapes, or
// another method a value of another kind.
std::optional<QByteArrayView> JsonReader::plain_text() {
    if (peek() != '"') {
        return std::nullopt;
    }
    // Counted from the start of the whole input, because string_view may drop bytes from the
    // buffer. If start is 5000 and passed_ is then 4096, the quote is at 904.
    const qint64 start = offset();
    bool escaped = false;
    const QByteArrayView raw = string_view(escaped);
    if (failed_ || !escaped) {
        return raw;
    }
    // Back to the opening quote, which the buffer still holds: it began the token.
    position_ = static_cast<qsizetype>(start - passed_);
    token_start_ = position_;
    return std::nullopt;
}

bool JsonReader::next_is_number() {
    const char c = peek();
    return c == '-' || (c >= '0' && c <= '9');
}

// Gathers any run of characters a number can contain, without regard to their order; number()
// judges the form.
QByteArrayView JsonReader::number_view() {
    token_start_ = position_;
    while (has(1)) {
        const char c = text_[position_];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) {
            break;
        }
        ++position_;
    }
    return text_.sliced(token_start_, position_ - token_start_);
}

double JsonReader::number() {
    if (!next_is_number()) {
        skip();
        return 0;
    }
    const QByteArrayView digits = number_view();
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole run has to be used up: "1-2" stops after the 1 and fails, as does a value outside
    // the range of double.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        fail();
        return 0;
    }
    return value;
}

qint64 JsonReader::integer() {
    // The bound lies just below 2^53, up to which a double holds each whole number exactly. 3e2
    // gives 300, while 2.5 gives 0 without a failure.
    const double value = number();
    // As a document reads it: a number that is not whole is none.
    return std::trunc(value) == value && std::abs(value) < 9.0e15 ? static_cast<qint64>(value) : 0;
}

void JsonReader::skip() {
    const char c = peek();
    if (c == '{') {
        object([this](QByteArrayView) { skip(); });
    } else if (c == '[') {
        array([this] { skip(); });
    } else if (c == '"') {
        bool escaped = false;
        string_view(escaped);
    } else if (next_is_number()) {
        number();
    } else {
        for (const QByteArrayView word :
             {QByteArrayView("true"), QByteArrayView("false"), QByteArrayView("null")}) {
            // has() comes first, as it may fetch text and move position_. Near the end it can
            // refuse five bytes for "false" while "null" still fits.
            if (has(word.size()) && text_.sliced(position_).startsWith(word)) {
                position_ += word.size();
                return;
            }
        }
        fail();
    }
}

bool JsonReader::at_end() {
    // peek() answers '\0' for a zero byte in the text too; has(1) tells that from the real end.
    return !failed_ && peek() == '\0' && !has(1);
}

} // namespace velukons
