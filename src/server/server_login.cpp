/*
 * Gets the program logged in to the server: a database profile is activated on the session object
 * first, then the login is tried until it is accepted, cancelled or refused too often.
 * server_login drives this: it checks the profile of a running session, creates the session
 * object, has check_veluces activate the profile and calls the login dialog between tries. The
 * server calls go through main_object, so check_velusvr has to come before them. check_veluces and
 * server_login show their failures themselves and return true, which leaves the caller nothing to
 * report.
 */
#include "server/server_login.h"

#include "common/error_box.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "contract/server_codes.h"
#include "contract/session_operations.h"
#include "platform/front_end.h"
#include "server/run_guard.h"
#include "server/server_session.h"
#include "server/velu_error.h"

namespace velukons {
namespace {

// Limits the refusals of a login with a user name; a try with a blank user name is not counted.
constexpr int max_refused_logins = 3;

// Raises a run-time error while the session slot is empty, so check_velusvr has to run first.
AutomationObject& main_object() {
    return velusvr(ServerSlot::session);
}

// Reads the active profile into name; here only -1 counts as failure.
bool read_active_profile(QString& name, const QString& failure_label) {
    // The text goes in as 250 blanks and is trimmed afterwards, so that the name compares without
    // padding. On failure name keeps its old value.
    contract::GetActCes active{QString(250, u' ')};
    const qint16 rc = contract::call(main_object(), active);
    if (rc == server_code::no_active_profile) {
        velu_error(failure_label, rc);
        return false;
    }
    name = active.profile.trimmed();
    return true;
}

// The profile a set stores, or nothing where the set leaves the choice to the server.
QString stored_profile(std::optional<qint16> use_profile, const QString* profile) {
    // A name of nothing but blanks also ends up empty, and callers take an empty result as no wish
    // for a profile.
    if (!use_profile || *use_profile == 0 || !profile) {
        return QString();
    }
    return profile->trimmed();
}

// The names of the server's profiles; nullopt when it has no profile file and works on its
// default database.
std::optional<QStringList> server_profiles() {
    AutomationObject& server = main_object();
    contract::GetCesCount profiles;
    const qint16 rc = contract::call(server, profiles);
    if (rc == server_code::no_profile_choice) {
        return std::nullopt;
    }
    if (rc > 0) {
        // rc is above 0 here, so this shows the error and throws AlreadyReported instead of
        // returning.
        require_success(rc, QStringLiteral("get_ces_count"));
    }
    QStringList names;
    // Rows count from 1 up to and including the count. One row that cannot be read ends the
    // listing, since a partial list could make an existing profile look unknown.
    for (qint32 row = 1; row <= profiles.count; ++row) {
        contract::GetCesInfo profile{row, QString(51, u' '), QString(11, u' ')};
        require_success(contract::call(server, profile), QStringLiteral("get_ces_info"));
        names << profile.profile.trimmed();
    }
    return names;
}

// Compares whole names: "nord" finds "NORD" but not "Nord 2".
bool offers(const QStringList& names, const QString& wanted) {
    return names.contains(wanted, Qt::CaseInsensitive);
}

// Activates a profile on the server and returns true on failure or cancel. The server's only
// profile, or the one the set names, is activated directly where possible; otherwise the server's
// own chooser opens. Example: a set stores "nord" and the server has just "NORD": offers matches,
// "NORD" is activated and no chooser appears.
bool choose_profile(std::optional<qint16> use_profile, QString* profile) {
    AutomationObject& server = main_object();
    const QString wanted = stored_profile(use_profile, profile);
    contract::GetCesCount profiles;
    qint16 rc = contract::call(server, profiles);
    if (rc == server_code::no_profile_choice) {
        // A set that names a profile is never run on the database the server falls back on.
        if (wanted.isEmpty()) {
            return false;
        }
        show_message(unknown_profile_text(wanted, {}), Buttons::ok_only, Icon::exclamation);
        return true;
    }
    if (rc > 0) {
        velu_error(QStringLiteral("get_ces_count"), rc);
        return true;
    }
    bool activated = false;
    if (profiles.count < 2) {
        contract::GetCesInfo only{1, QString(51, u' '), QString(11, u' ')};
        rc = contract::call(server, only);
        if (rc != 0) {
            velu_error(QStringLiteral("get_ces_info"), rc);
            return true;
        }
        // The only profile is taken without asking, unless the set names another one.
        if (wanted.isEmpty() || offers({only.profile.trimmed()}, wanted)) {
            rc = contract::call(server, contract::SetActCes{only.profile});
            if (rc != 0) {
                velu_error(QStringLiteral("set_act_ces"), rc);
                return true;
            }
            activated = true;
        }
    } else if (!wanted.isEmpty()) {
        // With several profiles a refusal of the wanted name is no error: activated stays false
        // and the user chooses below.
        activated = contract::call(server, contract::SetActCes{wanted}) == 0;
    }
    if (!activated) {
        rc = contract::call(server, contract::BrowseCes{});
        // Cancelling is the user's decision, so it ends the choice without an error box.
        if (rc == server_code::cancelled) {
            return true;
        }
        if (rc != 0) {
            velu_error(QStringLiteral("browse_ces"), rc);
            return true;
        }
        QString chosen;
        // The chooser's answer carries no name, so the profile it activated is read back from the
        // server. It goes to the caller even where the set does not save its profile.
        if (!read_active_profile(chosen, QStringLiteral("browse_ces"))) {
            return true;
        }
        if (profile) {
            *profile = chosen;
        }
    }
    // A set that saves its profile takes the name as the server reports it, which replaces the
    // stored spelling. Unlike in read_active_profile, any code but 0 is a failure here.
    if (use_profile && *use_profile != 0) {
        contract::GetActCes active{QString(250, u' ')};
        rc = contract::call(server, active);
        if (rc != 0) {
            velu_error(QStringLiteral("get_act_ces"), rc);
            return true;
        }
        if (profile) {
            *profile = active.profile.trimmed();
        }
    }
    return false;
}

} // namespace

// For the wanted name "Nord" and the profiles A and B the line ends in "A, B
// (DBProfileName=Nord)"; with no wanted name it ends in "(DBProfileName)".
QString unknown_profile_text(const QString& wanted, const QStringList& names) {
    return get_label(label::set_profile_unknown) + u' ' +
           (names.isEmpty() ? get_label(label::none) : names.join(QStringLiteral(", "))) +
           QStringLiteral(" (DBProfileName") + (wanted.isEmpty() ? QString() : u'=' + wanted) +
           u')';
}

// Needs the session object to exist: with an empty slot main_object raises, and the error ends
// here as a box and true.
bool check_veluces(std::optional<qint16> use_profile, QString* profile) {
    try {
        return choose_profile(use_profile, profile);
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("check_veluces"), error);
        return true;
    }
}

std::optional<QString> unknown_set_profile(std::optional<qint16> use_profile,
                                           const QString& profile) {
    // A set that names no profile is answered before the server object is even created.
    const QString wanted = stored_profile(use_profile, &profile);
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    check_velusvr(ServerSlot::session);
    const std::optional<QStringList> names = server_profiles();
    // With no profile file names is nullopt, so the wanted name counts as unknown and the text is
    // built with an empty list. Run-time errors are not caught in this function and reach the
    // caller.
    if (names && offers(*names, wanted)) {
        return std::nullopt;
    }
    return unknown_profile_text(wanted, names.value_or(QStringList()));
}

void read_act_ces(QString& name, bool& failed) {
    try {
        if (!read_active_profile(name, QStringLiteral("browse_ces"))) {
            failed = true;
        }
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("read_act_ces"), error);
        failed = true;
    }
}

// An error in the dialog counts as a cancel; otherwise the loop in server_login would go on with
// the same refused values.
void get_logname(QString& user, QString& password, bool& cancelled, const QString& refusal) {
    try {
        cancelled = !front_end().ask_login(user, password, refusal);
    } catch (const RunTimeError& error) {
        show_error(QStringLiteral("get_logname"), error);
        cancelled = true;
    }
}

// Returns true when there is no login to work with. user and password are tried as passed in
// before any dialog appears, so a stored login can succeed without a question.
bool server_login(QString& user, QString& password, std::optional<qint16> use_profile,
                  QString* profile) {
    ServerSession& session = server_session();
    try {
        if (session.logged_in) {
            QString active;
            bool failed = false;
            // If the active profile cannot be read, the session is not kept and the code below
            // logs in again.
            read_act_ces(active, failed);
            if (!failed) {
                // A caller that names no profile, or the active one (the server does not tell
                // case apart), keeps the session: logging in anew would open the database
                // again, and end the run locks of its connection.
                const QString wanted = profile ? profile->trimmed() : QString();
                // The profile text alone decides here; use_profile is not looked at, and the
                // caller's text stays as it is.
                if (wanted.isEmpty() || wanted.compare(active, Qt::CaseInsensitive) == 0) {
                    return false;
                }
                // Changing the profile means logging out, which would end the locks of a run still
                // under way. The old session therefore stays logged in, although the caller gets
                // true.
                if (run_locks_held()) {
                    show_message(get_label(label::profile_kept_during_run) + u'\n' + active,
                                 Buttons::ok_only, Icon::exclamation);
                    return true;
                }
                // Logout needs the session object, so it comes before the release. del_velusvr
                // empties all slots and only the session slot is created again below; users of the
                // other slots have to call check_velusvr for them.
                contract::call(main_object(), contract::Logout{});
                del_velusvr();
                front_end().run_pending_events();
            }
        }
        const QString product = program_info().product_name;
        show_wait_msg(true,
                      get_label(label::connecting_to) + u' ' + product + u' ' +
                          get_label(label::connecting_in_progress),
                      get_label(label::please_wait));
        // Cleared before the first step that can fail, so that no early return leaves a stale true
        // behind.
        session.logged_in = false;
        // A failed creation is shown but not thrown; the slot stays empty and check_veluces then
        // fails on it.
        check_velusvr(ServerSlot::session);
        if (check_veluces(use_profile, profile)) {
            show_wait_msg(false);
            return true;
        }
        // A login that is refused again and again ends with the server's word on it, rather
        // than asking (or, in a batch run, trying) for ever.
        int refused = 0;
        for (;;) {
            front_end().run_pending_events();
            const qint16 rc = contract::call(main_object(), contract::Login{user, password});
            // Closed after the first answer, before an error box or the dialog can open.
            show_wait_msg(false);
            if (rc == 0) {
                session.logged_in = true;
                return false;
            }
            if (rc != server_code::login_required) {
                velu_error(QStringLiteral("login"), rc);
                return true;
            }
            QString refusal;
            // A blank user name means that nobody has been asked yet, so the dialog opens without
            // a refusal. Starting with a name, refusals 1 and 2 lead to the dialog and the third
            // ends the login; starting blank, the dialog can come three times.
            if (!user.trimmed().isEmpty()) {
                if (++refused >= max_refused_logins) {
                    velu_error(QStringLiteral("login"), rc);
                    return true;
                }
                refusal = server_refusal(rc);
                if (refusal.isEmpty()) {
                    // The dialog takes an empty refusal as a first login, so the bare code is
                    // shown where there is no text.
                    refusal = QStringLiteral("(%1)").arg(rc);
                }
            }
            bool cancelled = false;
            get_logname(user, password, cancelled, refusal);
            if (cancelled) {
                return true;
            }
        }
    } catch (const RunTimeError& error) {
        // The exception may come while the wait message is still up.
        show_wait_msg(false);
        show_error(QStringLiteral("server_login"), error);
        return true;
    }
}

// Names the inverted bool: true from server_login means not logged in.
Login log_in(QString& user, QString& password, std::optional<qint16> use_profile,
             QString* profile) {
    return server_login(user, password, use_profile, profile) ? Login::not_logged_in
                                                              : Login::logged_in;
}

} // namespace velukons
