// The label file reader on any file: every group and entry is read or refused, never overrun.
#include "common/labels.h"
#include "fuzz_support.h"
#include "platform/run_time_error.h"

using namespace velukons;

namespace {

// Answers whether the entry was read; a refusal is a run-time error, anything else a finding.
bool read_entry(int group, int index) {
    try {
        // An entry is 50 characters; a capital umlaut becomes two letters.
        fuzzing::require(get_label(group, index).size() <= 2 * label_entry_size);
        return true;
    } catch (const RunTimeError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    set_label_file(fuzzing::write_input("lbl_d.txt", data, size));
    // Every group is read the same way at its own offset: a few groups cover whole records, a
    // record cut off by the file's end, and groups past it. A group that cannot be read is
    // refused for every entry alike, and a refusal costs as much as a whole read under the
    // sanitizers: its other entries are not asked for.
    for (const int group : {0, 1, 2, 3, 1000}) {
        if (read_entry(group, 1)) {
            read_entry(group, 18);
        }
    }
    // The entries past the record's limits, once.
    read_entry(0, 0);
    read_entry(0, 19);
    return 0;
}
