#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace velukons {

// The server's profile selection as a small modal list; nullopt when the user cancels.
std::optional<QString> choose_profile_in_dialog(const QStringList& names, const QString& current);

} // namespace velukons
