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
        GroupRules rules;
        rules.strict = true;
        rules.set_share("12", 6000);
        MappingTable own;
        own.mandant_keys = {"11"};
        own.of(MappingKind::accounts) = {{"6000", "4000", "Personal"}, {"6010", "4000", ""}};
        own.of(MappingKind::cost_centres) = {{"A1", "100", "Verwaltung"}};
        MappingTable shared;
        shared.name = "Gruppe Süd";
        shared.mandant_keys = {"12", "13"};
        shared.of(MappingKind::cost_objects) = {{"700", "770", "Auftrag = Ost; \"x\""}};
        rules.tables = {own, shared};
        return rules;
    }

    ConsolidationSet read_back(QStringList* warnings = nullptr) const {
        ConsolidationSet set;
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
    EXPECT_EQ(file.read("MLIST", "M_2", "", 400).split(QChar(0xFF)).value(3), "13");
    ConsolidationSet older = with_rows();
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
    ConsolidationSet set = with_rows();
    ASSERT_TRUE(write_saveset(set, path()));
    QByteArray file = read_file(path());
    file += "[KONSREGELN]\r\nStrikt=0\r\nAnteile=3\r\nA_0=11\xFF"
            "150\r\nA_1=12\xFF"
            "0,5\r\nA_2=13\r\nTabellen=1\r\n"
            "[ZUORDNUNG_0]\r\nMandanten=1\r\nMK_0=11\r\nKonten=2\r\nKA_0=6000\r\nKA_1=6010\xFF"
            "4000\r\nKostenstellen=1\r\nKS_0=1\xFF"
            "A\r\n";
    testing::write_file(path(), file);
    QStringList warnings;
    const GroupRules rules = read_back(&warnings).rules;
    EXPECT_EQ(rules.shares, (std::map<QString, int>{{"12", 50}}));
    ASSERT_EQ(rules.tables.size(), 1u);
    EXPECT_EQ(rules.tables[0].of(MappingKind::accounts),
              (std::vector<MappingEntry>{{"6010", "4000", ""}}));
    EXPECT_TRUE(rules.tables[0].of(MappingKind::cost_centres).empty());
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
    EXPECT_EQ(warnings.size(), 4) << warnings.join('\n').toStdString();
}

TEST(GroupRules, SharesAndEntriesAreCheckedAsTheyAreEntered) {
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
    EXPECT_EQ(entry_fault(MappingKind::cost_objects, {"A1", "0", ""}), std::nullopt);
    EXPECT_EQ(entry_fault(MappingKind::accounts, {"", "1", ""}), EntryFault::number_missing);
    EXPECT_EQ(entry_fault(MappingKind::accounts, {"1", "2", QString(251, u'x')}),
              EntryFault::description_too_long);
    EXPECT_EQ(entry_fault(MappingKind::accounts, {"1", QString("2") + QChar(0xFF), ""}),
              EntryFault::separator_in_text);
}

} // namespace
} // namespace velukons
