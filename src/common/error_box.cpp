/*
 * Shows errors to the user and holds two small helpers, for the mouse pointer and for cleaning
 * text. The error box gathers its message line by line from translated headings and the details of
 * the error, then waits on a single OK button.
 */
#include "common/error_box.h"

#include "common/labels.h"
#include "platform/front_end.h"

#include <algorithm>

namespace velukons {

void show_error(QString& routine_name, const RunTimeError& error) {
    QString message = get_label(label::error_occurred) + QStringLiteral(" \n");
    if (routine_name.size() < 2) {
        routine_name = get_label(label::unknown_routine);
    }
    message += get_label(label::routine_heading) + u' ' + routine_name + u'\n';
    message +=
        get_label(label::error_number_heading) + u' ' + QString::number(error.number()) + u'\n';
    message += get_label(label::error_description_heading) + u' ' + error.description() + u'\n';
    message += get_label(label::error_source_heading) + u' ' + error.source() + u'\n';
    message +=
        get_label(label::system_error_heading) + u' ' + QString::number(error.last_system_error());
    show_message(message, Buttons::ok_only);
}

void show_error(const QString& routine_name, const RunTimeError& error) {
    // The copy takes the general name that may replace a short one, so the caller's constant stays
    // unchanged.
    QString name = routine_name;
    show_error(name, error);
}

void set_pointer(int mode) {
    front_end().set_pointer(mode == mouse_pointer::hourglass ? Pointer::hourglass
                                                             : Pointer::normal);
}

QString clean_ctrl_chars(QString& text) {
    const auto is_control = [](QChar c) {
        return c == u'\b' || c == u'\t' || c == u'\n' || c == u'\r';
    };
    // Looked for before anything is written: writing would copy a text that shares its
    // characters (every field of a BAB line does), and nearly none holds a control character.
    const QStringView view(text);
    const auto found = std::find_if(view.begin(), view.end(), is_control);
    if (found == view.end()) {
        return text;
    }
    // The start is turned into an index before the first write: writing may move the text to a new
    // buffer, and found and view would still point into the old one.
    for (qsizetype i = found - view.begin(); i < text.size(); ++i) {
        if (is_control(text.at(i))) {
            text[i] = u' ';
        }
    }
    return text;
}

} // namespace velukons
