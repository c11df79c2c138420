#pragma once

#include "set/consolidation_set.h"

namespace velukons {

// The login a run or the editor starts with: the user name and password the set keeps, where it
// keeps them, and the database profile it names.
struct SetLogin {
    QString user;
    QString password;
    QString profile;
};
SetLogin login_of(const ConsolidationSet& set);

// Takes what the user logged in with into the set, where the set keeps a login and a password.
// True when the set changed.
bool take_login(ConsolidationSet& set, const QString& user, const QString& password);

// Takes the password the user logged in with into the set, when the set can hold it unchanged;
// otherwise says so and keeps the set's password. True when the set's password changed.
bool take_stored_password(ConsolidationSet& set, const QString& password);

} // namespace velukons
