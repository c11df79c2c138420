// Stored passwords and their escape codes: any stored text unscrambles without fault, and every
// password the set accepts comes back unchanged.
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "set/password_scrambling.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    const QString text = decode_cp1252(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    unscramble_password(text);
    unescape_codes(text);
    fuzzing::require(unescape_codes(escape_codes(text)) == text);
    if (password_can_be_stored(text)) {
        fuzzing::require(unscramble_password(scramble_password(text)) == text);
    }
    return 0;
}
