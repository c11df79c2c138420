#pragma once

#include <QFile>
#include <QString>
#include <optional>

// Text files as the program exchanges them: code page 1252, lines ended by CR LF.
namespace velukons {

class AnsiTextWriter {
public:
    // every_line: each line reaches the file at once (a log that must keep what a broken-off run
    // wrote); at_close: the lines are buffered and close() writes them (a working file, read
    // only after it is complete).
    enum class Flushing { every_line, at_close };

    // Opens path for writing, emptied or appended to; raises run-time error 75 when it cannot.
    AnsiTextWriter(const QString& path, bool append, Flushing flushing = Flushing::every_line);

    // Writes text and the line end; raises error 75 when the write fails.
    void write_line(const QString& text);
    // Writes what is buffered and closes; raises error 75 when that fails, so that a full disk
    // never leaves a short file taken for a whole one.
    void close();

private:
    QFile file_;
    Flushing flushing_;
};

class AnsiLineReader {
public:
    // Raises run-time error 53 when path cannot be opened.
    explicit AnsiLineReader(const QString& path);

    // The next line without its line end; nullopt at the end of the file.
    std::optional<QString> next_line();
    void close() { file_.close(); }

private:
    // Reads the next piece of the file into the buffer; false at its end.
    bool read_more();
    // The line that ends at end, decoded; the next line begins at next.
    QString take_line(qsizetype end, qsizetype next);

    QFile file_;
    // Read a piece at a time, not a line at a time: each line read on its own cost a copy.
    QByteArray buffer_;
    qsizetype taken_ = 0; // where the next line begins in buffer_
};

} // namespace velukons
