#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace velukons {

// A text that recurs by the hundred thousand (an account, a cost centre, a period's date) kept
// once for the whole process: the value is a number, four bytes, and compares as one. The texts
// are never given back; they are the few distinct numbers and dates of the charts.
class InternedText {
public:
    InternedText() = default;
    InternedText(const QString& text); // NOLINT: stands wherever a text does
    InternedText(const char* text) : InternedText(QString::fromUtf8(text)) {}
    // The same from the text's UTF-8 bytes: a thread that reads a million of them (a run's
    // record) makes each distinct text once.
    static InternedText from_utf8(QByteArrayView bytes);

    const QString& text() const;
    operator const QString&() const { return text(); } // NOLINT
    bool isEmpty() const { return id_ == 0; }

    friend bool operator==(InternedText one, InternedText other) { return one.id_ == other.id_; }
    friend bool operator==(InternedText one, const QString& other) { return one.text() == other; }
    friend bool operator==(InternedText one, const char* other) {
        return one.text() == QString::fromUtf8(other);
    }

private:
    explicit InternedText(quint32 id) : id_(id) {}
    quint32 id_ = 0; // 0: the empty text
};

} // namespace velukons
