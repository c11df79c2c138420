#include "common/error_box.h"

#include "common/labels.h"
#include "platform/front_end.h"

namespace velukons {

void show_error(QString& routine_name, const RunTimeError& error) {
    QString message = get_label(21, 1) + QStringLiteral(" \n");
    if (routine_name.size() < 2) {
        routine_name = get_label(21, 2);
    }
    message += get_label(21, 3) + u' ' + routine_name + u'\n';
    message += get_label(21, 4) + u' ' + QString::number(error.number()) + u'\n';
    message += get_label(21, 5) + u' ' + error.description() + u'\n';
    message += get_label(21, 6) + u' ' + error.source() + u'\n';
    message += get_label(21, 7) + u' ' + QString::number(error.last_system_error());
    show_message(message, Buttons::ok_only);
}

void show_error(const QString& routine_name, const RunTimeError& error) {
    QString name = routine_name;
    show_error(name, error);
}

void set_pointer(int mode) {
    front_end().set_pointer(mode == 11 ? Pointer::hourglass : Pointer::normal);
}

QString clean_ctrl_chars(QString& text) {
    for (QChar& c : text) {
        if (c == u'\b' || c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return text;
}

} // namespace velukons
