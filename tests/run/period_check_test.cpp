/*
 * Tests the two halves of the period check: period_mask turns a periodicity code and a cut-off
 * date into a mask with a 1 for each period needed, and check_period_mask reports whether a BAB's
 * own mask and letter satisfy it.
 */
#include "run/period_check.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

// A mask has 18 places, filled from the left. June under code 1 gives six ones, September under
// code 2 gives three, and November under code 3 gives two because a half-year already begun
// counts. Codes without a mask give an empty text.
TEST(PeriodMask, BuiltFromTheCalendarMonthOfTheCutOff) {
    struct Case {
        QString code;
        QString cutoff;
        QString mask;
    };
    const Case cases[] = {
        {"1", "30.06.2026", "111111000000000000"},
        {"2", "30.09.2009", "111000000000000000"},
        {"2", "31.12.2009", "111100000000000000"},
        {"3", "30.06.2026", "100000000000000000"},
        {"3", "30.11.2026", "110000000000000000"},
        {"4", "31.12.2026", "100000000000000000"},
        {"5", "31.12.2026", ""},
        {"", "31.12.2026", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(period_mask(c.code, c.cutoff), c.mask) << c.code.toStdString();
    }
}

TEST(CheckPeriodMask, TheBabMustCoverEveryPeriodBooked) {
    struct Case {
        QString mask;
        QString letter;
        QString code;
        QString cutoff;
        bool fails;
    };
    // September under code 2 needs three periods, so "11" fails while "1111" passes: extra periods
    // do no harm.
    const Case cases[] = {
        {"110000000000000000", "Q", "2", "30.09.2009", true},
        {"111100000000000000", "Q", "2", "30.09.2009", false},
        {"111111111111000000", "Q", "1", "31.01.2009", true}, // wrong letter
        {"100000000000000000", "J", "4", "31.12.2009", false},
        {"000000000000000000", "J", "4", "31.12.2009", true},
        {"110000000000000000", "S", "3", "30.11.2009", false},
        {"100000000000000000", "S", "3", "30.11.2009", true},
        {"000000000000000000", "X", "7", "30.11.2009", false}, // no mask: every BAB fits
        {"111111000000000000", "M", "1", "30.06.2026", false}, // fiscal year April to March
        {"111110000000000000", "M", "1", "30.06.2026", true},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of what is expected, so the check has to write the result in both
        // directions.
        bool failed = !c.fails;
        check_period_mask(c.mask, c.letter, "01.04.2026", "31.03.2027", c.code, c.cutoff, failed);
        EXPECT_EQ(failed, c.fails) << c.mask.toStdString() << " " << c.letter.toStdString();
    }
}

} // namespace
} // namespace velukons
