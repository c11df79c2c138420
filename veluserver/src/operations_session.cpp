// Database profiles, login and logout.
#include "contract/session_operations.h"
#include "operation_support.h"
#include "profiles.h"
#include "program_contract.h"
#include "server_failure.h"
#include "server_state.h"
#include "session_tickets.h"
#include "store.h"
#include "velu_server_object.h"

namespace veluserver {
namespace {

// A missing profile file counts as an empty list here, so a lookup simply finds nothing. A file
// that cannot be read still throws. Callers that must tell "no file" from "no profiles" use
// read_profiles directly.
std::vector<Profile> profiles_or_none() {
    return read_profiles().value_or(std::vector<Profile>{});
}

// The session's login ends, and with it every ticket it issued.
void end_login(ServerState& state) {
    state.logged_in = false;
    withdraw_session_tickets(&state);
}

// Compares the trimmed name without regard to case, so " test " finds "Test", and the first match
// wins. An unknown name throws before anything changes, so the present login and profile stay.
qint16 activate_profile(const QString& wanted) {
    const QString name = wanted.trimmed();
    for (const Profile& profile : profiles_or_none()) {
        if (profile.name.compare(name, Qt::CaseInsensitive) == 0) {
            ServerState& state = server_state();
            if (state.database) {
                // Pending writes belong to the database still open, so they go out before it may
                // be replaced. If this fails, the login has not been ended yet.
                state.database->flush();
            }
            end_login(state);
            // These ids are rows of the former database and could mean other records in the new
            // one.
            state.mandant_id = 0;
            state.fiscal_year_id = 0;
            // The database already open stays open: opening it anew would end the run locks its
            // connection holds.
            if (!state.database || !(state.database->connection() == profile.connection)) {
                open_server_database(profile.connection);
            }
            // The stored spelling is kept, not the caller's, and only once the database is open.
            state.active_profile = profile.name;
            state.profile_active = true;
            return code::ok;
        }
    }
    throw ServerFailure(code::unknown_profile, QStringLiteral("No database profile of this name"),
                        name);
}

} // namespace

qint16 VeluServerObject::get_ces_count(Args& a) {
    auto call = contract::arguments_of<contract::GetCesCount>(a);
    const auto profiles = read_profiles();
    // No file is different from an empty one: without a file the count is 0 with
    // no_profile_choice, while a file without profiles gives 0 with ok. The code is returned, not
    // thrown, so last_error is filled in here.
    if (!profiles) {
        call.count = 0;
        contract::answer(a, call);
        server_state().last_error = {QStringLiteral("get_ces_count: no profile to choose"),
                                     QStringLiteral("The server works on its default database"),
                                     code::no_profile_choice};
        return code::no_profile_choice;
    }
    call.count = static_cast<qint32>(profiles->size());
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::get_ces_info(Args& a) {
    auto call = contract::arguments_of<contract::GetCesInfo>(a);
    const std::vector<Profile> profiles = profiles_or_none();
    const qint32 row = call.row;
    // Rows count from 1. With three profiles, row 3 reads index 2, while 0 and 4 are refused.
    // Without a profile file the list is empty and no row passes.
    if (row < 1 || row > static_cast<qint32>(profiles.size())) {
        throw ServerFailure(code::row_out_of_range, QStringLiteral("No profile with this number"),
                            QString::number(row));
    }
    const Profile& profile = profiles[static_cast<std::size_t>(row - 1)];
    call.profile = profile.name;
    call.engine = profile.connection.engine == ConnectionSpec::Engine::sqlite
                      ? QStringLiteral("sqlite")
                      : QStringLiteral("postgresql");
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::set_act_ces(Args& a) {
    return activate_profile(contract::arguments_of<contract::SetActCes>(a).profile);
}

qint16 VeluServerObject::browse_ces(Args& a) {
    contract::arguments_of<contract::BrowseCes>(a);
    QStringList names;
    for (const Profile& profile : profiles_or_none()) {
        names << profile.name;
    }
    ServerState& state = server_state();
    // Without profiles or without a chooser nobody is asked, and the caller gets the same
    // "cancelled" as when the chooser returns no choice.
    const std::optional<QString> chosen = names.isEmpty() || !state.chooser
                                              ? std::nullopt
                                              : state.chooser(names, state.active_profile);
    if (!chosen) {
        throw ServerFailure(code::cancelled, QStringLiteral("No profile was chosen"));
    }
    return activate_profile(*chosen);
}

qint16 VeluServerObject::get_act_ces(Args& a) {
    auto call = contract::arguments_of<contract::GetActCes>(a);
    ServerState& state = server_state();
    // An active profile answers its name, and a server without a profile file answers an empty
    // one. Only when a file exists and nothing was chosen from it does the call fail.
    if (state.profile_active || !read_profiles()) {
        // The embedded default database has no name.
        call.profile = state.profile_active ? state.active_profile : QString();
        contract::answer(a, call);
        return code::ok;
    }
    throw ServerFailure(code::no_active_profile, QStringLiteral("No profile is active"));
}

qint16 VeluServerObject::login(Args& a) {
    const auto call = contract::arguments_of<contract::Login>(a);
    ServerState& state = server_state();
    // The old login ends before the new one is tested, so a wrong password leaves the session
    // logged out and its tickets withdrawn.
    end_login(state);
    const QString user = call.user.trimmed();
    if (user.isEmpty()) {
        throw ServerFailure(code::login_required, QStringLiteral("User name and password needed"));
    }
    // Both a wrong name and a wrong password end in the same message, which does not tell which of
    // them failed.
    if (!user_matches(server_database(), user, call.password)) {
        throw ServerFailure(code::login_required,
                            QStringLiteral("User name or password is not right"), user);
    }
    state.logged_in = true;
    state.user = user;
    return code::ok;
}

qint16 VeluServerObject::logout(Args& a) {
    contract::arguments_of<contract::Logout>(a);
    ServerState& state = server_state();
    if (state.database) {
        // Flushed first: if it throws, the session is still logged in and the caller can see the
        // failure. The database itself stays open after logout.
        state.database->flush();
    }
    end_login(state);
    state.user.clear();
    state.mandant_id = 0;
    state.fiscal_year_id = 0;
    return code::ok;
}

qint16 VeluServerObject::get_session_ticket(Args& a) {
    auto call = contract::arguments_of<contract::GetSessionTicket>(a);
    // A ticket stands for a login, so there must be one to pass on.
    require_login();
    const ServerState& state = server_state();
    // The address of the state marks the issuing session; end_login hands over the same address to
    // withdraw its tickets. Mandant and fiscal year are not carried along.
    call.ticket = issue_session_ticket({&state, server_database().connection(),
                                        state.active_profile, state.profile_active, state.user});
    contract::answer(a, call);
    return code::ok;
}

qint16 VeluServerObject::open_session_ticket(Args& a) {
    const auto call = contract::arguments_of<contract::OpenSessionTicket>(a);
    // Redeemed before any state is touched, so an invalid ticket leaves this session as it was.
    const std::optional<SessionTicket> session = redeem_session_ticket(call.ticket);
    if (!session) {
        throw ServerFailure(code::login_required,
                            QStringLiteral("The session ticket is not valid"));
    }
    ServerState& state = server_state();
    // A database already open on the same connection is kept, as in activate_profile. Opening
    // comes before the assignments, so a failure there does not leave the ticket's user in this
    // session.
    if (!state.database || !(state.database->connection() == session->database)) {
        open_server_database(session->database);
    }
    state.active_profile = session->active_profile;
    state.profile_active = session->profile_active;
    state.user = session->user;
    // The receiving session starts without a Mandant or fiscal year and must choose its own.
    state.mandant_id = 0;
    state.fiscal_year_id = 0;
    state.logged_in = true;
    return code::ok;
}

} // namespace veluserver
