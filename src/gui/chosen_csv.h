#pragma once

#include "set/csv_table.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

// A CSV file the user picks to import or export to, and what is said where it is not what it
// should be.
namespace velukons {

struct ChosenFile {
    QString path;
    QByteArray bytes;
};

// The file the user picks and its bytes; none where they cancel, or where it cannot be read
// (which is said).
std::optional<ChosenFile> read_chosen_csv(QWidget* parent);
// Writes bytes, as a whole, to the file the user picks; nothing where they cancel, and where it
// cannot be written that is said.
void write_chosen_csv(QWidget* parent, const QByteArray& bytes);
// Names the file, the line and column and what is wrong there.
void say_csv_error(const QString& path, const CsvError& error);

} // namespace velukons
