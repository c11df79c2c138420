/*
 * Trims by moving indexes inward and copying once. Text of blanks alone gives an empty string,
 * because each loop stops where the indexes meet.
 */
#include "platform/blank_trim.h"

namespace velukons {

QString trim_blanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == u' ') {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString trim_trailing_blanks(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ') {
        --end;
    }
    return text.left(end);
}

} // namespace velukons
