/*
 * Lets the user pick one of the names; indexOf gives -1 for an unlisted current name, raised to 0
 * so the list opens on its first entry.
 */
#include "gui/profile_dialog.h"

#include <QApplication>
#include <QInputDialog>

namespace velukons {

std::optional<QString> choose_profile_in_dialog(const QStringList& names, const QString& current) {
    bool chosen = false;
    const QString name = QInputDialog::getItem(
        QApplication::activeWindow(), QStringLiteral("VELUDA"), QStringLiteral("Profil:"), names,
        std::max(0, static_cast<int>(names.indexOf(current))), false, &chosen);
    if (!chosen || name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

} // namespace velukons
