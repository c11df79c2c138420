#include "platform/codepage.h"

#include <algorithm>
#include <array>

namespace velukons {
namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes the code page leaves undefined map to
// the C1 control of the same value, so they survive a decode and encode unchanged.
constexpr std::array<char16_t, 32> high_controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool is_undefined_byte(int byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

int exact_code(char16_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return ch;
    }
    if (ch >= 0x80 && ch <= 0x9F) {
        return is_undefined_byte(ch) ? ch : -1;
    }
    for (int i = 0; i < 32; ++i) {
        if (high_controls[i] == ch && !is_undefined_byte(0x80 + i)) {
            return 0x80 + i;
        }
    }
    return -1;
}

char best_fit(QChar ch) {
    const char16_t u = ch.unicode();
    if (u == 0x0141) {
        return 'L';
    }
    if (u == 0x0142) {
        return 'l';
    }
    if (u == 0x2010 || u == 0x2011) {
        return '-';
    }
    if (u >= 0x2000 && u <= 0x2006) {
        return ' ';
    }
    if (u == 0x2044) {
        return '/';
    }
    // Latin letters with a diacritic the code page lacks fall back to their base letter.
    const QString decomposed = QString(ch).normalized(QString::NormalizationForm_D);
    if (decomposed.size() > 1 && decomposed.at(0).unicode() < 0x80 && decomposed.at(0).isLetter()) {
        return static_cast<char>(decomposed.at(0).unicode());
    }
    return '?';
}

// Plain ASCII goes a block at a time (the compiler turns the loops over a block into vector
// code); a block with anything else goes unit by unit.
constexpr qsizetype block = 16;

template <typename Unit> bool all_ascii(const Unit* units) {
    Unit any = 0;
    for (qsizetype k = 0; k < block; ++k) {
        any |= units[k];
    }
    return any < 0x80;
}

template <typename From, typename To> void copy_block(const From* from, To* to) {
    for (qsizetype k = 0; k < block; ++k) {
        to[k] = static_cast<To>(from[k]);
    }
}

char16_t decoded(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? high_controls[byte - 0x80] : char16_t(byte);
}

} // namespace

QString decode_cp1252(const QByteArray& bytes) {
    // Written in place: the working files pass every line through here.
    const qsizetype size = bytes.size();
    QString text(size, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype i = 0;
    for (; i + block <= size && all_ascii(in + i); i += block) {
        copy_block(in + i, out + i);
    }
    for (; i < size; ++i) {
        out[i] = decoded(in[i]);
    }
    return text;
}

QByteArray encode_cp1252(const QString& text) {
    const qsizetype size = text.size();
    QByteArray bytes(size, Qt::Uninitialized);
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char* out = bytes.data();
    // Every line of the working files comes through here, nearly all of it plain ASCII.
    for (qsizetype i = 0; i < size;) {
        const qsizetype block_end = std::min(i + block, size);
        if (block_end - i == block && all_ascii(in + i)) {
            copy_block(in + i, out);
            out += block;
            i += block;
            continue;
        }
        for (; i < block_end; ++i) {
            const QChar ch(in[i]);
            if (ch.isHighSurrogate() && i + 1 < size && QChar(in[i + 1]).isLowSurrogate()) {
                ++i;
                *out++ = '?';
                continue;
            }
            const int code = exact_code(ch.unicode());
            *out++ = code >= 0 ? static_cast<char>(code) : best_fit(ch);
        }
    }
    bytes.truncate(out - bytes.data());
    return bytes;
}

bool is_cp1252_encodable(const QString& text) {
    for (const QChar ch : text) {
        if (exact_code(ch.unicode()) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace velukons
