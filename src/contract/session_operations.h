#pragma once

#include "contract/operation.h"

#include <QString>
#include <QtGlobal>
#include <tuple>

// The session operations of the cost-accounting server: its database profiles, the login, the
// last error and the commit of buffered writes.
namespace velukons::contract {

// The database profiles to choose from; no_profile_choice where the server has only its default.
struct GetCesCount {
    static QString name() { return QStringLiteral("get_ces_count"); }
    qint32 count = 0;
    auto arguments() { return std::tie(count); }
};

struct GetCesInfo {
    static QString name() { return QStringLiteral("get_ces_info"); }
    qint32 row = 0;
    QString profile;
    QString engine;
    auto arguments() { return std::tie(row, profile, engine); }
};

struct SetActCes {
    static QString name() { return QStringLiteral("set_act_ces"); }
    QString profile;
    auto arguments() { return std::tie(profile); }
};

// The server's own chooser of profiles; cancelled when its user chose none.
struct BrowseCes {
    static QString name() { return QStringLiteral("browse_ces"); }
    auto arguments() { return std::tie(); }
};

// The active profile; empty for the default database, no_active_profile before one is chosen.
struct GetActCes {
    static QString name() { return QStringLiteral("get_act_ces"); }
    QString profile;
    auto arguments() { return std::tie(profile); }
};

struct Login {
    static QString name() { return QStringLiteral("Login"); }
    QString user;
    QString password;
    auto arguments() { return std::tie(user, password); }
};

struct Logout {
    static QString name() { return QStringLiteral("Logout"); }
    auto arguments() { return std::tie(); }
};

// What the last failed operation met, in the server's words, and its code as a text.
struct GetLastError {
    static QString name() { return QStringLiteral("get_last_error"); }
    QString message;
    QString detail;
    QString code;
    auto arguments() { return std::tie(message, detail, code); }
};

// A ticket by which another thread of this program opens a session of its own, under this
// session's login and on its database, without asking for the password again: for reads that run
// beside this session's work. It is good for one session, in this process only.
struct GetSessionTicket {
    static QString name() { return QStringLiteral("get_session_ticket"); }
    QString ticket;
    auto arguments() { return std::tie(ticket); }
};

struct OpenSessionTicket {
    static QString name() { return QStringLiteral("open_session_ticket"); }
    QString ticket;
    auto arguments() { return std::tie(ticket); }
};

// Commits what the server buffered, so that what a run reports as booked is stored. Fails where
// a write answered as done since the run took its lock or last asked this was undone (a failed
// statement, a connection the server ended): what the run counts as committed must be.
struct CommitWrites {
    static QString name() { return QStringLiteral("commit_writes"); }
    auto arguments() { return std::tie(); }
};

} // namespace velukons::contract
