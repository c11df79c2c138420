#include "help_file.h"

#include "settings_store.h"

#include <QDir>

namespace velukons {

QString help_file_name(int edition, bool french) {
    const QString base =
        edition == 2 ? QStringLiteral("TalvoKonzern") : QStringLiteral("VELUKonzern");
    return base + (french ? QStringLiteral("F.chm") : QStringLiteral(".chm"));
}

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

} // namespace velukons
