// The label file reader on any file: every group and entry is read or refused, never overrun.
#include "fuzz_support.h"
#include "platform/run_time_error.h"
#include "shell/labels.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    set_label_file(fuzzing::write_input("lbl_d.txt", data, size));
    for (int group = 0; group <= 31; ++group) {
        for (const int index : {0, 1, 9, 18, 19}) {
            try {
                const QString text = get_label(group, index);
                fuzzing::require(text.size() <= label_entry_size);
            } catch (const RunTimeError&) {
            }
        }
    }
    return 0;
}
