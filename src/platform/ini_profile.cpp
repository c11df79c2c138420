/*
 * Keeps an INI file as a list of lines and edits single lines of it, so comments, blank lines and
 * order survive a write. The constructor loads the lines; `index` is built at first need and maps
 * case-folded section and key names to line numbers, which `read` and `write` look up. A write
 * changes the lines in memory and keeps the index in step, and nothing reaches the disk before
 * `save`. Removing a section discards the index, to be built again at the next lookup.
 */
#include "platform/ini_profile.h"

#include "platform/atomic_file.h"
#include "platform/blank_trim.h"
#include "platform/codepage.h"

#include <QFile>
#include <QStringConverter>
#include <QStringList>
#include <optional>

namespace velukons {
namespace {

const QByteArray utf16le_bom("\xFF\xFE", 2);

struct IniText {
    QStringList lines;
    // Remembered from loading so that `save` writes the file back in the encoding it came in.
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

// The form of a name under which names that compare equal without case meet.
QString folded(const QString& name) {
    QString result = name;
    for (QChar& c : result) {
        c = c.toCaseFolded();
    }
    return result;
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
    // The pairs must go first: replacing single carriage returns before them would turn each CR LF
    // into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // An empty file splits into one empty line, which is removed below and leaves no lines. Of
    // several trailing blank lines only the last piece goes, so the blank lines themselves stay.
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
        // Text after the bracket is ignored: "[ab]x" has its bracket at 3 and gives "ab". Without
        // a closing bracket the rest of the line is the name.
        line.name = trim_name_blanks(close < 0 ? text.mid(1) : text.mid(1, close - 1));
        return line;
    }
    // A semicolon opens a comment only at the start of a line; further on it belongs to the value.
    if (text.startsWith(u';')) {
        line.kind = LineKind::comment;
        return line;
    }
    line.kind = LineKind::key;
    // The first equals sign divides the line, so "a=b=c" is the key "a" with the value "b=c".
    const qsizetype equals = text.indexOf(u'=');
    // Tells "key" from "key=": `read` answers its default for the first and an empty string for
    // the second.
    line.has_equals = equals >= 0;
    line.name = trim_name_blanks(equals < 0 ? text : text.left(equals));
    line.value = equals < 0 ? QString() : trim_name_blanks(text.mid(equals + 1));
    return line;
}

QString without_outer_quotes(const QString& value) {
    // Takes off one pair of equal quotes at most. A single quote character alone is no pair and
    // stays.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

QString fit_buffer(const QString& text, int buffer_size) {
    // One place of the size stays free, so a size of 5 gives at most 4 characters. The size must
    // be positive: `left` returns the whole text for a negative count, which is why `read` turns
    // such sizes away first.
    return text.left(buffer_size - 1);
}

bool save(const QString& path, const IniText& ini, bool owner_only) {
    QString text = ini.lines.join(QStringLiteral("\r\n"));
    // `join` puts breaks only between lines; this one ends the last. Whatever line breaks the file
    // had, it is written with CR LF.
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
    // A file that cannot be opened leaves an empty document with `loaded_` false, and writes then
    // start from nothing.
    if (std::optional<IniText> ini = load(path)) {
        lines_ = std::move(ini->lines);
        utf16_ = ini->utf16;
        loaded_ = true;
    }
}

const IniDocument::Index& IniDocument::index() const {
    if (index_) {
        return *index_;
    }
    Index built;
    // Null before the first section and inside a repeated one, so keys there are not indexed. Each
    // insertion into `built` also replaces this pointer, so it is never used after the container
    // has grown.
    SectionLines* current = nullptr;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line line = classify(lines_.at(i));
        if (line.kind == LineKind::section) {
            const QString name = folded(line.name);
            // A repeated section is not found by name; its keys belong to nobody.
            current = built.contains(name) ? nullptr : &built[name];
            if (current) {
                // A section without keys counts its header as its last key line, so its first key
                // is inserted right below the header.
                current->header = current->last_key = i;
            }
        } else if (line.kind == LineKind::key && current) {
            const QString name = folded(line.name);
            if (!current->keys.contains(name)) {
                current->keys.insert(name, i); // the first of a name wins
            }
            // Moves on for repeated keys as well, but not for comments or blank lines: new keys
            // join the keys and do not land after a trailing gap.
            current->last_key = i;
        }
    }
    index_ = std::move(built);
    return *index_;
}

// Lines from inserted_at on moved down by one.
void IniDocument::shift_after(qsizetype inserted_at) {
    // A set is written section after section: a line added at the end moves none, and walking
    // every section for it would make writing a large set quadratic.
    if (!index_ || inserted_at == lines_.size() - 1) {
        return;
    }
    // The new line is already in `lines_`. For a line inserted at 3, a section ending at 2 stays,
    // while one with its header at 3 and a key at 4 moves to 4 and 5.
    for (SectionLines& section : *index_) {
        // Taken before `last_key` changes. As the header never stands after `last_key`, a section
        // that fails this test needs no change at all.
        const bool keys_move = section.last_key >= inserted_at;
        if (section.header >= inserted_at) {
            ++section.header;
        }
        if (!keys_move) {
            continue; // every key of the section stands before the new line
        }
        ++section.last_key;
        for (qsizetype& line : section.keys) {
            if (line >= inserted_at) {
                ++line;
            }
        }
    }
}

bool IniDocument::has_section(const QString& section) const {
    return index().contains(folded(trim_blanks(section)));
}

QString IniDocument::read(const QString& section, const QString& key, const QString& default_value,
                          int buffer_size) const {
    if (buffer_size <= 0) {
        return {};
    }
    // The default is cut to the buffer like a value read from the file, but loses only its
    // trailing blanks and keeps its quotes.
    const QString fallback = fit_buffer(trim_trailing_blanks(default_value), buffer_size);
    // Requested names lose surrounding blanks only; a tab stays and then matches nothing.
    const auto found_section = index().find(folded(trim_blanks(section)));
    if (found_section == index().end()) {
        return fallback;
    }
    const auto found_key = found_section->keys.find(folded(trim_blanks(key)));
    if (found_key == found_section->keys.end()) {
        return fallback;
    }
    // The index holds line numbers, not values; the value is taken from the line itself, so
    // overwriting a line needs no change to the index.
    const Line line = classify(lines_.at(*found_key));
    return line.has_equals ? fit_buffer(without_outer_quotes(line.value), buffer_size) : fallback;
}

void IniDocument::write(const QString& section, const QString& key, const QString& value) {
    const QString section_name = trim_blanks(section);
    const QString key_name = trim_blanks(key);
    // A line break inside a value would open new lines of its own and could plant keys or
    // sections in the file; the value is kept on its one line instead.
    QString one_line_value = value;
    one_line_value.replace(u'\r', u' ').replace(u'\n', u' ');

    // Called for its effect: it fills `index_`, which is dereferenced below.
    index();
    const QString folded_key = folded(key_name);
    auto found_section = index_->find(folded(section_name));
    if (found_section == index_->end()) {
        SectionLines added;
        added.header = lines_.size();
        added.last_key = added.header + 1;
        added.keys.insert(folded_key, added.last_key);
        lines_.append(QLatin1Char('[') + section_name + QLatin1Char(']'));
        lines_.append(key_name + QLatin1Char('=') + one_line_value);
        index_->insert(folded(section_name), added);
        return;
    }
    const auto found_key = found_section->keys.find(folded_key);
    if (found_key != found_section->keys.end()) {
        const Line line = classify(lines_.at(*found_key));
        // The name keeps the spelling it has in the file, while indentation and blanks around the
        // equals sign go. The line number stays, so the index still holds.
        lines_[*found_key] = line.name + QLatin1Char('=') + one_line_value;
        return;
    }
    // A new key goes after the section's last key line.
    const qsizetype at = found_section->last_key + 1;
    lines_.insert(at, key_name + QLatin1Char('=') + one_line_value);
    // Must run before the new key is entered: with `last_key` already at the new line, the shift
    // would move the new entry too.
    shift_after(at);
    found_section->keys.insert(folded_key, at);
    found_section->last_key = at;
}

// Reads the lines rather than the index, so the names come in file order and spelling, repeated
// sections included.
QStringList IniDocument::section_names() const {
    QStringList names;
    for (const QString& raw : lines_) {
        const Line line = classify(raw);
        if (line.kind == LineKind::section) {
            names << line.name;
        }
    }
    return names;
}

void IniDocument::remove_section(const QString& section) {
    const QString name = folded(trim_blanks(section));
    QStringList kept;
    kept.reserve(lines_.size());
    bool removing = false;
    for (const QString& raw : lines_) {
        const Line line = classify(raw);
        if (line.kind == LineKind::section) {
            // Each header decides anew, so every section of that name goes, with the comments and
            // blank lines up to the next header.
            removing = folded(line.name) == name;
        }
        if (!removing) {
            kept << raw;
        }
    }
    if (kept.size() != lines_.size()) {
        lines_ = std::move(kept);
        // Lines after the removed ones have new numbers, so the old index would point to the wrong
        // lines.
        index_.reset();
    }
}

bool IniDocument::save(bool owner_only) const {
    // Qualified because a plain `save` would find this member and not the function above.
    return velukons::save(path_, IniText{lines_, utf16_}, owner_only);
}

QString profile_read(const QString& file, const QString& section, const QString& key,
                     const QString& default_value, int buffer_size) {
    // Loads the whole file for one value; a caller with many reads does better to keep an
    // `IniDocument`.
    return IniDocument(file).read(section, key, default_value, buffer_size);
}

bool profile_write(const QString& file, const QString& section, const QString& key,
                   const QString& value) {
    // Works on a fresh copy from the disk, so changes another `IniDocument` has not saved yet are
    // not in it.
    IniDocument document(file);
    document.write(section, key, value);
    return document.save(false);
}

} // namespace velukons
