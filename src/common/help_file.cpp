/*
 * Chooses the help collection by language and by what is installed in the data folder.
 */
#include "common/help_file.h"

#include "common/settings_store.h"

#include <QDir>

namespace velukons {

QString help_file_name(bool french) {
    return french ? QStringLiteral("velukons_fr.qhc") : QStringLiteral("velukons_de.qhc");
}

QString help_file_to_open(const ProgramInfo& info) {
    const QDir folder(info.data_folder);
    // A missing French file is no error: the search goes on to the German one below.
    if (info.language == u"F") {
        const QString french = folder.filePath(help_file_name(true));
        if (file_exists(french)) {
            return french;
        }
    }
    const QString german = folder.filePath(help_file_name(false));
    return file_exists(german) ? german : QString();
}

} // namespace velukons
