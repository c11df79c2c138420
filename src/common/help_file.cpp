#include "common/help_file.h"

#include "common/labels.h"
#include "common/settings_store.h"
#include "platform/front_end.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace velukons {

QString help_file_name(int edition, bool french) {
    const QString base =
        edition == 2 ? QStringLiteral("TalvoKonzern") : QStringLiteral("VELUKonzern");
    return base + (french ? QStringLiteral("F.chm") : QStringLiteral(".chm"));
}

QString help_file_to_open(const ProgramInfo& info) {
    const QDir folder(info.data_folder);
    if (info.language == u"F") {
        const QString french = folder.filePath(help_file_name(info.edition, true));
        if (file_exists(french)) {
            return french;
        }
    }
    const QString german = folder.filePath(help_file_name(info.edition, false));
    return file_exists(german) ? german : QString();
}

void open_help_file() {
    const QString help_file = help_file_to_open(program_info());
    if (help_file.isEmpty()) {
        show_message(get_label(19, 18));
        return;
    }
    // A compiled-help viewer of this system takes the place of the help viewer.
    for (const char* viewer : {"xchm", "kchmviewer", "okular"}) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(viewer));
        if (!program.isEmpty()) {
            QProcess::startDetached(program, {help_file});
            return;
        }
    }
    show_message(get_label(26, 3));
}

} // namespace velukons
