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
        show_message(get_label(26, 18), Buttons::ok_only, Icon::exclamation);
        return false;
    }
    set.stored_password = password;
    return true;
}

} // namespace velukons
