#include "passwords.h"

#include "platform/front_end.h"
#include "program_contract.h"
#include "server_failure.h"

#include <chrono>
#include <future>
#include <sodium.h>

namespace veluserver {
namespace {

void ensure_sodium() {
    if (sodium_init() < 0) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("The password library cannot start"));
    }
}

} // namespace

QString hash_password(const QString& password) {
    ensure_sodium();
    const QByteArray plain = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw ServerFailure(code::database_error,
                            QStringLiteral("Not enough memory to hash the password"));
    }
    return QString::fromLatin1(hash);
}

bool password_matches(const QString& hash, const QString& password) {
    ensure_sodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray plain = password.toUtf8();
    // The check is slow on purpose (a fifth of a second): it runs beside the caller, whose
    // window keeps answering meanwhile as it does while it waits for any other server work.
    std::future<bool> check = std::async(std::launch::async, [&stored, &plain] {
        return crypto_pwhash_str_verify(stored.constData(), plain.constData(),
                                        static_cast<unsigned long long>(plain.size())) == 0;
    });
    while (check.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        velukons::front_end().run_pending_events();
    }
    return check.get();
}

} // namespace veluserver
