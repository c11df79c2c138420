#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace velukons {

// Reads JSON text value by value into the caller's own structures: a run's record of a hundred
// thousand totals, read as a document first, took five times its size in memory and a tenth of
// the run. Tolerant as the records are read: a value of another type than the one asked for reads
// as none and is passed by. Malformed text fails the whole read.
class JsonReader {
public:
    explicit JsonReader(QByteArrayView text) : text_(text) {}

    // Calls member(key) for each member of the object that comes, which must read or skip its
    // value; false (the value passed by) where no object comes.
    template <typename Member> bool object(Member&& member) {
        if (!open('{')) {
            return false;
        }
        for (bool first = true; next_member(first);) {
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
        for (bool first = true; next_element(first);) {
            element();
        }
        return !failed_;
    }
    QString text();   // empty where no string comes
    double number();  // 0 where no number comes
    qint64 integer(); // 0 where no whole number comes
    bool next_is_number();
    void skip();

    // Whether the text was malformed; checked once the read is done.
    bool failed() const { return failed_; }
    // The whole text was one value, and well formed.
    bool at_end();

private:
    void skip_blanks();
    char peek();
    bool open(char bracket);
    // Past the comma before the next member or element; false at the end (or where it is
    // malformed). first: before the first, and cleared.
    bool next_member(bool& first);
    bool next_element(bool& first);
    QByteArrayView member_key();
    QByteArrayView string_view(bool& escaped);
    QByteArrayView number_view();
    void fail() {
        failed_ = true;
        position_ = text_.size();
    }

    QByteArrayView text_;
    qsizetype position_ = 0;
    bool failed_ = false;
};

} // namespace velukons
