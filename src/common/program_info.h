#pragma once

#include "common/label_id.h"

#include <QString>
#include <QtGlobal>

// What start-up settles for the whole program; it does not change afterwards.
namespace velukons {

struct ProgramInfo {
    int edition = 1;
    QString product_name = QStringLiteral("VELUDA");
    QString product_title = QStringLiteral("VELUDA Konzern");
    QString language = QStringLiteral("D");
    QString program_folder;
    // Where the label, help and settings files are: the program folder in a build, the
    // program's share folder where it is installed.
    QString data_folder;
    // Where the default folders for sets and run logs go: the program folder in a build, the
    // user's own data folder where the program is installed (its folder is not the user's).
    QString work_folder;
    QString label_file;
    QString help_file; // empty when the program has none
    QString version_text;
    qint16 debug_level = 0;
    QString settings_file;
    QString settings_folder;
};

ProgramInfo& program_info();

// The label of the edition's product title.
LabelId edition_title(int edition);

} // namespace velukons
