// The label file reader on any file: every group and entry is read or refused, never overrun.
#include "common/labels.h"
#include "fuzz_support.h"
#include "platform/run_time_error.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    set_label_file(fuzzing::write_input("lbl_d.txt", data, size));
    // Every group is read the same way at its own offset: a few groups cover whole records, a
    // record cut off by the file's end, and groups past it; entries at and past the limits.
    for (const int group : {0, 1, 2, 3, 1000}) {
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
