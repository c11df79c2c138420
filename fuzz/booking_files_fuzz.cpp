// The readers of the booking step: a value record from any line, and the account table from any
// account file (its header count included).
#include "booking/booking_state.h"
#include "fuzz_support.h"
#include "platform/ansi_text_file.h"
#include "platform/codepage.h"
#include "platform/run_time_error.h"

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The periodicity comes from the input too: each line read once, not once for each of the
    // four, leaves the search four times the inputs.
    const int periodicity = size > 0 ? 1 + data[0] % 4 : 1;
    // A record is one line, and a refused one costs as much as a whole run under the
    // sanitizers: the first few lines cover every path, more only repeat them.
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& line : lines.mid(0, 8)) {
        try {
            read_value_record(decode_cp1252(line), periodicity);
        } catch (const RunTimeError&) {
        }
    }
    BookingArguments arguments;
    BookingState state(arguments);
    state.account_file =
        std::make_unique<AnsiLineReader>(fuzzing::write_input("konsdettmp2.tmp", data, size));
    try {
        load_account_table(state);
    } catch (const RunTimeError&) {
    }
    return 0;
}
