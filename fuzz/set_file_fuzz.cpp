// The set-file reader and the checks a save or a run makes, on any file.
#include "fuzz_support.h"
#include "platform/ini_profile.h"
#include "set/set_file.h"

using namespace velukons;

namespace {

// A file may claim up to 32,767 rows; each row beyond a few repeats the same code and costs as
// much as a whole small file, so the search keeps to files of a few dozen rows.
constexpr std::size_t most_rows_searched = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    const QString path = fuzzing::write_input("set.kno", data, size);
    // The claim is looked at before the rows are read: mutations turn a small count into a
    // large one all the time. Such a file is kept out of the corpus.
    const QString claimed =
        IniDocument(path).read(QStringLiteral("HDR"), QStringLiteral("NrMan"), QString(), 400);
    if (claimed.trimmed().toLongLong() > static_cast<qint64>(most_rows_searched)) {
        return -1;
    }
    ConsolidationSet set;
    QStringList warnings;
    if (!open_saveset(path, set, &warnings)) {
        return 0;
    }
    check_saveset(set);
    // What was read is written and read back the same.
    const QString copy = fuzzing::input_path("copy.kno");
    if (write_saveset(set, copy, true)) {
        ConsolidationSet back;
        fuzzing::require(open_saveset(copy, back));
        fuzzing::require(back.source_mandants.size() == set.source_mandants.size());
    }
    return 0;
}
