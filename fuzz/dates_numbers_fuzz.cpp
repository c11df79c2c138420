// The date and number parsers and the conversions that use them, on any text.
#include "common/text_helpers.h"
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/locale_format.h"
#include "platform/run_time_error.h"

#include <QLocale>

using namespace velukons;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::set_up_once();
    // The parity of the length picks the locale: 4 bytes run as German, 5 as Swiss French. The
    // choice depends on the input alone, so a finding repeats, and it is set anew each time
    // because the default outlasts the call.
    set_default_locale(QLocale(size % 2 ? QLocale::French : QLocale::German,
                               size % 2 ? QLocale::Switzerland : QLocale::Germany));
    const QString text = decode_cp1252(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (const auto moment = parse_date_time(text)) {
        format_date_time(*moment, QStringLiteral("dd. mmmm yyyy hh:mm:ss"));
        add_months(moment->date(), 13);
    }
    is_date(text);
    // RunTimeError is the expected refusal of bad text; any other exception or a crash still
    // reaches the fuzzer.
    try {
        to_date(text);
    } catch (const RunTimeError&) {
    }
    if (const auto number = parse_number(text)) {
        number_to_text(*number);
        format_number(*number, QStringLiteral("###0.00"));
        try {
            // to_int16 is reached only for numbers that to_int32 did not refuse.
            to_int32(*number);
            to_int16(*number);
        } catch (const RunTimeError&) {
        }
    }
    CDouble(text);
    return 0;
}
