#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Reading and writing one key of one section of an INI file, with the behaviour of the Windows
// profile-string functions that the set file format was made with.
namespace velukons {

// An INI file held in memory: many reads and writes with the semantics of the single-key
// functions below, and one atomic rewrite at the end. A set is written and read through it whole.
class IniDocument {
public:
    // Loads the file; a missing or unreadable file gives an empty document (loaded() false).
    // With load false the document starts empty, to replace the file with what is written.
    explicit IniDocument(const QString& path, bool load = true);

    bool loaded() const { return loaded_; }
    bool has_section(const QString& section) const;
    QString read(const QString& section, const QString& key, const QString& default_value,
                 int buffer_size) const;
    void write(const QString& section, const QString& key, const QString& value);
    // The names of the sections, as they stand, in the order of the file.
    QStringList section_names() const;
    // Removes every section of the name with all its lines.
    void remove_section(const QString& section);
    // Replaces the file as a whole; false when it could not be written. owner_only: a file that
    // is created is readable by its owner only.
    [[nodiscard]] bool save(bool owner_only = false) const;

private:
    // Where each section and key stands, built once from the lines, so that a read or a write
    // finds its line without scanning the file: the first section and the first key of a name
    // win, names compare without case.
    struct SectionLines {
        qsizetype header = 0;
        qsizetype last_key = 0; // the header while the section has no key
        QHash<QString, qsizetype> keys;
    };
    using Index = QHash<QString, SectionLines>;
    const Index& index() const;
    void shift_after(qsizetype inserted_at);

    QString path_;
    QStringList lines_;
    bool utf16_ = false;
    bool loaded_ = false;
    mutable std::optional<Index> index_;
};

// The key's value, or default_value when the file, the section or the key is missing. The result
// holds at most buffer_size - 1 characters, as a caller's fixed buffer would.
QString profile_read(const QString& file, const QString& section, const QString& key,
                     const QString& default_value, int buffer_size);

// Writes the key, replacing the file as a whole so that a crash leaves either the old or the new
// file, never a torn one. Returns false when the file could not be written.
[[nodiscard]] bool profile_write(const QString& file, const QString& section, const QString& key,
                                 const QString& value);

} // namespace velukons
