#include "set/stored_login.h"

#include "common/labels.h"
#include "platform/front_end.h"
#include "set/password_scrambling.h"

namespace velukons {

bool take_stored_password(ConsolidationSet& set, const QString& password) {
    if (password == set.stored_password) {
        return false;
    }
    // A password the set would give back changed (cut, or with characters replaced) would fail
    // every later login; the user types it at the next login instead.
    if (!password_can_be_stored(password)) {
        show_message(get_label(label::password_not_storable), Buttons::ok_only, Icon::exclamation);
        return false;
    }
    set.stored_password = password;
    return true;
}

SetLogin login_of(const ConsolidationSet& set) {
    SetLogin login;
    if (set.store_login != 0) {
        login.user = set.stored_user;
        if (set.store_password != 0) {
            login.password = set.stored_password;
        }
    }
    if (set.store_profile != 0) {
        login.profile = set.profile_name;
    }
    return login;
}

bool take_login(ConsolidationSet& set, const QString& user, const QString& password) {
    if (set.store_login == 0) {
        return false;
    }
    bool changed = false;
    if (user != set.stored_user) {
        set.stored_user = user;
        changed = true;
    }
    if (set.store_password != 0 && take_stored_password(set, password)) {
        changed = true;
    }
    return changed;
}

} // namespace velukons
