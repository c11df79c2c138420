/*
 * Lets the user pick a CSV file in a dialog, moves its bytes in or out as a whole and names the
 * path in a message when that fails; reading and producing the CSV text itself is left to the
 * callers.
 */
#include "gui/chosen_csv.h"

#include "common/labels.h"
#include "platform/atomic_file.h"
#include "platform/front_end.h"

#include <QFile>
#include <QFileDialog>

namespace velukons {

std::optional<ChosenFile> read_chosen_csv(QWidget* parent) {
    const QString path =
        QFileDialog::getOpenFileName(parent, QString(), QString(), get_label(label::csv_files));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        show_message(get_label(label::file_unreadable) + u' ' + path, Buttons::ok_only,
                     Icon::exclamation);
        return std::nullopt;
    }
    return ChosenFile{path, file.readAll()};
}

void write_chosen_csv(QWidget* parent, const QByteArray& bytes) {
    const QString path =
        QFileDialog::getSaveFileName(parent, QString(), QString(), get_label(label::csv_files));
    // An empty path means the dialog was cancelled: the write is then not tried and nothing is
    // said.
    if (!path.isEmpty() && !write_file_atomically(path, bytes)) {
        show_message(get_label(label::file_not_written) + u' ' + path, Buttons::ok_only,
                     Icon::exclamation);
    }
}

void say_csv_error(const QString& path, const CsvError& error) {
    // The lowest place marker of the label takes the line, the next one the column.
    show_message(path + u'\n' + get_label(label::line_column).arg(error.line).arg(error.column) +
                     u' ' + error.problem,
                 Buttons::ok_only, Icon::exclamation);
}

} // namespace velukons
