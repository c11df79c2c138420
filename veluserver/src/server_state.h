#pragma once

#include "server_database.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// What all server objects of one session share: the open database, the login, the active
// profile, Mandant and fiscal year, and the last failure. The program's thread has the process's
// session; a thread beside it has one of its own (opened by a session ticket).
namespace veluserver {

struct LastError {
    QString message = QStringLiteral("No error");
    QString detail;
    qint16 code = 0;
};

// A run lock this process took and has not given back: the token of its run and the database it
// belongs to.
struct RunToken {
    ConnectionSpec database;
    QString token;
    // The server ended the connection the lock belonged to: a failure of the run, not another
    // run's doing.
    bool connection_ended = false;
};

// Sees every operation that writes (its name in lower case) before it runs: the seam through which
// tests act at a chosen write (end the connection, open it anew).
using WriteObserver = std::function<void(const QString& operation)>;

// Shows the profile selection; nullopt when the user cancels or nobody can be asked.
using ProfileChooser =
    std::function<std::optional<QString>(const QStringList& names, const QString& current)>;

struct ServerState {
    std::unique_ptr<ServerDatabase> database;
    QString active_profile; // empty: the embedded default database
    bool profile_active = false;
    bool logged_in = false;
    QString user;
    qint64 mandant_id = 0;
    qint64 fiscal_year_id = 0;
    LastError last_error;
    // The consolidation Mandanten whose run lock the open connection holds.
    QSet<qint64> run_locks;
    // The run locks this process took, by Mandant. They outlive a connection that ends: a
    // Mandant whose lock was lost with it takes no further write from this process until its
    // run gives the lock back, so that a run never writes on without its lock.
    QHash<qint64, RunToken> run_tokens;
    ProfileChooser chooser;
    WriteObserver write_observer;
    // A write answered as done was undone on a connection that was replaced since the run took
    // its lock or last asked for a commit: the next commit_writes must not pass for it.
    bool writes_undone = false;

    // The numbers of the active Mandant's entries by type ("kar": "4711", ...), so that a booking
    // checks its account, cost centre and cost object without a query (nor a text) each.
    std::optional<QHash<QString, QSet<QString>>> entries;
    qint64 entries_mandant = 0;
    // The connection's rolled-back groups when they were read: an entry created in a group rolled
    // back since is gone.
    int entries_rolled_back = 0;

    // The dates of the fiscal year bookings are checked against.
    qint64 bounds_fiscal_year = 0;
    QDate year_begin;
    QDate year_end;
};

ServerState& server_state();

// The database of the active profile, or the embedded default; opened on first use, and anew
// when the server ended the connection.
ServerDatabase& server_database();
// A database file that is not there yet is made; one that is there must be a database.
void open_server_database(const ConnectionSpec& connection);

// Commits what is pending and forgets login, profile, Mandant and the open database, as a newly
// started server has them (the chooser stays).
void reset_server_state();

void set_profile_chooser(ProfileChooser chooser);

} // namespace veluserver
