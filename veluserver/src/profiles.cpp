/*
 * Finds, reads and writes the INI file of named database connections, one group per profile.
 * read_profiles and write_profile both ask profile_file_path for the place, so the environment
 * variable redirects them together. The engine key decides which other keys count: a path for
 * SQLite; host, port, database and user for PostgreSQL. No password is read or written here.
 */
#include "profiles.h"

#include "program_contract.h"
#include "server_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace veluserver {
namespace {

// These words must stay the ones read_profiles compares with, or written profiles could not be
// read back.
QString engine_name(ConnectionSpec::Engine engine) {
    return engine == ConnectionSpec::Engine::sqlite ? QStringLiteral("sqlite")
                                                    : QStringLiteral("postgresql");
}

} // namespace

QString profile_file_path() {
    // A variable that is set but empty counts as unset.
    const QString configured = qEnvironmentVariable("VELUSERVER_PROFILES");
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("veluserver/profiles.ini"));
}

QString default_database_path() {
    const QString configured = qEnvironmentVariable("VELUSERVER_DB");
    if (!configured.isEmpty()) {
        return configured;
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("veluserver/velu.db"));
}

std::optional<std::vector<Profile>> read_profiles() {
    const QString path = profile_file_path();
    // A missing file differs from one without groups: the first gives nullopt, the second an empty
    // list.
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        throw ServerFailure(code::profile_file_error,
                            QStringLiteral("The profile file cannot be read"), path);
    }
    std::vector<Profile> profiles;
    for (const QString& name : file.childGroups()) {
        file.beginGroup(name);
        Profile profile;
        profile.name = name;
        const QString engine = file.value(QStringLiteral("engine")).toString();
        if (engine == u"sqlite") {
            // With the profile file in /etc/velu, path=data/a.db becomes /etc/velu/data/a.db; an
            // absolute path stays as it is.
            profile.connection.engine = ConnectionSpec::Engine::sqlite;
            // A relative path is taken from the profile file's folder.
            profile.connection.path = QFileInfo(path).dir().absoluteFilePath(
                file.value(QStringLiteral("path")).toString());
        } else if (engine == u"postgresql") {
            profile.connection.engine = ConnectionSpec::Engine::postgresql;
            profile.connection.host = file.value(QStringLiteral("host")).toString();
            // A missing port, or one that is not a number, is read as 0.
            profile.connection.port = file.value(QStringLiteral("port")).toInt();
            profile.connection.database = file.value(QStringLiteral("database")).toString();
            profile.connection.user = file.value(QStringLiteral("user")).toString();
        } else {
            // One bad profile fails the whole read, and a group without an engine key ends here
            // too, with an empty engine text.
            throw ServerFailure(code::profile_file_error,
                                QStringLiteral("The profile file names an unknown engine"),
                                QStringLiteral("%1: engine=%2").arg(name, engine));
        }
        file.endGroup();
        profiles.push_back(profile);
    }
    return profiles;
}

void write_profile(const Profile& profile) {
    const QString path = profile_file_path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings file(path, QSettings::IniFormat);
    // Clears the old group first, so that a profile changed from PostgreSQL to SQLite keeps no
    // host or user. It comes before beginGroup because QSettings takes names relative to the open
    // group.
    file.remove(profile.name);
    file.beginGroup(profile.name);
    const ConnectionSpec& c = profile.connection;
    file.setValue(QStringLiteral("engine"), engine_name(c.engine));
    if (c.engine == ConnectionSpec::Engine::sqlite) {
        file.setValue(QStringLiteral("path"), c.path);
    } else {
        file.setValue(QStringLiteral("host"), c.host);
        file.setValue(QStringLiteral("port"), c.port);
        file.setValue(QStringLiteral("database"), c.database);
        file.setValue(QStringLiteral("user"), c.user);
    }
    file.endGroup();
    // Writes the file now: left to the destructor, a failed write would come after the status
    // check and go unreported.
    file.sync();
    if (file.status() != QSettings::NoError) {
        throw ServerFailure(code::profile_file_error,
                            QStringLiteral("The profile file cannot be written"), path);
    }
}

} // namespace veluserver
