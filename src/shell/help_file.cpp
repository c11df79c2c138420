/*
 * Finds the help file for the program's edition and language in the program folder and starts the
 * desktop's viewer on it. The search answers with an empty path when no file is there, and the
 * opening step then shows a message instead.
 */
#include "help_file.h"

#include "labels.h"
#include "platform/front_end.h"
#include "settings_store.h"

#include <QDir>
#include <QProcess>

namespace velukons {

QString help_file_name(int edition, bool french) {
    const QString base =
        edition == 2 ? QStringLiteral("TalvoKonzern") : QStringLiteral("VELUKonzern");
    return base + (french ? QStringLiteral("F.chm") : QStringLiteral(".chm"));
}

// A missing French file falls back to the German one, so the result is empty only when the German
// one is missing too.
QString help_file_to_open(const ProgramInfo& info) {
    const QDir folder(info.program_folder);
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
    // The system's viewer for the file type takes the place of the help viewer.
    QProcess::startDetached(QStringLiteral("xdg-open"), {help_file});
}

} // namespace velukons
