/*
 * Writes group consolidation rules into a set file, reads them back and compares, then checks how
 * typed texts for these rules are parsed, formatted and refused. The file tests share one path: a
 * set is built from fixed sources, saved and reopened, and equality of the whole rules object
 * decides the outcome. Tests on damaged input save a set without rules first and append
 * hand-written sections to its bytes, so only the rules are bad. The remaining tests need no file
 * and work through tables of inputs with their expected values.
 */
#include "platform/ini_profile.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "set/group_rules.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

using testing::read_file;

class GroupRulesFile : public testing::SessionFixture {
protected:
    QString path(const char* name = "set.kno") const { return folder_.filePath(name); }

    static ConsolidationSet with_rows() {
        // Source keys 11, 12 and 13 are the ones the rules below refer to, so shares, currencies,
        // tables and eliminations all point at listed sources.
        ConsolidationSet set;
        set.target_name1 = "Konzern";
        for (const char* key : {"11", "12", "13"}) {
            SourceMandant source;
            source.mandant_text = QStringLiteral("Firma %1").arg(key);
            source.mandant_key = key;
            set.source_mandants.push_back(source);
        }
        return set;
    }

    static GroupRules some_rules() {
        // Values differ from one another, and optional parts appear both filled and empty, so that
        // a field lost or swapped between writing and reading breaks the comparison.
        GroupRules rules;
        rules.strict = true;
        // Shares are kept in hundredths of a percent: 6000 is 60.00.
        rules.set_share("12", 6000);
        // A table without a name belongs to its one source, while the named one below serves two;
        // both kinds have to survive the file.
        MappingTable own;
        own.mandant_keys = {"11"};
        own.of(MappingKind::accounts) = {{"6000", "4000", "Personal"}, {"6010", "4000", ""}};
        own.of(MappingKind::cost_centres) = {{"A1", "100", "Verwaltung"}};
        MappingTable shared;
        shared.name = "Gruppe Süd";
        shared.mandant_keys = {"12", "13"};
        // Equals sign, semicolon and quotes have a meaning of their own in ini files, so this
        // description shows that they come back as plain text.
        shared.of(MappingKind::cost_objects) = {{"700", "770", "Auftrag = Ost; \"x\""}};
        rules.tables = {own, shared};
        rules.group_currency = "CHF";
        rules.set_currency("11", "EUR");
        // Source 13 carries the group's own currency and source 12 none at all; the two cases must
        // stay distinct after reading.
        rules.set_currency("13", "CHF");
        // The yearly rate has ten significant digits, as many as a rate's text keeps. One digit
        // more would be rounded on the way out and the comparison would fail.
        rules.rates["EUR"] = {{"M01", 0.9512}, {"Q1", 0.95}, {"Y", 0.9371234567}};
        rules.rates["USD"] = {{"H2", 0.000123456789}};
        // An empty third or fourth field leaves the cost centre or cost object open. Empty fields
        // at the end of a side must still be read as fields, or the second side would shift.
        rules.eliminations.rules = {{{"11", "8400", "", "700"}, {"12", "4711", "100", ""}},
                                    {{"12", "8400", "", ""}, {"13", "4711", "", ""}}};
        rules.eliminations.tolerance_cents = 1050;
        rules.eliminations.treatment = DifferenceTreatment::booked;
        rules.eliminations.difference_account = "4999";
        rules.eliminations.booking_text = "Eliminierung = Konzern; \"intern\"";
        return rules;
    }

    ConsolidationSet read_back(QStringList* warnings = nullptr) const {
        ConsolidationSet set;
        // A function that returns a value cannot use the ASSERT macros, so a failed open marks the
        // test as failed and the caller goes on with whatever the set holds.
        EXPECT_TRUE(open_saveset(path(), set, warnings));
        return set;
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(GroupRulesFile, RulesComeBackWhole) {
    ConsolidationSet set = with_rows();
    set.rules = some_rules();
    ASSERT_TRUE(write_saveset(set, path()));
    QStringList warnings;
    EXPECT_EQ(read_back(&warnings).rules, set.rules);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(GroupRulesFile, ASetWithoutRulesIsWrittenAsBeforeAndRulesRemovedLeaveNoTrace) {
    const ConsolidationSet plain = with_rows();
    ASSERT_TRUE(write_saveset(plain, path("plain.kno")));
    const QByteArray before = read_file(path("plain.kno"));
    EXPECT_FALSE(before.contains("KONSREGELN"));

    ConsolidationSet ruled = plain;
    ruled.rules = some_rules();
    ASSERT_TRUE(write_saveset(ruled, path()));
    const QByteArray with_rules = read_file(path());
    // The set's own sections keep their bytes; the rules follow them.
    EXPECT_TRUE(with_rules.startsWith(before));
    // The plain set goes over the file that holds rules, so a writer that only added or replaced
    // keys would leave the old rule sections behind and the bytes would differ.
    ASSERT_TRUE(write_saveset(plain, path()));
    EXPECT_EQ(read_file(path()), before);
}

TEST_F(GroupRulesFile, AReaderThatKnowsNoRulesReadsTheSetAsBefore) {
    ConsolidationSet set = with_rows();
    set.rules = some_rules();
    ASSERT_TRUE(write_saveset(set, path()));
    // What an older program reads: its keys, key by key, and nothing of the rules' sections.
    const IniDocument file(path());
    EXPECT_EQ(file.read("HDR", "NrMan", "", 400), "3");
    // Rows count from 0, so M_2 is the third source, and its key is the fourth of the fields that
    // byte 0xFF separates.
    EXPECT_EQ(file.read("MLIST", "M_2", "", 400).split(QChar(0xFF)).value(3), "13");
    ConsolidationSet older = with_rows();
    // Source 13 leaves the list while the rules still name it. Neither saving nor reading may
    // prune rules whose source is not listed.
    older.source_mandants.pop_back();
    older.rules = set.rules;
    ASSERT_TRUE(write_saveset(older, path()));
    EXPECT_EQ(read_back().rules, set.rules);
}

TEST_F(GroupRulesFile, ShrinkingTablesLeaveNoStaleEntries) {
    ConsolidationSet set = with_rows();
    set.rules = some_rules();
    ASSERT_TRUE(write_saveset(set, path()));
    set.rules.tables.pop_back();
    // With one of two tables and one of two account entries gone, the highest remaining index is 0
    // in both lists, so any key or section numbered 1 would be a leftover.
    set.rules.tables[0].of(MappingKind::accounts).pop_back();
    ASSERT_TRUE(write_saveset(set, path()));
    const QByteArray file = read_file(path());
    EXPECT_FALSE(file.contains("ZUORDNUNG_1"));
    EXPECT_FALSE(file.contains("KA_1="));
    EXPECT_EQ(read_back().rules, set.rules);
}

TEST_F(GroupRulesFile, ThousandsOfEntriesReadBack) {
    ConsolidationSet set = with_rows();
    MappingTable table;
    table.mandant_keys = {"11"};
    // Account numbers run from 100000 to 119999 without a duplicate, while the group accounts
    // repeat after every 50 entries.
    for (int i = 0; i < 20000; ++i) {
        table.of(MappingKind::accounts)
            .push_back({QString::number(100000 + i), QString::number(4000 + i % 50), QString()});
    }
    // A table shared by hundreds of sources: more keys than one value of the file holds.
    MappingTable shared;
    shared.name = "Konzern";
    for (int i = 0; i < 400; ++i) {
        shared.mandant_keys << QString::number(1000 + i);
    }
    set.rules.tables = {table, shared};
    ASSERT_TRUE(write_saveset(set, path()));
    EXPECT_EQ(read_back().rules, set.rules);
}

TEST_F(GroupRulesFile, WhatCannotBeTakenIsLeftOutWithAWarning) {
    // The set must have no rules here: saving it then writes no KONSREGELN section, and the one
    // appended below is the only one in the file.
    ConsolidationSet set = with_rows();
    ASSERT_TRUE(write_saveset(set, path()));
    QByteArray file = read_file(path());
    // The literals are split after \xFF because a hex escape takes in every hex digit that
    // follows: "\xFF" and "150" written together would be read as one number too large for a char.
    file += "[KONSREGELN]\r\nStrikt=0\r\nAnteile=3\r\nA_0=11\xFF"
            "150\r\nA_1=12\xFF"
            "0,5\r\nA_2=13\r\nTabellen=1\r\n"
            "[ZUORDNUNG_0]\r\nMandanten=1\r\nMK_0=11\r\nKonten=2\r\nKA_0=6000\r\nKA_1=6010\xFF"
            "4000\r\nKostenstellen=1\r\nKS_0=1\xFF"
            "A\r\n";
    testing::write_file(path(), file);
    QStringList warnings;
    const GroupRules rules = read_back(&warnings).rules;
    // The 150 percent of source 11 exceeds 100 and source 13 has no value, so only 12 remains, its
    // 0,5 percent kept as 50.
    EXPECT_EQ(rules.shares, (std::map<QString, int>{{"12", 50}}));
    ASSERT_EQ(rules.tables.size(), 1u);
    EXPECT_EQ(rules.tables[0].of(MappingKind::accounts),
              (std::vector<MappingEntry>{{"6010", "4000", ""}}));
    EXPECT_TRUE(rules.tables[0].of(MappingKind::cost_centres).empty());
    // One warning for each entry left out: A_0, A_2, KA_0 without a group account, and KS_0 with a
    // group cost centre that is no number.
    EXPECT_EQ(warnings.size(), 4) << warnings.join('\n').toStdString();
}

// A damaged file whose counts claim millions of entries it does not hold reads what it holds.
TEST_F(GroupRulesFile, CountsBeyondTheFileStopAtTheFirstMissingKey) {
    ConsolidationSet set = with_rows();
    ASSERT_TRUE(write_saveset(set, path()));
    QByteArray file = read_file(path());
    file += "[KONSREGELN]\r\nAnteile=30000\r\nA_0=11\xFF"
            "50\r\nTabellen=30000\r\n"
            "[ZUORDNUNG_0]\r\nMandanten=30000\r\nMK_0=11\r\nKonten=9999999\r\nKA_0=1\xFF"
            "2\r\n";
    testing::write_file(path(), file);
    QStringList warnings;
    const GroupRules rules = read_back(&warnings).rules;
    EXPECT_EQ(rules.shares, (std::map<QString, int>{{"11", 5000}}));
    ASSERT_EQ(rules.tables.size(), 1u);
    EXPECT_EQ(rules.tables[0].mandant_keys, QStringList{"11"});
    EXPECT_EQ(rules.tables[0].of(MappingKind::accounts),
              (std::vector<MappingEntry>{{"1", "2", ""}}));
    // Four counts claim more than the file holds, for shares, tables, source keys and accounts.
    // Four warnings in all mean that the missing keys are not reported one by one.
    EXPECT_EQ(warnings.size(), 4) << warnings.join('\n').toStdString();
}

TEST_F(GroupRulesFile, RatesThatCannotBeTakenAreLeftOutWithAWarning) {
    ConsolidationSet set = with_rows();
    ASSERT_TRUE(write_saveset(set, path()));
    QByteArray file = read_file(path());
    file += "[KONSREGELN]\r\nWaehrung=chf\r\nWaehrungen=2\r\nW_0=11\xFF"
            "EUR\r\nW_1=12\xFF"
            "Euro\r\n[KURSE]\r\nKurse=5\r\nK_0=EUR\xFFM01\xFF"
            "0,95\r\nK_1=EUR\xFFM19\xFF"
            "1\r\nK_2=EUR\xFFQ1\xFF"
            "0\r\nK_3=EUR\xFFQ2\r\n";
    testing::write_file(path(), file);
    QStringList warnings;
    const GroupRules rules = read_back(&warnings).rules;
    // In the file a lower-case code is refused, not turned into capitals.
    EXPECT_EQ(rules.group_currency, "");
    EXPECT_EQ(rules.currencies, (std::map<QString, QString>{{"11", "EUR"}}));
    EXPECT_EQ(rules.rates, (CurrencyRates{{"EUR", {{"M01", 0.95}}}}));
    // Five warnings are for chf, Euro, the period M19, the rate 0 and the entry without a rate.
    // The sixth comes from the count: Kurse claims five entries, but the keys end at K_3.
    EXPECT_EQ(warnings.size(), 6) << warnings.join('\n').toStdString();
}

// A rule the run would book without is never dropped: it is kept as it stands, written back so,
// and the run refuses the set until it is mended; a section whose cost centre is gone keeps its
// rules too, and its settings are what the run refuses.
TEST_F(GroupRulesFile, EliminationRulesThatCannotBeTakenAreKeptAsTheyStandWithAWarning) {
    ConsolidationSet set = with_rows();
    ASSERT_TRUE(write_saveset(set, path()));
    const QByteArray written = read_file(path());
    // The first rule has the same source on both sides, the second stops after two of its eight
    // fields.
    const QByteArray unreadable[] = {"11\xFF"
                                     "8400\xFF\xFF\xFF"
                                     "11\xFF"
                                     "4711\xFF\xFF",
                                     "11\xFF"
                                     "8400"};
    testing::write_file(path(), written +
                                    "[ELIMINIERUNG]\r\nKostenstelle=\r\nToleranz=-1\r\nRegeln=3\r\n"
                                    "R_0=11\xFF"
                                    "8400\xFF\xFF\xFF"
                                    "12\xFF"
                                    "4711\xFF\xFF\r\nR_1=" +
                                    unreadable[0] + "\r\nR_2=" + unreadable[1] + "\r\n");
    QStringList warnings;
    ConsolidationSet damaged = read_back(&warnings);
    const Eliminations& read = damaged.rules.eliminations;
    EXPECT_EQ(read.rules,
              (std::vector<EliminationRule>{{{"11", "8400", "", ""}, {"12", "4711", "", ""}}}));
    EXPECT_EQ(read.unreadable_rules.size(), 2);
    EXPECT_TRUE(read.cost_centre.isEmpty());
    // A negative tolerance falls back to 0, the strictest value, so a damaged number cannot let a
    // difference pass.
    EXPECT_EQ(read.tolerance_cents, 0);
    EXPECT_EQ(warnings.size(), 3) << warnings.join('\n').toStdString();
    EXPECT_EQ(settings_fault(read), EliminationFault::side_missing);

    // Written again (by a run's end or the editor), nothing of the damaged rules is lost.
    ASSERT_TRUE(write_saveset(damaged, path()));
    const QByteArray again = read_file(path());
    for (const QByteArray& rule : unreadable) {
        // The equals sign and line end make this match a whole value. Without the line end the
        // short rule would also be found at the start of the longer ones, which begin with the
        // same two fields.
        EXPECT_TRUE(again.contains("=" + rule + "\r\n")) << again.toStdString();
    }
    EXPECT_EQ(read_back().rules.eliminations, read);
}

TEST(GroupRules, EliminationsAreCheckedAsTheyAreEntered) {
    // Tolerances are kept in cents, so 12,5 becomes 1250. Point and comma both work and blanks
    // around the number are ignored, but a third decimal is refused, not rounded.
    const std::vector<std::pair<const char*, std::optional<qint64>>> tolerances = {
        {"0", 0}, {"0.05", 5}, {"12,5", 1250}, {" 3 ", 300}, {"-1", {}}, {"0.005", {}}, {"x", {}}};
    for (const auto& [text, cents] : tolerances) {
        EXPECT_EQ(parse_tolerance(text), cents) << text;
    }
    EXPECT_EQ(tolerance_text(1250), "12.50");
    const EliminationSide a{"11", "8400", "", ""};
    const EliminationSide b{"12", "4711", "100", ""};
    EXPECT_EQ(elimination_fault({a, b}), std::nullopt);
    EXPECT_EQ(elimination_fault({a, {"11", "4711", "", ""}}), EliminationFault::same_source);
    EXPECT_EQ(elimination_fault({a, {"12", "", "", ""}}), EliminationFault::side_missing);
    EXPECT_EQ(elimination_fault({a, {"12", QString(51, u'1'), "", ""}}),
              EliminationFault::text_too_long);
    // A line stands on a cost centre or a cost object: a side naming both would match neither.
    EXPECT_EQ(elimination_fault({a, {"12", "4711", "100", "700"}}),
              EliminationFault::centre_and_object);
    // Two rules that would take out the same line of a source.
    const EliminationSide on_object{"12", "4711", "", "700"};
    // Expected pairs are positions in the rule list, counted from 0. Centre 100 does not meet
    // object 700 or centre 200, but a side naming neither covers the whole account and so meets
    // centre 100. In the last case the shared side belongs to the first and third rule, giving 0
    // and 2.
    const struct {
        std::vector<EliminationRule> rules;
        std::optional<std::pair<std::size_t, std::size_t>> overlap;
    } overlaps[] = {
        {{{a, b}, {{"13", "1", "", ""}, on_object}}, std::nullopt},
        {{{a, b}, {{"13", "1", "", ""}, {"12", "4711", "200", ""}}}, std::nullopt},
        {{{a, b}, {{"13", "1", "", ""}, {"12", "4711", "", ""}}},
         std::pair<std::size_t, std::size_t>{0, 1}},
        {{{a, b}, {{"13", "1", "", ""}, b}}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{{a, on_object}, {{"13", "1", "", ""}, {"14", "2", "", ""}}, {a, {"13", "2", "", ""}}},
         std::pair<std::size_t, std::size_t>{0, 2}},
    };
    for (const auto& c : overlaps) {
        EXPECT_EQ(overlapping_rules(c.rules), c.overlap);
    }
    Eliminations settings;
    EXPECT_EQ(settings_fault(settings), std::nullopt);
    // Booking the difference needs an account to book it on, so the same settings that passed
    // above now lack one.
    settings.treatment = DifferenceTreatment::booked;
    EXPECT_EQ(settings_fault(settings), EliminationFault::side_missing);
    settings.difference_account = "4999";
    settings.cost_centre = "0";
    EXPECT_EQ(settings_fault(settings), EliminationFault::not_a_cost_centre);
}

TEST(GroupRules, CurrenciesPeriodsAndRatesAreCheckedAsTheyAreEntered) {
    for (const char* code : {"CHF", "EUR"}) {
        EXPECT_TRUE(is_currency_code(code)) << code;
    }
    for (const char* code : {"chf", "EU", "EURO", "", "E1R"}) {
        EXPECT_FALSE(is_currency_code(code)) << code;
    }
    // Each row gives the typed text, its periodicity and period, and the code written back. Small
    // letters are taken, a bare number counts as a month, and J is read as Y.
    const std::vector<std::tuple<const char*, int, int, const char*>> periods = {
        {"M01", 1, 1, "M01"}, {"m18", 1, 18, "M18"}, {"3", 1, 3, "M03"}, {"Q6", 2, 6, "Q6"},
        {"H3", 3, 3, "H3"},   {"Y", 4, 1, "Y"},      {"J", 4, 1, "Y"}};
    for (const auto& [text, periodicity, period, code] : periods) {
        const auto parsed = parse_rate_period(text);
        // The assertion ends the test here, because the lines below read through the optional.
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->periodicity, periodicity) << text;
        EXPECT_EQ(parsed->period, period) << text;
        EXPECT_EQ(rate_period_code(periodicity, period), code) << text;
    }
    // The first three lie one past the highest period of their kind: 18, 6 and 3, each of which
    // spans eighteen months.
    for (const char* text : {"M19", "Q7", "H4", "M0", "X1", ""}) {
        EXPECT_FALSE(parse_rate_period(text)) << text;
    }
    // A rate must be above 0 and written in plain digits; 1e3 is refused although it is a number
    // in exponent form.
    const std::vector<std::pair<const char*, std::optional<double>>> rates = {
        {"0.95", 0.95}, {"0,95", 0.95}, {"158", 158.0}, {"0", {}},
        {"-1", {}},     {"1e3", {}},    {"", {}},       {"x", {}}};
    for (const auto& [text, rate] : rates) {
        EXPECT_EQ(parse_rate(text), rate) << text;
    }
    // Ten significant digits, so that what is written reads back as it was kept.
    EXPECT_EQ(rate_text(0.93712345678912), "0.9371234568");
    EXPECT_EQ(rate_text(100), "100");
    // Small rates have to be written as plain decimals too, since parse_rate refuses the exponent
    // form and could not read such a text back.
    EXPECT_EQ(rate_text(0.000123456789), "0.000123456789");
    EXPECT_EQ(rate_text(16234.5678912), "16234.56789");
    for (const double rate : {0.93712345678912, 16234.5678912, 1.0 / 3}) {
        // Exact equality of doubles is meant: kept_rate has to yield the very number that comes
        // from the text. One third, for example, has no finite decimal form and is cut to ten
        // digits.
        EXPECT_EQ(parse_rate(rate_text(rate)), kept_rate(rate)) << rate;
    }
}

TEST(GroupRules, SharesAndEntriesAreCheckedAsTheyAreEntered) {
    // The accepted range runs from 0.01 to 100 percent, kept as 1 to 10000. Unlike a tolerance, a
    // share of 0 is refused.
    const std::vector<std::pair<const char*, std::optional<int>>> shares = {
        {"60", 6000},   {"60.5", 6050}, {"60,25", 6025}, {" 100 ", 10000}, {"0.01", 1}, {"0", {}},
        {"100.01", {}}, {"60.123", {}}, {"-5", {}},      {"", {}},         {"abc", {}}};
    for (const auto& [text, share] : shares) {
        EXPECT_EQ(parse_share(text), share) << text;
    }
    EXPECT_EQ(share_text(6000), "60.00");
    EXPECT_EQ(share_text(5), "0.05");
    EXPECT_EQ(entry_fault(MappingKind::cost_centres, {"A1", "0", ""}),
              EntryFault::not_a_cost_centre);
    // The same 0 that is refused as a group cost centre is valid as a group cost object, so the
    // check depends on the kind of mapping.
    EXPECT_EQ(entry_fault(MappingKind::cost_objects, {"A1", "0", ""}), std::nullopt);
    EXPECT_EQ(entry_fault(MappingKind::accounts, {"", "1", ""}), EntryFault::number_missing);
    EXPECT_EQ(entry_fault(MappingKind::accounts, {"1", "2", QString(251, u'x')}),
              EntryFault::description_too_long);
    // Character 0xFF separates the fields of a value in the file, so an account containing it
    // would be read back as two fields.
    EXPECT_EQ(entry_fault(MappingKind::accounts, {"1", QString("2") + QChar(0xFF), ""}),
              EntryFault::separator_in_text);
}

} // namespace
} // namespace velukons
