// The label file reader on any file: every group and entry is read or refused, never overrun.
#include "common/labels.h"
#include "fuzz_support.h"
#include "platform/run_time_error.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    set_label_file(fuzzing::write_input("lbl_d.txt", data, size));
    // The groups at the file's ends and beyond it, and entries at and past the record's limits.
    for (const int group : {0, 1, 2, 30, 31, 1000}) {
        for (const int index : {0, 1, 18, 19}) {
            try {
                // An entry is 50 characters; a capital umlaut becomes two letters.
                const QString text = get_label(group, index);
                fuzzing::require(text.size() <= 2 * label_entry_size);
            } catch (const RunTimeError&) {
            }
        }
    }
    return 0;
}
