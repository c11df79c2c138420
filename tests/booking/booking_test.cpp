/*
 * Runs the consolidation booking over hand-made value records and checks which calls reach a
 * scripted server, what the protocol says and which messages appear. A test takes a record from
 * ordinary(), a map from field number to text, overwrites a few fields, turns it into a line with
 * value_line() and hands the lines to run(). Server answers are queued on server_ before the run
 * that uses them. Recorded calls and args_ carry over from one run to the next within a test, so
 * later checks look at the last booking or count from an earlier size.
 */
#include "booking_fixture.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

using namespace testing;

// Periods count from the begin of the fiscal year, not from January: with a year from 01.04.2009,
// field 7 is April, field 8 May and field 9 June. Every booking is dated on the last day of its
// month and takes the next voucher, here 41, 42 and 43.
TEST_F(Booking, MonthlyBookingsUpToTheCutOffWithRisingVouchers) {
    args_.fiscal_year_begin = "01.04.2009";
    args_.fiscal_year_end = "31.03.2010";
    args_.cutoff_period = "3";
    auto r = ordinary();
    r[7] = "100,5";
    r[8] = "200";
    r[9] = "-300,25";
    // The fourth month lies beyond cut-off 3, so 999 must not turn up among the bookings.
    r[10] = "999";
    ASSERT_TRUE(run({value_line(r)}));
    const auto b = booking_calls();
    ASSERT_EQ(b.size(), 3u);
    const Values& first = b[0];
    ASSERT_EQ(first.size(), 19u);
    EXPECT_EQ(number(first, 1), 1);
    // The key goes out as 200 blanks, a buffer that the server writes the new key into.
    EXPECT_EQ(text(first, 2), QString(200, u' '));
    EXPECT_EQ(text(first, 3), "f");
    EXPECT_EQ(text(first, 4), "41");
    EXPECT_EQ(text(first, 5), "30.04.2009");
    EXPECT_EQ(text(first, 6), "31.03.2010");
    EXPECT_EQ(text(first, 7), "Konsolidierung");
    EXPECT_EQ(text(first, 8), "Konsolidierung");
    EXPECT_EQ(text(first, 9), "100,5");
    EXPECT_EQ(text(first, 10), "4000");
    EXPECT_EQ(text(first, 11), "100");
    EXPECT_EQ(text(first, 12), "0");
    EXPECT_EQ(number(first, 13), 0);
    EXPECT_EQ(text(first, 14), "0");
    EXPECT_EQ(text(first, 15), "");
    EXPECT_EQ(text(first, 16), "s");
    EXPECT_EQ(number(first, 17), 0);
    EXPECT_EQ(text(first, 18), "kst");
    EXPECT_EQ(number(first, 19), 500);
    EXPECT_EQ(text(b[1], 5), "31.05.2009");
    EXPECT_EQ(text(b[1], 4), "42");
    EXPECT_EQ(text(b[2], 5), "30.06.2009");
    EXPECT_EQ(text(b[2], 4), "43");
    EXPECT_EQ(text(b[2], 9), "-300,25");
    EXPECT_EQ(front_end_->protocol_rows.back(), "L18/13  0 L18/14  3");
}

// The periodicity code picks which fields of the record count: code 2 reads the quarters from
// field 25 on, code 4 reads the year from field 34. The monthly fields play no part in either run.
TEST_F(Booking, QuarterlyAndYearlyTakeTheirOwnAmountsAndDates) {
    auto r = ordinary();
    r[25] = "10";
    r[26] = "20";
    r[34] = "77";
    args_.periodicity_code = "2";
    args_.cutoff_period = "2";
    ASSERT_TRUE(run({value_line(r)}));
    auto b = bookings();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].booking.booking_date, "31.03.2009");
    EXPECT_EQ(b[0].booking.amount, "10");
    EXPECT_EQ(b[1].booking.booking_date, "30.06.2009");
    EXPECT_EQ(b[1].booking.amount, "20");

    // The second run books once more into the same list of recorded calls, so the yearly booking
    // is b[2] behind the two quarters. The cut-off may be the word "kein" here, as a yearly
    // booking has no later period to leave out.
    server_.answer("get_next_rbuc_belnum", 0, {{1, qint32{50}}});
    args_.periodicity_code = "4";
    args_.cutoff_period = "kein";
    ASSERT_TRUE(run({value_line(r)}));
    b = bookings();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[2].booking.booking_date, "31.12.2009");
    EXPECT_EQ(b[2].booking.amount, "77");
}

// February stays empty between two filled months. It must not use up a number, so March gets
// voucher 42, directly after January's 41, while its date still follows the field's position and
// not the count of bookings.
TEST_F(Booking, ZeroMonthsBookNothingAndUseNoVoucher) {
    args_.cutoff_period = "3";
    auto r = ordinary();
    r[7] = "5";
    r[9] = "7";
    ASSERT_TRUE(run({value_line(r)}));
    const auto b = bookings();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].booking.voucher, "41");
    EXPECT_EQ(b[1].booking.voucher, "42");
    EXPECT_EQ(b[1].booking.booking_date, "31.03.2009");
}

// Field 4 holds the cost centre and field 5 the cost object. With cost centres switched off, the
// second record is dropped and the first still goes out, its empty cost centre sent as "0" and its
// kind as "ktr".
TEST_F(Booking, CostObjectBookingsAndSwitchedOffCostCentres) {
    auto on_object = ordinary("1");
    on_object[4] = "";
    on_object[5] = "500";
    on_object[7] = "3";
    auto on_centre = ordinary("2");
    on_centre[7] = "4";
    args_.consolidate_cost_centres = "0";
    ASSERT_TRUE(run({value_line(on_object), value_line(on_centre)}));
    const auto b = bookings();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].booking.cost_centre, "0");
    EXPECT_EQ(b[0].booking.cost_object, "500");
    EXPECT_EQ(b[0].booking.kind, "ktr");
}

// Answer 1426 to a booking makes the run create the account with set_kkon_info and send the same
// booking again. Both attempts carry voucher 41, so the numbering keeps no gap, and the protocol
// counts one created entry and one booking although two booking calls went out.
TEST_F(Booking, AMissingAccountIsCreatedAndTheBookingRepeatedWithTheSameVoucher) {
    auto r = ordinary();
    r[7] = "12";
    r[40] = "e";
    // One refusal is queued, so the repeated booking is accepted.
    server_.answer("set_rohbuc_info", 1426);
    ASSERT_TRUE(run({value_line(r)}));
    const auto b = bookings();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].booking.voucher, "41");
    EXPECT_EQ(b[1].booking.voucher, "41");
    const auto created = calls_of("set_kkon_info");
    ASSERT_EQ(created.size(), 1u);
    const Values& c = created[0];
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(number(c, 1), 1);
    EXPECT_EQ(text(c, 2), QString(250, u' '));
    EXPECT_EQ(text(c, 3), "4000");
    EXPECT_EQ(text(c, 4), "Material");
    EXPECT_EQ(text(c, 5), "");
    EXPECT_EQ(text(c, 6), "");
    EXPECT_EQ(text(c, 7), "e"); // the substitute number
    EXPECT_EQ(text(c, 8), "kar");
    EXPECT_EQ(text(c, 9), "");
    EXPECT_EQ(number(c, 10), 1);
    EXPECT_EQ(number(c, 11), 0);
    EXPECT_EQ(number(c, 12), 500);
    EXPECT_EQ(front_end_->protocol_rows.back(), "L18/13  1 L18/14  1");
}

// The retry after 1426 is bounded: the first attempt and three repeats make four calls, then the
// run gives up and returns false. Ten refusals are queued so that the limit ends the loop and not
// a server that runs out of them.
TEST_F(Booking, AServerThatKeepsMissingTheAccountEndsTheRun) {
    auto r = ordinary();
    r[7] = "12";
    for (int i = 0; i < 10; ++i) {
        server_.answer("set_rohbuc_info", 1426);
    }
    EXPECT_FALSE(run({value_line(r)}));
    EXPECT_EQ(bookings().size(), 4u);
    EXPECT_EQ(std::count(front_end_->protocol_rows.begin(), front_end_->protocol_rows.end(),
                         QString(55, u'*')),
              2);
}

// Field 36, the line account, is left as ordinary() has it in the second record, while its codes
// 3/5 and the mark in field 35 make the rules ask for it. The first record has been booked by then
// and is not taken back.
TEST_F(Booking, AnEmptyLineAccountAbortsWithOneLineAndOneMessage) {
    auto first = ordinary("1");
    first[7] = "5";
    auto rule = ordinary("2");
    rule[37] = "3";
    rule[38] = "5";
    rule[35] = "1";
    rule[7] = "5";
    EXPECT_FALSE(run({value_line(first), value_line(rule)}));
    EXPECT_EQ(bookings().size(), 1u);
    ASSERT_EQ(front_end_->messages.size(), 1u);
    EXPECT_EQ(front_end_->messages[0].text, "L16/16\rL17/2");
    EXPECT_EQ(front_end_->protocol_rows.back(),
              "L16/16 KonzernL16/17 4000 L16/18 100 L17/1  Total: 0");
    // The progress window has to be closed on the abort path too, and once.
    EXPECT_EQ(front_end_->progress_closed, 1);
}

// The client name is trimmed before it goes in brackets behind the booking text. The value date is
// the later of today and the end of the fiscal year, and the side comes from the kind of the
// account, not from the sign of the amount.
TEST_F(Booking, TextsDatesAndSides) {
    args_.mandant_in_text = "1";
    args_.mandant_text = " Alpha ";
    args_.booking_text = "Konzern";
    auto r = ordinary();
    r[3] = "8000";
    r[7] = "-5";
    ASSERT_TRUE(run({value_line(r)}));
    auto b = bookings();
    EXPECT_EQ(b[0].booking.text, "Konzern (Alpha)");
    EXPECT_EQ(b[0].booking.value_date, "15.03.2010"); // today is later than the year's end
    EXPECT_EQ(b[0].booking.side, "h");                // kind "e": credit side

    // Today now lies before the end of the year, so the other branch applies and the value date
    // becomes 31.12.2009.
    pin_clock(QDateTime(QDate(2009, 3, 15), QTime(10, 0), Qt::UTC));
    ASSERT_TRUE(run({value_line(r)}));
    b = bookings();
    EXPECT_EQ(b[1].booking.value_date, "31.12.2009");
}

// One row of the rule table: the fields to overwrite in an ordinary record and the account, cost
// centre and cost object the booking must end up with. The text in what is printed when a row
// fails.
struct ChangeCase {
    const char* what;
    std::map<int, QString> changes;
    QString account;
    QString cost_centre;
    QString cost_object;
};

// Fields 37 and 38 hold the two codes written as 7/3 in the case names, and field 40 the
// substitute number. In the first row the line account 9900 is kept and the substitute 900 becomes
// the cost centre, while the 12 in field 4 is not booked. In the rows 7/7 and 5/7 the substitute
// becomes the cost object instead.
TEST_F(Booking, TotalAndAllocationLinesChangeTheirFieldsAsTheRulesSay) {
    const std::vector<ChangeCase> cases = {
        {"7/3 tot keeps its line account",
         {{3, "tot1"}, {37, "7"}, {38, "3"}, {4, "12"}, {40, "900"}},
         "9900",
         "900",
         "0"},
        {"7/3 on 4000 books on 4000",
         {{3, "4000"}, {37, "7"}, {38, "3"}, {4, "12"}},
         "4000",
         "0",
         ""},
        {"3/7 books on its line account", {{3, "4000"}, {37, "3"}, {38, "7"}}, "9900", "100", "0"},
        {"7/7 takes the substitute as cost object",
         {{3, "tot7"}, {37, "7"}, {38, "7"}, {4, ""}, {40, "790"}},
         "9900",
         "0",
         "790"},
        {"5/7 likewise",
         {{3, "uml"}, {37, "5"}, {38, "7"}, {4, ""}, {40, "791"}},
         "9900",
         "0",
         "791"},
        {"5/3 on its line account", {{3, "uml1"}, {37, "5"}, {38, "3"}}, "9900", "100", "0"},
    };
    for (const ChangeCase& c : cases) {
        auto r = ordinary();
        r[7] = "10";
        r[35] = "1";
        r[36] = "9900";
        // The row's changes come after the common fields, so a row may override any of them.
        for (const auto& [field, value] : c.changes) {
            r[field] = value;
        }
        server_.answer("get_next_rbuc_belnum", 0, {{1, qint32{1}}});
        // Bookings of earlier rows stay recorded, so a row is checked by the growth of the list
        // and by its last element.
        const std::size_t before = bookings().size();
        ASSERT_TRUE(run({value_line(r)})) << c.what;
        const auto b = bookings();
        ASSERT_EQ(b.size(), before + 1) << c.what;
        EXPECT_EQ(b.back().booking.account, c.account) << c.what;
        EXPECT_EQ(b.back().booking.cost_centre, c.cost_centre) << c.what;
        EXPECT_EQ(b.back().booking.cost_object, c.cost_object) << c.what;
    }
}

// Neither record has an amount. The allocation switch alone creates nothing: the 3/7 line counts
// as a total, and the 5/3 line has "0" in field 35. Once the switch for totals is on, the total
// creates its line account 9900 first and then cost centre 100, still without a booking.
TEST_F(Booking, ZeroBalanceLinesCreateTheirEntriesOnlyForTheirKind) {
    auto total = ordinary();
    total[3] = "tot1";
    total[36] = "9900";
    total[35] = "1";
    total[37] = "3";
    total[38] = "7";
    auto unmarked = ordinary("2");
    unmarked[37] = "5";
    unmarked[38] = "3";
    unmarked[35] = "0";
    args_.zero_allocations = 1;
    ASSERT_TRUE(run({value_line(total), value_line(unmarked)}));
    EXPECT_TRUE(calls_of("set_kkon_info").empty());

    args_.zero_totals = 1;
    ASSERT_TRUE(run({value_line(total)}));
    const auto created = calls_of("set_kkon_info");
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(text(created[0], 3), "9900");
    EXPECT_EQ(text(created[0], 7), "k");
    EXPECT_EQ(text(created[1], 3), "100");
    EXPECT_EQ(text(created[1], 8), "kst");
    EXPECT_EQ(text(created[1], 6), "2");
    EXPECT_TRUE(bookings().empty());
}

// Amounts of several cost centres are gathered per account and period and booked on one combined
// cost centre. Each amount becomes a whole number before it is added: 100,5 and 50,5 count as 100
// and 50 and give 150, not 151.
TEST_F(Booking, CombinedCostCentresSumWholeNumbersPerPeriod) {
    args_.combine_cost_centres = "1";
    args_.combined_account = "999";
    auto a = ordinary("1");
    a[7] = "100,5";
    auto b = ordinary("2");
    b[4] = "200";
    b[7] = "50,5";
    auto c = ordinary("3");
    c[3] = "5000";
    c[7] = "1";
    auto objects = ordinary("4");
    objects[4] = "0";
    objects[5] = "700";
    objects[7] = "3";
    // The two records on 4000 are kept apart by the one on 5000, so summing must not depend on
    // neighbouring lines. The cost object record comes last in the file yet is booked first, as
    // combined bookings wait until the records have been read.
    ASSERT_TRUE(run({value_line(a), value_line(c), value_line(b), value_line(objects)}));
    const auto created = calls_of("set_kkon_info");
    ASSERT_GE(created.size(), 1u);
    EXPECT_EQ(text(created[0], 3), "999");
    EXPECT_EQ(text(created[0], 4), "Kostenstellen - 1 / Alpha");
    const auto booked = bookings();
    ASSERT_EQ(booked.size(), 3u);
    EXPECT_EQ(booked[0].booking.cost_object, "700"); // the cost object, booked directly
    EXPECT_EQ(booked[1].booking.account, "4000");    // row order: 4000 first
    EXPECT_EQ(booked[1].booking.amount, "150");
    EXPECT_EQ(booked[1].booking.cost_centre, "999");
    EXPECT_EQ(booked[1].booking.text, "Kosolidierte Kst für Mandant: (1 / Alpha) - Konto 4000");
    EXPECT_EQ(booked[1].booking.booking_date, "31.01.2009");
    EXPECT_EQ(booked[2].booking.account, "5000");
    EXPECT_EQ(booked[1].booking.voucher,
              booked[2].booking.voucher); // one voucher for all combined bookings
}

// The yearly path adds before any conversion to whole numbers, so 100,5 + 50,5 gives 151. The same
// figures in monthly fields would give 150; the two paths must not be merged without keeping this
// difference.
TEST_F(Booking, YearlyCombinationsAddTheYearAmountUnconverted) {
    args_.combine_cost_centres = "1";
    args_.combined_account = "999";
    args_.periodicity_code = "4";
    auto a = ordinary("1");
    a[34] = "100,5";
    auto b = ordinary("2");
    b[34] = "50,5";
    ASSERT_TRUE(run({value_line(a), value_line(b)}));
    const auto booked = bookings();
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].booking.amount, "151");
    EXPECT_EQ(booked[0].booking.booking_date, "31.12.2009");
}

// Answer 1419 means the entry is already there and the run moves on, so the first protocol row
// names 8000 and not 4000. Another answer, here 99, stops the run at the first account, and the
// last row names the account it stopped at.
TEST_F(Booking, TheZeroBalanceChartSkipsExistingEntriesAndStopsAtOtherAnswers) {
    args_.zero_accounts = 1;
    server_.answer("set_kkon_info", 1419);
    server_.answer("set_kkon_info", 0);
    ASSERT_TRUE(run({}));
    EXPECT_EQ(calls_of("set_kkon_info").size(), 2u);
    EXPECT_EQ(front_end_->protocol_rows[0], "L18/15: 8000 L18/12");
    const auto first = calls_of("set_kkon_info")[0];
    EXPECT_EQ(text(first, 2), QString(50, u' '));
    EXPECT_EQ(text(first, 6), QString(50, u' '));
    EXPECT_EQ(number(first, 12), 500);

    server_.answer("set_kkon_info", 99);
    EXPECT_FALSE(run({}));
    EXPECT_EQ(front_end_->protocol_rows.back(), "Fehler bei: L18/15: 4000 L18/12");
}

// A line that begins with the product name in brackets is a header, and the name is the one set in
// program_info() just before. The header and the empty line are passed over without a message, and
// both counts end at zero.
TEST_F(Booking, HeadersOfEitherEditionAndEmptyLinesBookNothing) {
    program_info().product_name = "Morvane Suite";
    ASSERT_TRUE(run({"(Morvane Suite) L2/6\t2 / Beta L18/6 BAB", ""}));
    EXPECT_TRUE(front_end_->messages.empty());
    EXPECT_TRUE(bookings().empty());
    EXPECT_EQ(front_end_->protocol_rows.back(), "L18/13  0 L18/14  0");
}

// The header's count sizes the account table: a count that is not the file's own is the
// unexpected error, found before anything is allocated for it.
TEST_F(Booking, AnAccountFileWhoseHeaderMiscountsIsAnError) {
    // Two more rows join the accounts of the fixture, so that <2> is too few and <5> is too many,
    // next to two counts far beyond the file.
    accounts_ << account_line(3, "9100", "a", "kar") << account_line(4, "9900", "a", "kar");
    for (const char* header : {"<2>", "<99999999>", "<2147483647>", "<5>"}) {
        SCOPED_TRACE(header);
        front_end_->messages.clear();
        // The value file holds a header and no record, so the one message expected below has its
        // cause in the account file.
        testing::write_file(temp_.filePath("konsdettmp.tmp"), "(VELUDA) x\r\n");
        testing::write_file(
            temp_.filePath("konsdettmp2.tmp"),
            (QString::fromLatin1(header) + "(VELUDA) h\r\n" + accounts_.join("\r\n") + "\r\n")
                .toLatin1());
        EXPECT_FALSE(cons_mand_cr(args_));
        ASSERT_EQ(front_end_->messages.size(), 1u);
        EXPECT_TRUE(front_end_->messages[0].text.contains("cons_mand_cr"));
    }
}

// Faults of the records that must end the booking as the unexpected error, not be booked.
TEST_F(Booking, RecordsTheRulesCannotBookAreTheUnexpectedError) {
    struct Case {
        const char* what;
        std::vector<std::map<int, QString>> records;
        bool combine;
    };
    // Builds a marked 7/3 line on account 4000, a combination the rules book without its line
    // account. The two parameters fill cost centre and cost object, where a text that is no number
    // must end the run.
    auto total_on = [](const char* centre, const char* object) {
        std::map<int, QString> r = ordinary();
        r[3] = "4000";
        r[4] = centre;
        r[5] = object;
        r[7] = "10";
        r[35] = "1";
        r[37] = "7";
        r[38] = "3";
        r[40] = "900";
        return r;
    };
    // One such amount still fits a signed 32-bit number, whose limit is 2147483647. Two of them
    // add up to 3999986576 and do not, so the fault appears only when the second record is added.
    auto big = [](const char* number) {
        std::map<int, QString> r = ordinary(number);
        r[7] = "1999993288";
        return r;
    };
    const Case cases[] = {
        {"7/3 cost centre no number", {total_on("abc", "")}, false},
        {"7/3 cost object no number", {total_on("", "x7")}, false},
        {"combined month beyond 32 bits", {big("1"), big("2")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        args_.combine_cost_centres = c.combine ? "1" : "0";
        args_.combined_account = "999";
        front_end_->messages.clear();
        const std::size_t before = bookings().size();
        std::vector<QString> lines;
        for (const auto& record : c.records) {
            lines.push_back(value_line(record));
        }
        EXPECT_FALSE(run(lines));
        ASSERT_EQ(front_end_->messages.size(), 1u);
        EXPECT_TRUE(front_end_->messages[0].text.contains("cons_mand_cr"));
        // The loop starts behind the bookings of earlier cases and looks for the combined cost
        // centre 999. Without combining, the check below is stricter: nothing at all may have been
        // booked.
        for (std::size_t i = before; i < bookings().size(); ++i) {
            EXPECT_NE(bookings()[i].booking.cost_centre, "999"); // no combined booking went out
        }
        if (!c.combine) {
            EXPECT_EQ(bookings().size(), before);
        }
    }
}

// The empty cut-off is not taken as zero or as "no cut-off"; in a monthly run it has to be a
// number, or the run fails with error 13 in the message.
TEST_F(Booking, ACutOffThatIsNoNumberIsAnError) {
    args_.cutoff_period = "";
    auto r = ordinary();
    r[7] = "5";
    EXPECT_FALSE(run({value_line(r)}));
    EXPECT_TRUE(front_end_->messages.back().text.contains("13"));
}

} // namespace
} // namespace velukons
