#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

// Builds label files in the program's binary form from label tables.
namespace velukons {

// group -> index -> text
using LabelTable = std::map<int, std::map<int, QString>>;

// Reads a UTF-8 table of lines "group<TAB>index<TAB>text"; blank lines and lines starting with
// "#" are skipped. Problems (bad numbers, duplicates, texts too long or not encodable) are added
// to errors with their line numbers.
LabelTable parse_label_table(const QString& text, QStringList& errors);

// One 1024-byte record per group from 0 to the highest group; a group's count is its highest
// index, entries between are blank.
QByteArray build_label_file(const LabelTable& table);

} // namespace velukons
