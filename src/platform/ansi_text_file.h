#pragma once

#include <QFile>
#include <QString>
#include <optional>

// Text files as the program exchanges them: code page 1252, lines ended by CR LF.
namespace velukons {

class AnsiTextWriter {
public:
    // Opens path for writing, emptied or appended to; raises run-time error 75 when it cannot.
    AnsiTextWriter(const QString& path, bool append);

    // Writes text and the line end; raises error 75 when the write fails.
    void write_line(const QString& text);
    void close() { file_.close(); }

private:
    QFile file_;
};

class AnsiLineReader {
public:
    // Raises run-time error 53 when path cannot be opened.
    explicit AnsiLineReader(const QString& path);

    bool at_end() const { return file_.atEnd(); }
    // The next line without its line end; nullopt at the end of the file.
    std::optional<QString> next_line();
    void close() { file_.close(); }

private:
    QFile file_;
};

} // namespace velukons
