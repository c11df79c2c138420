#pragma once

#include "server_database.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Database profiles: named connections in the server's profile file. Without that file the
// server has one embedded default database and offers no profile choice.
namespace veluserver {

struct Profile {
    QString name;
    ConnectionSpec connection;
};

// $VELUSERVER_PROFILES, else "veluserver/profiles.ini" in the user's config folder.
QString profile_file_path();
// $VELUSERVER_DB, else "veluserver/velu.db" in the user's data folder.
QString default_database_path();

// nullopt when there is no profile file. Throws ServerFailure for a file that cannot be read or
// names an engine it does not know.
std::optional<std::vector<Profile>> read_profiles();

// Adds or replaces a profile in the profile file, creating the file.
void write_profile(const Profile& profile);

} // namespace veluserver
