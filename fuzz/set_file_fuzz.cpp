// The set-file reader and the checks a save or a run makes, on any file.
#include "fuzz_support.h"
#include "set/set_file.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    const QString path = fuzzing::write_input("set.kno", data, size);
    ConsolidationSet set;
    QStringList warnings;
    if (open_saveset(path, set, &warnings)) {
        check_saveset(set);
        // What was read is written and read back the same.
        const QString copy = fuzzing::input_path("copy.kno");
        if (write_saveset(set, copy, true)) {
            ConsolidationSet back;
            fuzzing::require(open_saveset(copy, back));
            fuzzing::require(back.source_mandants.size() == set.source_mandants.size());
        }
    }
    return 0;
}
