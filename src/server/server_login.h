#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Choosing the database profile and logging in to the cost-accounting server. Each answers True
// when it failed or was cancelled.
namespace velukons {

// use_profile: the set's "profile is saved" flag (0 or 1), or nullopt when not given; profile:
// the set's profile name, or nullptr when not given; it may receive the chosen name.
bool check_veluces(std::optional<qint16> use_profile = std::nullopt, QString* profile = nullptr);

// The one line that says a set's profile (wanted; empty where the set keeps none) is not among
// the server's profiles (names).
QString unknown_profile_text(const QString& wanted, const QStringList& names);

// Where a set stores the name of a profile the server does not have (or the server has no
// profile file and would work on its default database): the one line that says so, with the
// server's profiles. nullopt where the set names none or the server has it. Throws
// AlreadyReported where the server cannot tell.
std::optional<QString> unknown_set_profile(std::optional<qint16> use_profile,
                                           const QString& profile);

// Reads the active profile's name; failed becomes True on failure and is left alone otherwise.
void read_act_ces(QString& name, bool& failed);

// Logs in unless already logged in on the same profile. user and password may be changed by
// the login dialog.
bool server_login(QString& user, QString& password,
                  std::optional<qint16> use_profile = std::nullopt, QString* profile = nullptr);

// The same with a named result, for callers the routine's shape does not bind.
enum class Login { logged_in, not_logged_in };
Login log_in(QString& user, QString& password, std::optional<qint16> use_profile = std::nullopt,
             QString* profile = nullptr);

// The login dialog, prefilled; on OK user and password take the entered values. refusal: the
// server's word on the login it just refused (empty for a first login).
void get_logname(QString& user, QString& password, bool& cancelled,
                 const QString& refusal = QString());

} // namespace velukons
