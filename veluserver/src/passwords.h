#pragma once

#include <QString>

// Login passwords are kept only as Argon2id hashes.
namespace veluserver {

QString hash_password(const QString& password);
bool password_matches(const QString& hash, const QString& password);

} // namespace veluserver
