#include "ini_profile.h"

#include "atomic_file.h"
#include "blank_trim.h"
#include "codepage.h"

#include <QFile>
#include <QStringConverter>
#include <QStringList>
#include <optional>

namespace velukons {
namespace {

const QByteArray utf16le_bom("\xFF\xFE", 2);

struct IniText {
    QStringList lines;
    bool utf16 = false;
};

bool is_name_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v';
}

QString trim_name_blanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_name_blank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && is_name_blank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool same_name(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<IniText> load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    IniText ini;
    QString text;
    if (bytes.startsWith(utf16le_bom)) {
        ini.utf16 = true;
        auto decode = QStringDecoder(QStringDecoder::Utf16LE);
        text = decode(bytes.mid(2));
    } else {
        text = decode_cp1252(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    ini.lines = text.split(u'\n');
    // A final line break ends the last line rather than opening an empty one.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty()) {
        ini.lines.removeLast();
    }
    return ini;
}

enum class LineKind { blank, comment, section, key };

struct Line {
    LineKind kind = LineKind::blank;
    QString name;
    QString value;
    bool has_equals = false;
};

Line classify(const QString& raw) {
    const QString text = raw.trimmed();
    Line line;
    if (text.isEmpty()) {
        return line;
    }
    if (text.startsWith(u'[')) {
        line.kind = LineKind::section;
        const qsizetype close = text.indexOf(u']');
        line.name = trim_name_blanks(close < 0 ? text.mid(1) : text.mid(1, close - 1));
        return line;
    }
    if (text.startsWith(u';')) {
        line.kind = LineKind::comment;
        return line;
    }
    line.kind = LineKind::key;
    const qsizetype equals = text.indexOf(u'=');
    line.has_equals = equals >= 0;
    line.name = trim_name_blanks(equals < 0 ? text : text.left(equals));
    line.value = equals < 0 ? QString() : trim_name_blanks(text.mid(equals + 1));
    return line;
}

QString without_outer_quotes(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

qsizetype find_section(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line = classify(lines.at(i));
        if (line.kind == LineKind::section && same_name(line.name, section)) {
            return i;
        }
    }
    return -1;
}

QString fit_buffer(const QString& text, int buffer_size) {
    return text.left(buffer_size - 1);
}

bool save(const QString& path, const IniText& ini, bool owner_only) {
    QString text = ini.lines.join(QStringLiteral("\r\n"));
    text.append(QStringLiteral("\r\n"));
    QByteArray bytes;
    if (ini.utf16) {
        auto encode = QStringEncoder(QStringEncoder::Utf16LE);
        bytes = utf16le_bom + QByteArray(encode(text));
    } else {
        bytes = encode_cp1252(text);
    }
    return write_file_atomically(path, bytes, owner_only);
}

} // namespace

IniDocument::IniDocument(const QString& path, bool load_file) : path_(path) {
    if (!load_file) {
        return;
    }
    if (std::optional<IniText> ini = load(path)) {
        lines_ = std::move(ini->lines);
        utf16_ = ini->utf16;
        loaded_ = true;
    }
}

bool IniDocument::has_section(const QString& section) const {
    return find_section(lines_, trim_blanks(section)) >= 0;
}

QString IniDocument::read(const QString& section, const QString& key, const QString& default_value,
                          int buffer_size) const {
    if (buffer_size <= 0) {
        return {};
    }
    const QString fallback = fit_buffer(trim_trailing_blanks(default_value), buffer_size);
    // Requested names lose surrounding blanks only; a tab stays and then matches nothing.
    const qsizetype start = find_section(lines_, trim_blanks(section));
    if (start < 0) {
        return fallback;
    }
    const QString wanted = trim_blanks(key);
    for (qsizetype i = start + 1; i < lines_.size(); ++i) {
        const Line line = classify(lines_.at(i));
        if (line.kind == LineKind::section) {
            break;
        }
        if (line.kind == LineKind::key && same_name(line.name, wanted)) {
            return line.has_equals ? fit_buffer(without_outer_quotes(line.value), buffer_size)
                                   : fallback;
        }
    }
    return fallback;
}

void IniDocument::write(const QString& section, const QString& key, const QString& value) {
    const QString section_name = trim_blanks(section);
    const QString key_name = trim_blanks(key);
    // A line break inside a value would open new lines of its own and could plant keys or
    // sections in the file; the value is kept on its one line instead.
    QString one_line_value = value;
    one_line_value.replace(u'\r', u' ').replace(u'\n', u' ');

    const qsizetype start = find_section(lines_, section_name);
    if (start < 0) {
        lines_.append(QLatin1Char('[') + section_name + QLatin1Char(']'));
        lines_.append(key_name + QLatin1Char('=') + one_line_value);
        return;
    }
    qsizetype insert_after = start;
    for (qsizetype i = start + 1; i < lines_.size(); ++i) {
        const Line line = classify(lines_.at(i));
        if (line.kind == LineKind::section) {
            break;
        }
        if (line.kind != LineKind::key) {
            continue;
        }
        if (same_name(line.name, key_name)) {
            lines_[i] = line.name + QLatin1Char('=') + one_line_value;
            return;
        }
        insert_after = i;
    }
    lines_.insert(insert_after + 1, key_name + QLatin1Char('=') + one_line_value);
}

bool IniDocument::save(bool owner_only) const {
    return velukons::save(path_, IniText{lines_, utf16_}, owner_only);
}

QString profile_read(const QString& file, const QString& section, const QString& key,
                     const QString& default_value, int buffer_size) {
    return IniDocument(file).read(section, key, default_value, buffer_size);
}

bool profile_write(const QString& file, const QString& section, const QString& key,
                   const QString& value) {
    IniDocument document(file);
    document.write(section, key, value);
    return document.save(false);
}

} // namespace velukons
