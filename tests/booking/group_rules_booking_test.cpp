/*
 * Checks bookings made under a group's own numbers. A SourceRules object in args_.group_rules maps
 * source accounts, cost centres and cost objects to group numbers and may carry a share, rates per
 * period and a strict mode. The tests run the same few records through the booking of the base
 * fixture and compare the account, cost centre, cost object, amount and side that reached the
 * server. Mapping, rate and share apply before amounts are combined or booked, while the side
 * still follows the source account.
 */
#include "booking/source_rules.h"
#include "booking_fixture.h"
#include "contract/master_data_operations.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

using namespace testing;

// One mapping in flat form, so that a case table can list it in a line; use() hands it on to
// SourceRules.
struct Entry {
    MappingKind kind;
    QString source;
    QString group;
    QString description;
};

// What one booking went to and with: account, cost centre, cost object, amount, side.
struct Booked {
    QString account;
    QString cost_centre;
    QString cost_object;
    QString amount;
    QString side;
    // Lets whole lists of bookings be compared at once, including their order and number.
    bool operator==(const Booked&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Booked. A failed comparison then reads like "4000/100/0 100,5 s".
void PrintTo(const Booked& b, std::ostream* out) {
    *out << qPrintable(QStringLiteral("%1/%2/%3 %4 %5")
                           .arg(b.account, b.cost_centre, b.cost_object, b.amount, b.side));
}

// A case that names no share gets the whole one, and one without combine books cost centres
// singly.
struct RuleCase {
    const char* what;
    std::vector<Entry> entries;
    int share = whole_share;
    bool combine = false;
    std::vector<Booked> expected;
};

class GroupRulesBooking : public Booking {
protected:
    // Account 4000 on cost centre 100, 4100 on cost centre 200, revenue 8000 on cost object 700:
    // one January amount each.
    std::vector<QString> records() const {
        // The amounts are chosen for rounding: 33,33 has a third decimal at most shares, and -0,05
        // shows that a negative amount of a few cents is neither lost nor turned around.
        auto material = ordinary("1");
        material[7] = "100,5";
        auto services = ordinary("2");
        services[3] = "4100";
        services[4] = "200";
        services[7] = "33,33";
        auto revenue = ordinary("3");
        revenue[3] = "8000";
        revenue[4] = "0";
        revenue[5] = "700";
        revenue[7] = "-0,05";
        return {value_line(material), value_line(services), value_line(revenue)};
    }

    // The bookings from the first'th on.
    std::vector<Booked> booked(std::size_t first = 0) const {
        std::vector<Booked> out;
        const auto all = bookings();
        for (std::size_t i = first; i < all.size(); ++i) {
            const auto& b = all[i].booking;
            out.push_back({b.account, b.cost_centre, b.cost_object, b.amount, b.side});
        }
        return out;
    }

    // Builds a new rule object for every call, so entries of an earlier case cannot leak into the
    // next. No rates are set here; a test that needs them builds its own rules.
    void use(const std::vector<Entry>& entries, int share, bool strict = false) {
        auto rules = std::make_shared<SourceRules>();
        for (const Entry& e : entries) {
            rules->add(e.kind, e.source, {e.group, e.description});
        }
        rules->set_share(share);
        rules->set_strict(strict);
        args_.group_rules = rules;
    }

    // The base set-up runs first, so the row for 4100 is added behind the accounts it provides.
    void SetUp() override {
        Booking::SetUp();
        accounts_ << account_line(3, "4100", "a", "kar");
    }
};

// Shares are given in hundredths of a percent, so 6000 is 60 %: 100,5 becomes 60,3, 33,33 becomes
// 19,998 and is booked as 20, and -0,05 becomes -0,03. Two accounts mapped to 6000 remain two
// bookings unless cost centres are combined. With combining they meet in one sum, 100 + 33 = 133,
// which shows that the mapping comes before the summing.
TEST_F(GroupRulesBooking, BooksUnderTheGroupNumbersAtTheShare) {
    const std::vector<Booked> whole = {{"4000", "100", "0", "100,5", "s"},
                                       {"4100", "200", "0", "33,33", "s"},
                                       {"8000", "0", "700", "-0,05", "h"}};
    const std::vector<RuleCase> cases = {
        {"no entries, whole share", {}, whole_share, false, whole},
        {"identity mapping",
         {{MappingKind::accounts, "4000", "4000", ""},
          {MappingKind::cost_centres, "100", "100", ""}},
         whole_share,
         false,
         whole},
        {"many to one; unmapped numbers keep theirs; the side is the source account's",
         {{MappingKind::accounts, "4000", "6000", "Sachkosten"},
          {MappingKind::accounts, "4100", "6000", ""},
          {MappingKind::accounts, "8000", "6800", ""},
          {MappingKind::cost_objects, "700", "770", ""}},
         whole_share,
         false,
         {{"6000", "100", "0", "100,5", "s"},
          {"6000", "200", "0", "33,33", "s"},
          {"6800", "0", "770", "-0,05", "h"}}},
        {"share 60 % to the cent",
         {},
         6000,
         false,
         {{"4000", "100", "0", "60,3", "s"},
          {"4100", "200", "0", "20", "s"},
          {"8000", "0", "700", "-0,03", "h"}}},
        {"mapping before the combined cost centre",
         {{MappingKind::accounts, "4000", "6000", ""}, {MappingKind::accounts, "4100", "6000", ""}},
         whole_share,
         true,
         {{"8000", "0", "700", "-0,05", "h"}, {"6000", "999", "0", "133", "s"}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The server keeps the bookings of earlier cases, so each comparison starts at the number
        // present before its own run.
        const std::size_t before = bookings().size();
        server_.answer("get_next_rbuc_belnum", 0, {{1, qint32{1}}});
        use(c.entries, c.share);
        args_.combine_cost_centres = c.combine ? "1" : "0";
        args_.combined_account = "999";
        ASSERT_TRUE(run(records()));
        EXPECT_EQ(booked(before), c.expected);
    }
}

// Each period at its own rate, then the share, rounded once to the cent; a yearly BAB at the
// year's rate.
TEST_F(GroupRulesBooking, TranslatesEachPeriodAtItsRateBeforeTheShare) {
    auto material = ordinary("1");
    material[7] = "1000";     // January
    material[8] = "200,02";   // February
    material[9] = "0,01";     // March
    material[34] = "1200,03"; // the year
    struct Case {
        const char* what;
        const char* periodicity;
        const char* cutoff;
        std::vector<double> rates;
        int share;
        std::vector<QString> amounts;
    };
    // Rates stand in period order, one for each month up to the cut-off, or a single one for a
    // yearly run. In the first case 200,02 x 1,05 = 210,021 is booked as 210,02, and 0,01 x 0,5 =
    // 0,005 is rounded up to 0,01. That last cent shows why rounding may happen only once: rounded
    // before the share, it would give 0,01 x 0,6 = 0,006 and be booked as 0,01 instead of
    // vanishing.
    const std::vector<Case> cases = {
        {"months at their rates",
         "1",
         "3",
         {0.95, 1.05, 0.5},
         whole_share,
         {"950", "210,02", "0,01"}},
        // 200.02 x 1.05 x 0.6 = 126.0126; 0.01 x 0.5 x 0.6 = 0.003 books nothing.
        {"months at rate and share", "1", "3", {0.95, 1.05, 0.5}, 6000, {"570", "126,01"}},
        // 1200.03 x 0.9371234567 = 1124.5762...
        {"the year at the year's rate", "4", "1", {0.9371234567}, whole_share, {"1124,58"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = bookings().size();
        server_.answer("get_next_rbuc_belnum", 0, {{1, qint32{1}}});
        args_.periodicity_code = c.periodicity;
        args_.cutoff_period = c.cutoff;
        auto rules = std::make_shared<SourceRules>();
        rules->set_share(c.share);
        rules->set_rates(c.rates);
        args_.group_rules = rules;
        ASSERT_TRUE(run({value_line(material)}));
        std::vector<QString> amounts;
        for (const Booked& b : booked(before)) {
            amounts.push_back(b.amount);
        }
        EXPECT_EQ(amounts, c.amounts);
    }
}

// Answer 1426 leads to a new entry under the group number 6000 and not under the source's 4000,
// with the description from the mapping. The repeated booking then goes to the same group numbers.
TEST_F(GroupRulesBooking, AMissingGroupEntryIsCreatedWithTheTablesDescription) {
    use({{MappingKind::accounts, "4000", "6000", "Sachkosten"},
         {MappingKind::cost_centres, "100", "10", ""}},
        whole_share);
    server_.answer("set_rohbuc_info", 1426);
    ASSERT_TRUE(run({records()[0]}));
    const auto created = server_.calls_as<contract::SetKkonInfo>();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].entry.number, "6000");
    EXPECT_EQ(created[0].entry.description, "Sachkosten");
    EXPECT_EQ(booked().back(), (Booked{"6000", "10", "0", "100,5", "s"}));
}

// In strict mode a number without an entry is not passed on under its own value. The first record
// is fully mapped and already booked when the second stops the run, so one booking remains. The
// protocol names both unmapped numbers of that record, account 4100 and cost centre 200, so the
// search does not end at the first.
TEST_F(GroupRulesBooking, AStrictSourceStopsAtANumberWithoutEntry) {
    use({{MappingKind::accounts, "4000", "6000", ""}, {MappingKind::cost_centres, "100", "10", ""}},
        whole_share, true);
    EXPECT_FALSE(run(records()));
    EXPECT_EQ(booked(), (std::vector<Booked>{{"6000", "10", "0", "100,5", "s"}}));
    const auto& log = front_end_->protocol_rows;
    EXPECT_NE(std::find(log.begin(), log.end(), "  L18/15: 4100"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "  L18/16: 200"), log.end());
}

} // namespace
} // namespace velukons
