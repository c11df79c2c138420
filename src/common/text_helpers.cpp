/*
 * Turns loosely typed values into numbers and cuts delimited texts into fields. The search in
 * in_str carries count_delims and delim_pos, and get_field uses both to turn field numbers into
 * text positions. A position of 0 means "not found" throughout, which also ends the search loops.
 * CDouble and count_delims show a run-time error and go on with 0, whereas dir_of_path raises its
 * error to the caller.
 */
#include "common/text_helpers.h"

#include "platform/front_end.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"

namespace velukons {
namespace {

// The legacy InStr: 1-based; an empty needle is found at start; a start beyond the text, 0.
int in_str(int start, const QString& haystack, const QString& needle) {
    // Must come before the test for an empty needle, as it ends the loop in count_delims: for
    // "abc" and an empty needle the hits are 1, 2 and 3, then start 4 gives 0.
    if (start > haystack.size()) {
        return 0;
    }
    if (needle.isEmpty()) {
        return start;
    }
    const qsizetype found = haystack.indexOf(needle, start - 1);
    return found < 0 ? 0 : static_cast<int>(found) + 1;
}

void show_cdouble_error(const RunTimeError& error) {
    const QString text =
        QStringLiteral("Error-Nr:\t\t%1\r\nDescription:\r\n%2\r\n\r\n"
                       "Procedure:\tCDouble (Function)\r\nof:\t\tquiroclass (Modul)")
            .arg(error.number())
            .arg(error.description());
    front_end().message_box({text, Buttons::ok_only, Icon::exclamation, DefaultButton::first,
                             QStringLiteral("Error - CDouble")});
}

} // namespace

bool is_null(const QVariant& value) {
    // Only a QVariant holding nullptr is null here; an empty QVariant or a null QString is not.
    return value.typeId() == QMetaType::Nullptr;
}

double CDouble(const QVariant& value) {
    if (is_null(value) || !value.isValid()) {
        return 0;
    }
    // Text skips QVariant's own conversion, which reads numbers by C rules and not by the user's
    // locale.
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) {
            return number;
        }
    }
    const QString text = value.toString();
    return CDouble(QStringView(text));
}

double CDouble(QStringView text) {
    if (text.trimmed().isEmpty()) {
        return 0;
    }
    try {
        return to_double(text);
    } catch (const RunTimeError& error) {
        show_cdouble_error(error);
        return 0;
    }
}

QVariant nz_value(const QVariant& value, const QVariant& default_value) {
    if (is_null(value)) {
        return default_value.isValid() ? default_value : QVariant(qint16{0});
    }
    // The default does not count here: with default 5, null gives 5 but an empty text gives 0.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        return QVariant(qint16{0});
    }
    return value;
}

qint16 count_delims(const QVariant& text, const QVariant& delimiter) {
    if (is_null(delimiter)) {
        return 0;
    }
    try {
        const QString haystack = text.toString();
        const QString needle = delimiter.toString();
        int count = 0;
        // Each search resumes one character after the last hit, so overlapping hits count: "aa"
        // occurs twice in "aaa".
        for (int hit = in_str(1, haystack, needle); hit > 0;
             hit = in_str(hit + 1, haystack, needle)) {
            // Keeps the count within 16 bits; hit 32768 raises an overflow, which is shown below
            // and gives 0.
            if (++count > 32767) {
                raise_error(error_number::overflow);
            }
        }
        return static_cast<qint16>(count);
    } catch (const RunTimeError& error) {
        show_message(QStringLiteral("%1 %2").arg(error.number()).arg(error.description()));
        return 0;
    }
}

qint16 delim_pos(const QVariant& text, const QVariant& delimiter, qint16 n) {
    if (is_null(delimiter) || n <= 0) {
        return 0;
    }
    const QString haystack = text.toString();
    const QString needle = delimiter.toString();
    int hit = in_str(1, haystack, needle);
    for (int found = 1; hit > 0 && found < n; ++found) {
        hit = in_str(hit + 1, haystack, needle);
    }
    return static_cast<qint16>(hit);
}

QVariant get_field(const QVariant& text, const QVariant& delimiter, const QVariant& start,
                   qint16& count) {
    if (is_null(text) || is_null(delimiter) || is_null(start)) {
        return QVariant(qint16{0});
    }
    if (count == 0) {
        count = 1;
    }
    const QString whole = text.toString();
    const int first = to_int16(CDouble(start));
    const int delimiters = count_delims(text, delimiter);
    if (count > 1 && count > delimiters + 1) {
        return QVariant(qint16{0});
    }
    // begin is the 1-based position of the delimiter before the field, and so the 0-based index of
    // the field's first character. In "a;bb;c", field 2 has begin 2 and end 5, and mid(2, 2) gives
    // "bb". The last field has no delimiter after it, so end is one past the text: field 3 has
    // begin 5 and end 7.
    const int begin = first == 1 ? 0 : delim_pos(text, delimiter, static_cast<qint16>(first - 1));
    const int last = first + count - 1;
    const int end = last == delimiters + 1 ? static_cast<int>(whole.size()) + 1
                                           : delim_pos(text, delimiter, static_cast<qint16>(last));
    if (begin == end) {
        return QString();
    }
    // A negative length would make mid return the whole rest of the text.
    return whole.mid(begin, std::max(0, end - begin - 1));
}

QVariant get_field(const QVariant& text, const QVariant& delimiter, const QVariant& start) {
    qint16 count = 1;
    return get_field(text, delimiter, start, count);
}

QString replace_char(const QVariant& text, const QString& character, const QString& replacement) {
    if (is_null(text)) {
        return QString();
    }
    const QString input = text.toString();
    QString working = input;
    for (qsizetype i = 1; i <= input.size(); ++i) {
        if (working.mid(i - 1, 1) == character) {
            working = working.left(i - 1) + replacement + working.mid(i);
        }
    }
    return working;
}

QString dir_of_path(const QString& path) {
    // Starting at the last character but one passes over a separator at the end: "/a/b/" gives
    // "/a", the same as "/a/b".
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        if (path.at(i) == u'/' || path.at(i) == u'\\') {
            return path.left(i);
        }
    }
    raise_error(error_number::invalid_procedure_call, QStringLiteral("velukons.dir_of_path"));
}

} // namespace velukons
