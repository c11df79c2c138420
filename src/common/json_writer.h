#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velukons {

// JSON text written field by field: a run of a hundred thousand bookings keeps as many totals in
// its record, and building them as JSON objects first cost a sixth of the run.
class JsonWriter {
public:
    JsonWriter& begin_object() { return open('{'); }
    JsonWriter& end_object() { return close('}'); }
    JsonWriter& begin_array(const char* key) { return name(key).open('[', false); }
    JsonWriter& name_object(const char* key) { return name(key).open('{', false); }
    JsonWriter& end_array() { return close(']'); }
    JsonWriter& field(const char* key, const QString& value);
    JsonWriter& field(const char* key, qint64 value);
    // The shortest form that reads back as the same double; null for one that is not finite.
    JsonWriter& field(const char* key, double value);
    // An object as the next element of an array.
    JsonWriter& element() {
        separate();
        return open('{', false);
    }
    QByteArray take() { return std::move(out_); }

private:
    JsonWriter& open(char bracket, bool separated = true);
    JsonWriter& close(char bracket);
    void separate();
    JsonWriter& name(const char* key);
    void text(const QString& value);
    template <typename Number> void append_number(Number value);

    QByteArray out_;
    bool first_ = true;
};

} // namespace velukons
