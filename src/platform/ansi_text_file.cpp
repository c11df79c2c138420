/*
 * Writes and reads text one line at a time, converting between QString and code page 1252 bytes.
 * Both classes open their file in the constructor and hand a failure to raise_error. A writer that
 * buffers learns only in close() whether its lines reached the file.
 */
#include "platform/ansi_text_file.h"

#include "platform/codepage.h"
#include "platform/run_time_error.h"

#include <cerrno>

namespace velukons {

AnsiTextWriter::AnsiTextWriter(const QString& path, bool append, Flushing flushing)
    : file_(path), flushing_(flushing) {
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (path.isEmpty() || !file_.open(mode)) {
        raise_error(error_number::path_file_access_error, path, errno);
    }
}

void AnsiTextWriter::write_line(const QString& text) {
    const QByteArray bytes = encode_cp1252(text);
    // The file is opened without QIODevice::Text, so CR LF is written out here. The flush comes
    // last and only for every_line.
    if (file_.write(bytes) != bytes.size() || file_.write("\r\n", 2) != 2 ||
        (flushing_ == Flushing::every_line && !file_.flush())) {
        raise_error(error_number::path_file_access_error, file_.fileName(), errno);
    }
}

void AnsiTextWriter::close() {
    if (!file_.isOpen()) {
        return;
    }
    // QFile::close() returns no result, so the flush before it supplies one; the file is closed
    // either way.
    const bool flushed = file_.flush();
    file_.close();
    if (!flushed) {
        raise_error(error_number::path_file_access_error, file_.fileName(), errno);
    }
}

AnsiLineReader::AnsiLineReader(const QString& path) : file_(path) {
    if (path.isEmpty() || !file_.open(QIODevice::ReadOnly)) {
        raise_error(error_number::file_not_found, path, errno);
    }
}

std::optional<QString> AnsiLineReader::next_line() {
    if (file_.atEnd()) {
        return std::nullopt;
    }
    QByteArray line = file_.readLine();
    // Each character is cut only if present: "ab\r\n", "ab\n" and a last line "ab" all give "ab".
    if (line.endsWith('\n')) {
        line.chop(1);
    }
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return decode_cp1252(line);
}

} // namespace velukons
