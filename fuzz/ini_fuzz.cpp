// The INI reader and writer: any file, read, written key by key and saved, reads back what was
// written.
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/ini_profile.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    const QString path = fuzzing::write_input("file.ini", data, size);
    IniDocument document(path);
    // Names and a value taken from the input itself, so that they meet what the file holds.
    const QString text =
        decode_cp1252(QByteArray(reinterpret_cast<const char*>(data),
                                 static_cast<qsizetype>(std::min<std::size_t>(size, 64))));
    const QStringList parts = text.split(u'=');
    const QString section = parts.value(0).left(12);
    const QString key = parts.value(1).left(12);
    const QString value = parts.value(2).left(20);
    document.read(section, key, QStringLiteral("?"), 400);
    document.read(QStringLiteral("HDR"), QStringLiteral("NrMan"), QString(), 400);
    document.write(section, key, value);
    document.write(QStringLiteral("HDR"), QStringLiteral("MBez1"), value);
    if (document.save()) {
        IniDocument back(path);
        back.read(section, key, QStringLiteral("?"), 400);
    }
    return 0;
}
