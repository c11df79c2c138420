#include "engine/encoded_row.h"

namespace veluserver {
namespace {

// Whether UTF-8 bytes spell text, where that shows without decoding them: up to the first byte
// beyond ASCII each byte is one character. nullopt where only decoding tells.
std::optional<bool> ascii_match(QByteArrayView bytes, const QString& text) {
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            return std::nullopt;
        }
        if (i >= text.size() || byte != chars[i].unicode()) {
            return false;
        }
    }
    return bytes.size() == text.size();
}

} // namespace

QString EncodedRow::text_or_same(int column, const QString& previous) const {
    const std::optional<bool> match = ascii_match(utf8(column), previous);
    if (!match) {
        return ResultRow::text_or_same(column, previous);
    }
    return *match ? previous : text(column);
}

bool EncodedRow::holds_text(int column, const QString& text) const {
    const std::optional<bool> match = ascii_match(utf8(column), text);
    return match ? *match : ResultRow::holds_text(column, text);
}

} // namespace veluserver
