#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

class QIODevice;

namespace velukons {

// Reads JSON text value by value into the caller's own structures: a run's record of a hundred
// thousand totals, read as a document first, took five times its size in memory and a tenth of
// the run. Tolerant as the records are read: a value of another type than the one asked for reads
// as none and is passed by. Malformed text fails the whole read.
class JsonReader {
public:
    explicit JsonReader(QByteArrayView text) : text_(text) {}
    // Reads from file as it goes, a piece at a time: a record of a hundred megabytes is never in
    // memory whole.
    // piece: how much is read at a time.
    explicit JsonReader(QIODevice& file, qint64 piece = 1 << 18) : file_(&file), piece_(piece) {}

    // Calls member(key) for each member of the object that comes, which must read or skip its
    // value; false (the value passed by) where no object comes. The key is good until the next
    // member's.
    template <typename Member> bool object(Member&& member) {
        if (!open('{')) {
            return false;
        }
        for (bool first = true; next_item('}', first);) {
            const QByteArrayView key = member_key();
            if (failed_) {
                return false;
            }
            member(key);
        }
        return !failed_;
    }
    // Calls element() for each element of the array that comes, which must read or skip it;
    // false (the value passed by) where no array comes.
    template <typename Element> bool array(Element&& element) {
        if (!open('[')) {
            return false;
        }
        for (bool first = true; next_item(']', first);) {
            element();
        }
        return !failed_;
    }
    QString text(); // empty where no string comes
    // The next value's characters as they stand, where it is a string without escapes (read
    // then); nullopt, and nothing read, where it is anything else. Good until the next value.
    std::optional<QByteArrayView> plain_text();
    double number();  // 0 where no number comes
    qint64 integer(); // 0 where no whole number comes
    bool next_is_number();
    void skip();

    // Where the reader stands, in bytes from the beginning of the text or the file: a reader
    // of the same file started there reads on from here.
    qint64 offset() const { return passed_ + position_; }

    // Whether the text was malformed; checked once the read is done.
    bool failed() const { return failed_; }
    // The whole text was one value, and well formed.
    bool at_end();

private:
    // Whether n characters from the position are there, reading on where they are not yet. Asked
    // for every character: the text at hand answers it without a call.
    bool has(qsizetype n) { return position_ + n <= text_.size() || read_until(n); }
    bool read_until(qsizetype n);
    bool read_more();
    void skip_blanks();
    char peek();
    bool open(char bracket);
    // Past the comma before the next member or element of the object or array that closing
    // ends; false at its end (or where it is malformed). first: before the first, and cleared.
    bool next_item(char closing, bool& first);
    QByteArrayView member_key();
    QByteArrayView string_view(bool& escaped);
    QByteArrayView number_view();
    void fail() {
        failed_ = true;
        position_ = text_.size();
    }

    QIODevice* file_ = nullptr;
    qint64 piece_ = 0;
    QByteArray buffer_; // what was read of file_ and not passed yet
    QByteArrayView text_;
    qsizetype position_ = 0;
    qint64 passed_ = 0; // the bytes of file_ read and dropped from the buffer
    // Where the token under way began: it stays in the buffer whole while it is read (the buffer
    // may move when more is read: nothing outside keeps a view into it).
    qsizetype token_start_ = 0;
    QByteArray key_; // the last member's key
    bool failed_ = false;
};

} // namespace velukons
