/*
 * Converts a password to the text a set file holds and back. Scrambling takes the code page 1252
 * bytes, XORs them with a key stream made from the site key, and writes the result as letters and
 * three-digit codes; unscrambling takes the same steps in reverse order. Both directions must see
 * the same site key and the same code page, or the password does not come back.
 */
#include "set/password_scrambling.h"

#include "common/settings_store.h"
#include "platform/codepage.h"
#include "set/set_file.h"

#include <array>
#include <sodium.h>

namespace velukons {
namespace {

const QString builtin_password_key = QStringLiteral("kqv7mz");

// Limited to A to Z in both cases, unlike QChar::isLetter: "é" is no letter here and is stored as
// 233.
bool is_ascii_letter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// XChaCha20 keyed by the site key: XOR with the key stream, so the same call undoes it, and the
// length stays.
QByteArray transform(const QByteArray& bytes, const QString& key) {
    if (sodium_init() < 0 || bytes.isEmpty()) {
        return bytes;
    }
    // The cipher needs a key of exactly this size, so the site key, of whatever length, is hashed
    // down to it. Another hash or size would make the passwords already stored unreadable.
    std::array<unsigned char, crypto_stream_xchacha20_KEYBYTES> stream_key{};
    const QByteArray key_bytes = key.toUtf8();
    crypto_generichash(stream_key.data(), stream_key.size(),
                       reinterpret_cast<const unsigned char*>(key_bytes.constData()),
                       static_cast<unsigned long long>(key_bytes.size()), nullptr, 0);
    // The nonce is fixed: the stored form must come out the same for the same password, and a
    // set file holds one password only.
    const std::array<unsigned char, crypto_stream_xchacha20_NONCEBYTES> nonce{};
    QByteArray result(bytes.size(), '\0');
    crypto_stream_xchacha20_xor(reinterpret_cast<unsigned char*>(result.data()),
                                reinterpret_cast<const unsigned char*>(bytes.constData()),
                                static_cast<unsigned long long>(bytes.size()), nonce.data(),
                                stream_key.data());
    return result;
}

} // namespace

// Read anew on each call, and an empty registry value counts as none. Passwords stored under one
// key cannot be read back under another.
QString password_key() {
    QString value;
    const QString configured = reg_get_value(RegistryRoot::current_user, basedata_key,
                                             QStringLiteral("PasswordKey"), value, QString());
    return configured.isEmpty() ? builtin_password_key : configured;
}

// Tries the whole round trip rather than judging the characters. The length depends on the
// scrambled bytes: one that is a letter takes one character, any other three, so 133 bytes fit the
// 399 characters at worst (133 * 3), while 134 may not.
bool password_can_be_stored(const QString& password) {
    const QString stored = scramble_password(password);
    return stored.size() <= longest_set_value && unscramble_password(stored) == password;
}

// Digits are escaped too, since unescape_codes takes a digit as the start of a group: "a1" becomes
// "a049".
QString escape_codes(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (is_ascii_letter(c)) {
            escaped += c;
        } else if (is_cp1252_encodable(QString(c))) {
            const auto code = static_cast<unsigned char>(encode_cp1252(QString(c)).at(0));
            escaped += QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
        }
    }
    return escaped;
}

QString unescape_codes(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        // QChar::isDigit also accepts the digits of other scripts; those are copied like any other
        // character.
        if (!c.isDigit() || c.unicode() > 127) {
            plain += c;
            ++i;
            continue;
        }
        const QString group = text.mid(i, 3);
        // A broken group uses up its three characters as well: "04a" gives "#2#" and the "a" is
        // gone, and "300" gives "#3#".
        i += 3;
        const auto digit = [&group](int n) {
            return n < group.size() && group.at(n) >= u'0' && group.at(n) <= u'9';
        };
        if (!digit(1)) {
            plain += QStringLiteral("#1#");
        } else if (!digit(2)) {
            plain += QStringLiteral("#2#");
        } else if (const int code = group.toInt(); code <= 255) {
            plain += decode_cp1252(QByteArray(1, static_cast<char>(code)));
        } else {
            plain += QStringLiteral("#3#");
        }
    }
    return plain;
}

QString scramble_password(const QString& password) {
    if (password.isEmpty()) {
        return QString();
    }
    // The scrambled bytes pass through text, so each byte must decode to a character that encodes
    // to the same byte again.
    return escape_codes(decode_cp1252(transform(encode_cp1252(password), password_key())));
}

QString unscramble_password(const QString& stored) {
    if (stored.isEmpty()) {
        return QString();
    }
    return decode_cp1252(transform(encode_cp1252(unescape_codes(stored)), password_key()));
}

} // namespace velukons
