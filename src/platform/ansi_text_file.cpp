/*
 * Writes and reads code page 1252 text line by line, raising a run-time error when opening or
 * writing fails. The writer encodes each line and adds CR LF. The reader buffers pieces of the
 * file; taken_ marks the first byte not yet handed out, and next_line() searches from there.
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
    if (file_.write(bytes) != bytes.size() || file_.write("\r\n", 2) != 2 ||
        (flushing_ == Flushing::every_line && !file_.flush())) {
        raise_error(error_number::path_file_access_error, file_.fileName(), errno);
    }
}

void AnsiTextWriter::close() {
    if (!file_.isOpen()) {
        return;
    }
    // The result is kept and the file closed before raising, so a later call returns at once.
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
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n', taken_);
        if (end >= 0) {
            return take_line(end, end + 1);
        }
        if (!read_more()) {
            // A last line without a line feed still counts, while a file ending in one yields no
            // extra empty line.
            if (taken_ == buffer_.size()) {
                return std::nullopt;
            }
            return take_line(buffer_.size(), buffer_.size());
        }
    }
}

bool AnsiLineReader::read_more() {
    constexpr qint64 piece = 1 << 16;
    // Drops only what was handed out; the start of an unfinished line stays and the next piece is
    // joined to it.
    buffer_.remove(0, taken_);
    taken_ = 0;
    const QByteArray more = file_.read(piece);
    if (more.isEmpty()) {
        return false;
    }
    buffer_ += more;
    return true;
}

QString AnsiLineReader::take_line(qsizetype end, qsizetype next) {
    const qsizetype begin = taken_;
    taken_ = next;
    // With "ab" CR LF at the buffer's start, end is 3 and the length 2, as the CR is dropped.
    const qsizetype length =
        end > begin && buffer_[end - 1] == '\r' ? end - begin - 1 : end - begin;
    return decode_cp1252(QByteArray::fromRawData(buffer_.constData() + begin, length));
}

} // namespace velukons
