/*
 * Reads label texts out of the fixed-size records of a label file. get_label() answers from the
 * calling thread's cached group and reads a record only when another group is asked for;
 * set_label_file() raises a shared generation number, by which each thread's cache notices at its
 * next use that it is stale. Other label files are read past the cache, for lookups in another
 * language. Unreadable files and malformed records end in run-time errors.
 */
#include "common/labels.h"

#include "platform/blank_trim.h"
#include "platform/codepage.h"
#include "platform/run_time_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <optional>

namespace velukons {
namespace {

// The label file of the program: chosen on its thread, at start-up or with the language.
QString& program_label_file() {
    static QString path;
    return path;
}

std::atomic<int>& label_file_generation() {
    static std::atomic<int> generation{0};
    return generation;
}

// The last group read, per thread: a thread that reads beside the run asks for other groups than
// the run's own.
struct LabelCache {
    int generation = -1;
    int group = 0;
    std::array<QString, label_max_entries> entries;
};

LabelCache& cache() {
    thread_local LabelCache instance;
    // A new cache has generation -1, which differs from the counter's first value 0, so it is set
    // up here too.
    if (instance.generation != label_file_generation()) {
        instance = LabelCache{label_file_generation(), 0, {}};
    }
    return instance;
}

const QString source = QStringLiteral("velukons.get_label");

QByteArray read_record(const QString& path, int group) {
    QFile file(path);
    if (path.isEmpty()) {
        raise_error(error_number::file_not_found, source);
    }
    if (!file.open(QIODevice::ReadOnly)) {
        raise_error(file.exists() ? error_number::path_file_access_error
                                  : error_number::file_not_found,
                    source, errno);
    }
    // Group 5 begins at byte 5120. Seeking beyond the end can succeed, so a group that is not
    // there shows only in the short read below.
    if (group < 0 || !file.seek(qint64{group} * label_record_size)) {
        raise_error(error_number::input_past_end_of_file, source);
    }
    const QByteArray record = file.read(label_record_size);
    // Only the part before the entries must be complete: entries cut off by the end of the file
    // read as empty.
    if (record.size() < label_entries_offset) {
        raise_error(error_number::input_past_end_of_file, source);
    }
    return record;
}

int entry_count(const QByteArray& record) {
    const QByteArray field = record.mid(label_count_offset, 2).trimmed();
    bool ok = !field.isEmpty();
    // Checked digit by digit because toInt() would also take a sign. " 7" counts as 7, a blank
    // field raises.
    for (const char c : field) {
        ok = ok && c >= '0' && c <= '9';
    }
    if (!ok) {
        raise_error(error_number::type_mismatch, source);
    }
    const int count = field.toInt();
    // Keeps the loop in entries_of() inside its array of 18.
    if (count > label_max_entries) {
        raise_error(error_number::subscript_out_of_range, source);
    }
    return count;
}

QString without_capital_umlauts(QString text) {
    return text.replace(QStringLiteral("Ü"), QStringLiteral("Ue"))
        .replace(QStringLiteral("Ä"), QStringLiteral("Ae"))
        .replace(QStringLiteral("Ö"), QStringLiteral("Oe"));
}

std::array<QString, label_max_entries> entries_of(const QString& path, int group) {
    const QByteArray record = read_record(path, group);
    const int count = entry_count(record);
    std::array<QString, label_max_entries> entries;
    for (int i = 0; i < count; ++i) {
        // The third entry (i = 2) takes bytes 210 to 259. Entries beyond the count stay empty.
        const QByteArray raw =
            record.mid(label_entries_offset + i * label_entry_size, label_entry_size);
        entries[i] = without_capital_umlauts(trim_blanks(decode_cp1252(raw)));
    }
    return entries;
}

void load_group(int group) {
    LabelCache& c = cache();
    // Read before anything is stored: if it raises, the cache still holds the former group with
    // its right number.
    c.entries = entries_of(program_label_file(), group);
    c.group = group;
}

} // namespace

void set_label_file(const QString& path) {
    program_label_file() = path;
    ++label_file_generation();
}

const QString& label_file() {
    return program_label_file();
}

QString get_label(int group, int index) {
    // cache() also drops texts of a former label file, so the comparison is with the file now in
    // use.
    if (group != cache().group) {
        load_group(group);
    }
    if (index < 1 || index > label_max_entries) {
        raise_error(error_number::subscript_out_of_range, source);
    }
    return cache().entries[index - 1];
}

QStringList language_label_files() {
    QStringList files;
    if (label_file().isEmpty()) {
        return files;
    }
    files << label_file();
    const QFileInfo current(label_file());
    // With lbl_d.txt in use only lbl_f.txt can be added, and only if it exists in the same
    // directory.
    for (const QString& name : {QStringLiteral("lbl_d.txt"), QStringLiteral("lbl_f.txt")}) {
        const QString path = current.dir().filePath(name);
        if (current.fileName() != name && QFileInfo::exists(path)) {
            files << path;
        }
    }
    return files;
}

QString get_label_from(const QString& path, int group, int index) {
    if (index < 1 || index > label_max_entries) {
        raise_error(error_number::subscript_out_of_range, source);
    }
    if (path == label_file()) {
        return get_label(group, index);
    }
    // Opens the file at each call and leaves the cached group alone.
    return entries_of(path, group)[static_cast<std::size_t>(index - 1)];
}

QString periodicity_label(const QString& code) {
    const QString upper = code.toUpper();
    if (upper == u"1" || upper == u"M") {
        return get_label(label::monthly);
    }
    if (upper == u"2" || upper == u"Q") {
        return get_label(label::quarterly);
    }
    if (upper == u"3" || upper == u"S") {
        return get_label(label::half_yearly);
    }
    if (upper == u"4" || upper == u"J") {
        return get_label(label::yearly);
    }
    return QStringLiteral("error");
}

QString periodicity_in_language(const QString& text) {
    constexpr int group = 3;
    constexpr int first = 10;
    constexpr int last = 13;
    // The other language's texts, read once per label file: a grid asks for every row.
    struct OtherTexts {
        QString label_file;
        std::array<QString, last - first + 1> texts;
    };
    static std::optional<OtherTexts> other;
    // Must come first: where no other file was read the texts below are empty, and an empty text
    // would match the first of them.
    if (text.isEmpty()) {
        return text;
    }
    if (!other || other->label_file != label_file()) {
        // Stored before reading, so a failed read is remembered as well and not tried again until
        // the label file changes.
        other = OtherTexts{label_file(), {}};
        try {
            for (const QString& path : language_label_files().mid(1)) {
                const std::array<QString, label_max_entries> entries = entries_of(path, group);
                // Entries 10 to 13 are elements 9 to 12 and land in texts 0 to 3; a match at
                // texts[2] below gives entry 12 of the program's file.
                std::copy(entries.begin() + first - 1, entries.begin() + last,
                          other->texts.begin());
            }
        } catch (const RunTimeError&) {
            // A label file that cannot be read translates nothing.
        }
    }
    for (int index = first; index <= last; ++index) {
        if (other->texts[index - first] == text) {
            return get_label(group, index);
        }
    }
    return text;
}

} // namespace velukons
