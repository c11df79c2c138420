/*
 * Checks how import_rates fills a set's currency rates from three kinds of file: a history of
 * daily euro rates, a single day's rates and a plain table of currency, period and rate. The tests
 * build rules with translating, pass them to imported, which changes them in place, and compare
 * both the stored rates and the report of periods left without one. Refused files go to
 * import_rates directly and must leave the rules as they were.
 */
#include "session_fixture.h"
#include "set/rate_files.h"

#include <QFile>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// A file that does not open is recorded as a failure but does not end the test; the caller then
// gets empty bytes.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(VELUKONS_TEST_DATA "/rates/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// What a bad row is told in is the program's language: the labels are there.
class RateFiles : public testing::SessionFixture {};

// The last value sets the periods that without_rate reports: months with 1, quarters with 2.
const RateYear year_2026{QDate(2026, 1, 1), QDate(2026, 12, 31), 1};

GroupRules translating(const QString& group, const QString& source) {
    GroupRules rules;
    rules.group_currency = group;
    rules.set_currency("11", source);
    return rules;
}

// An error becomes a test failure with its position, and an empty report is returned so that the
// caller can go on.
RateImport imported(GroupRules& rules, const QByteArray& bytes, const RateYear& year = year_2026,
                    const QStringList& currencies = {}) {
    auto result = import_rates(rules, bytes, year, currencies);
    if (const auto* error = std::get_if<CsvError>(&result)) {
        ADD_FAILURE() << error->line << ':' << error->column << ' ' << qPrintable(error->problem);
        return {};
    }
    return std::get<RateImport>(result);
}

// A few weeks of the bank's historical file: newest first, "N/A" where a currency was not
// quoted, a day missing for one currency and a whole month missing for another.
TEST_F(RateFiles, AveragesTheDaysOfEachPeriodFromTheHistoricalFile) {
    // Longer periods average their days, not their months: Q1 is (0.96 + 0.95 + 0.94) / 3 = 0.95,
    // where the mean of M01 and M02 would be 0.9525. H1 is 4.712 / 5 = 0.9424, and Y equals it
    // because no later day is quoted.
    GroupRules rules = translating("CHF", "EUR");
    const RateImport import = imported(rules, fixture("eurofxref-hist.csv"));
    // CHF per EUR: 30 Jan 0.96 (29 Jan not quoted); 2 and 3 Feb 0.95, 0.94; 1 and 2 Apr 0.932,
    // 0.93.
    const std::map<QString, double> expected = {{"M01", 0.96}, {"M02", 0.945}, {"M04", 0.931},
                                                {"Q1", 0.95},  {"Q2", 0.931},  {"H1", 0.9424},
                                                {"Y", 0.9424}};
    EXPECT_EQ(rules.rates["EUR"], expected);
    EXPECT_EQ(import.taken, 7);
    // The months of the year without a day, as the set books monthly.
    EXPECT_EQ(import.without_rate,
              QStringList({"EUR M03", "EUR M05", "EUR M06", "EUR M07", "EUR M08", "EUR M09",
                           "EUR M10", "EUR M11", "EUR M12"}));
}

TEST_F(RateFiles, CrossesTheEuroRatesOfEachDay) {
    struct Case {
        const char* what;
        const char* group;
        const char* source;
        std::map<QString, double> some;
    };
    // Each day is crossed first and the quotients are averaged afterwards. For February that gives
    // about 0.900036, while dividing the averages, 0.945 / 1.05, would give 0.9. The comparison is
    // exact, so the expected values pass through kept_rate.
    const std::vector<Case> cases = {
        // CHF per USD: 0.96 / 1.05; then (0.95 / 1.06 + 0.94 / 1.04) / 2.
        {"neither is the euro",
         "CHF",
         "USD",
         {{"M01", kept_rate(0.96 / 1.05)},
          {"M02", kept_rate((0.95 / 1.06 + 0.94 / 1.04) / 2)},
          {"Q1", kept_rate((0.96 / 1.05 + 0.95 / 1.06 + 0.94 / 1.04) / 3)}}},
        {"the group keeps euros", "EUR", "CHF", {{"M01", kept_rate(1 / 0.96)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupRules rules = translating(c.group, c.source);
        imported(rules, fixture("eurofxref-hist.csv"));
        for (const auto& [period, rate] : c.some) {
            EXPECT_EQ(rate_of(rules.rates, c.source, period), rate) << qPrintable(period);
        }
        // Without a day in March there is no rate, even though Q1 has one.
        EXPECT_FALSE(rate_of(rules.rates, c.source, "M03"));
    }
}

TEST_F(RateFiles, ReadsTheDailyFileAsTheBankWritesIt) {
    GroupRules rules = translating("CHF", "GBP");
    const RateYear year{QDate(2026, 1, 1), QDate(2026, 12, 31), 2};
    // USD belongs to no source here; naming it in the list is what brings it in.
    const RateImport import = imported(rules, fixture("eurofxref.csv"), year, {"USD"});
    const double gbp = kept_rate(0.9385 / 0.83125);
    // The file holds one day, so its month, quarter, half and year all get the same rate.
    EXPECT_EQ(rules.rates["GBP"],
              (std::map<QString, double>{{"M12", gbp}, {"Q4", gbp}, {"H2", gbp}, {"Y", gbp}}));
    EXPECT_EQ(rate_of(rules.rates, "USD", "Q4"), kept_rate(0.9385 / 1.0512));
    EXPECT_EQ(import.without_rate,
              QStringList({"GBP Q1", "GBP Q2", "GBP Q3", "USD Q1", "USD Q2", "USD Q3"}));
}

TEST_F(RateFiles, APlainTableGivesItsRatesAsTheyStandAndKeepsTheOthers) {
    GroupRules rules = translating("CHF", "EUR");
    rules.rates["EUR"] = {{"M01", 0.9}, {"M02", 0.91}};
    // Lower case, a decimal comma and a decimal point are all accepted, and a rate keeps its ten
    // decimals.
    const RateImport import =
        imported(rules,
                 "W\xC3\xA4hrung;Periode;Kurs\r\nEUR;M01;0,95\r\nusd;q1;0.88\r\n"
                 "EUR;Y;0.9371234567\r\n",
                 {QDate(2026, 1, 1), QDate(2026, 3, 31), 1});
    EXPECT_EQ(import.taken, 3);
    // M01 is replaced, while M02, which the file does not mention, stays.
    EXPECT_EQ(rules.rates,
              (CurrencyRates{{"EUR", {{"M01", 0.95}, {"M02", 0.91}, {"Y", 0.9371234567}}},
                             {"USD", {{"Q1", 0.88}}}}));
    // The year ends in March, so only three months are checked. The earlier M02 counts as present,
    // but a Q1 or Y rate does not stand in for a missing month.
    EXPECT_EQ(import.without_rate, QStringList({"EUR M03", "USD M01", "USD M02", "USD M03"}));
}

TEST_F(RateFiles, AFileThatIsNoneIsRefusedWithItsLineAndColumnAndTheSetStaysAsItWas) {
    struct Case {
        const char* what;
        QByteArray file;
        int line;
        int column;
    };
    // The second case has a good row before the bad one, so it also shows that nothing is stored
    // until the whole file has been read.
    const std::vector<Case> cases = {
        {"no currency", "EURO;M01;0.95\n", 1, 1},
        {"no period", "EUR;M01;0.95\nEUR;M19;0.95\n", 2, 2},
        {"no rate", "EUR;M01;0\n", 1, 3},
        {"a fourth column", "EUR;M01;0.95;x\n", 1, 4},
        {"the bank's file with a bad day", "Date,USD,\n2026-13-01,1.05,\n", 2, 1},
        {"the bank's file with a bad rate", "Date,USD,CHF,\n2026-01-02,1.05,abc,\n", 2, 3},
        {"the bank's file with a bad heading", "Date,USD,Swiss franc,\n", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupRules rules = translating("CHF", "EUR");
        rules.rates["EUR"] = {{"M01", 0.9}};
        const GroupRules before = rules;
        auto result = import_rates(rules, c.file, year_2026);
        ASSERT_TRUE(std::holds_alternative<CsvError>(result));
        EXPECT_EQ(std::get<CsvError>(result).line, c.line);
        EXPECT_EQ(std::get<CsvError>(result).column, c.column);
        EXPECT_EQ(rules, before);
    }
    // Without a group currency even a well-formed bank file is refused, as there is nothing to
    // express its rates in.
    GroupRules without_group;
    without_group.set_currency("11", "EUR");
    EXPECT_TRUE(std::holds_alternative<CsvError>(
        import_rates(without_group, fixture("eurofxref.csv"), year_2026)));
}

} // namespace
} // namespace velukons
