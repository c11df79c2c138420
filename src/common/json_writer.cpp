#include "common/json_writer.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace velukons {

JsonWriter& JsonWriter::field(const char* key, const QString& value) {
    name(key);
    text(value);
    return *this;
}

JsonWriter& JsonWriter::field(const char* key, qint64 value) {
    name(key);
    out_ += QByteArray::number(value);
    first_ = false;
    return *this;
}

JsonWriter& JsonWriter::field(const char* key, double value) {
    name(key);
    out_ += std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest)
                                 : QByteArray("null");
    first_ = false;
    return *this;
}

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
    out_ += key;
    out_ += "\":";
    first_ = true; // the value follows without a comma
    return *this;
}

void JsonWriter::text(const QString& value) {
    out_ += '"';
    const bool plain = std::none_of(value.begin(), value.end(), [](QChar c) {
        return c == u'"' || c == u'\\' || c.unicode() < 0x20;
    });
    if (plain) {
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
