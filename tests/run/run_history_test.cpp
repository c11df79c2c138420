// The run history beside a log: records come back as written, only the newest are kept, a record
// that cannot be read is skipped and named, and the change report compares two of them.
#include "run/change_report.h"
#include "run/run_history.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// A report also lists sources that stayed the same, so its length proves nothing; the kind of each
// source has to be looked at.
bool any_change(const ChangeReport& report) {
    return std::any_of(report.sources.begin(), report.sources.end(), [](const SourceChange& s) {
        return s.kind != SourceChange::Kind::unchanged;
    });
}

// The tests share one base record with two sources whose figures are equal, and each test changes
// a copy at the point it is about. Anything a comparison reports therefore stems from that change.
class RunHistory : public testing::SessionFixture {
protected:
    // The history is found from the log's path alone; no test here writes a log at it.
    QString log_path() const { return folder_.filePath("VELUKons.log"); }

    // The amount lands in both sources, because south is copied from north: a test that passes
    // 175.5 moves the second period of each. The finish time also shapes the record's id,
    // 2026-12-14T10:04:00.000 becoming 20261214-100400.000, so records of one test are given
    // different times.
    RunRecord record(const QString& finished, double amount_4000_q2 = 100) const {
        RunRecord r;
        r.set_path = "/sets/konzern.kno";
        r.finished = finished;
        r.outcome = "succeeded";
        r.mandant_key = "4";
        r.fiscal_year_key = "5";
        HistorySource north;
        north.mandant_text = "1 / Nord";
        north.mandant_key = "1";
        north.fiscal_year_key = "1";
        north.value_file_sha256 = "aa";
        north.totals = {{"4000", "kst", "400", 1, "31.03.2026", 50},
                        {"4000", "kst", "400", 2, "30.06.2026", amount_4000_q2}};
        // Copied before the mandant is replaced, so fiscal year, fingerprint and totals are the
        // same in both sources and only text and key tell them apart.
        HistorySource south = north;
        south.mandant_text = "2 / Süd";
        south.mandant_key = "2";
        r.sources = {north, south};
        return r;
    }

    // Writing fills in the record's id, so the record is taken by value and the copy that carries
    // the id is handed back. The default of 20 is more than any test writes, so pruning plays a
    // part only where a smaller number is passed. A failure is reported with EXPECT, since ASSERT
    // can't be used in a function that returns a value.
    RunRecord written(RunRecord r, int keep = 20) {
        QString error;
        EXPECT_TRUE(write_run_record(log_path(), r, keep, error)) << error.toStdString();
        return r;
    }
};

TEST_F(RunHistory, ARecordComesBackAsWritten) {
    const RunRecord first = written(record("2026-12-14T10:00:00.000"));
    const std::vector<RunRecord> read = read_run_records(log_path());
    // The size is asserted before the elements are indexed, so a failed read ends the test instead
    // of reaching past the end.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, first.id);
    EXPECT_EQ(read[0].set_path, "/sets/konzern.kno");
    ASSERT_EQ(read[0].sources.size(), 2u);
    EXPECT_EQ(read[0].sources[1].mandant_text, "2 / Süd");
    ASSERT_EQ(read[0].sources[1].totals.size(), 2u);
    EXPECT_EQ(read[0].sources[1].totals[1].amount, 100);
    EXPECT_EQ(read[0].sources[1].totals[1].date, "30.06.2026");
    EXPECT_EQ(read[0].sources[1].totals[1].entry, "400");
}

// The record is written field by field: every text and every amount reads back as it was.
TEST_F(RunHistory, TextsAndAmountsOfAnyKindComeBackExactly) {
    RunRecord r = record("2026-12-14T10:00:00.000");
    // Quotes, backslash, tab and a control character each need escaping in JSON text, and the last
    // character lies outside the 16-bit range, so a QString holds it as two code units that must
    // come back as a pair.
    r.set_path = QString::fromUtf8("/Sätze/\"Konzern\" \\ Nord\tS\x01\xF0\x9F\x98\x80.kno");
    r.options = {{"periodicity", "2"}, {"note", "a \"b\""}};
    // The sum is 0.30000000000000004 as a double, not 0.3. It is compared exactly below, so an
    // amount written with too few digits fails here.
    r.unproved_total = 0.1 + 0.2;
    r.sources[0].mandant_text = QString::fromUtf8("1 / Nord \xE2\x82\xAC\r\n");
    r.sources[0].totals[0].amount = -1234567.891;
    // An amount this small would turn into zero if amounts were written with a fixed few decimals.
    r.sources[0].totals[1].amount = 1e-9;
    r.sources[1].currency = "EUR";
    // The periods have a gap on purpose: rates must come back under their own period, not by
    // position.
    r.sources[1].rates = {{1, 0.9410333333}, {4, 1.0 / 3}};
    const RunRecord first = written(r);
    const std::vector<RunRecord> read = read_run_records(log_path());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].set_path, r.set_path);
    EXPECT_EQ(read[0].options, r.options);
    EXPECT_EQ(read[0].unproved_total, r.unproved_total);
    EXPECT_EQ(read[0].sources[0].mandant_text, r.sources[0].mandant_text);
    EXPECT_EQ(read[0].sources[0].totals[0].amount, -1234567.891);
    EXPECT_EQ(read[0].sources[0].totals[1].amount, 1e-9);
    EXPECT_EQ(read[0].sources[1].rates, r.sources[1].rates);
    EXPECT_EQ(read[0].sources[1].currency, "EUR");
}

TEST_F(RunHistory, OnlyTheNewestAreKept) {
    // Five records with room for three: those of minutes 10 and 11 go, those of 12, 13 and 14
    // stay. They are read back oldest first.
    for (int minute = 10; minute < 15; ++minute) {
        written(record(QString("2026-12-14T10:%1:00.000").arg(minute)), 3);
    }
    const std::vector<RunRecord> read = read_run_records(log_path());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read.front().finished, "2026-12-14T10:12:00.000");
    EXPECT_EQ(read.back().finished, "2026-12-14T10:14:00.000");
}

// The history keeps the program's own records: files of others in its folder, whatever their
// names, stay, and so does the record just written; a link is never written through. What it
// writes is its owner's alone.
TEST_F(RunHistory, OnlyOwnRecordsArePrunedAndNothingIsWrittenThroughALink) {
    const QDir history(history_folder(log_path()));
    // This write comes first because it creates the history's folder, which the foreign files
    // below need.
    written(record("2026-12-14T10:00:00.000"), 2);
    // The third name has the very form of a record's, so a name alone must not make a file the
    // program's own. None of the three may take up one of the two kept places either.
    const QStringList foreign = {"aaa.json", "zzz.json", "20261214-100030.000.json"};
    for (const QString& name : foreign) {
        testing::write_file(history.filePath(name), "notiert von Hand");
    }
    for (int minute = 1; minute < 4; ++minute) {
        written(record(QString("2026-12-14T10:0%1:00.000").arg(minute)), 2);
    }
    for (const QString& name : foreign) {
        EXPECT_TRUE(QFile::exists(history.filePath(name))) << name.toStdString();
    }
    const std::vector<RunRecord> read = read_run_records(log_path());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.back().finished, "2026-12-14T10:03:00.000");
    // Qt gives each class of user a hexadecimal digit, so 0x077 covers all rights of group and
    // others; the octal 077 would test the wrong bits.
    EXPECT_EQ(QFile::permissions(history.path()) & 0x077, 0);
    for (const QString& name : history.entryList({"2026*.json"}, QDir::Files)) {
        // The third foreign file matches the pattern too, but its rights come from the test's own
        // writing and say nothing about the history.
        if (!foreign.contains(name)) {
            EXPECT_EQ(QFile::permissions(history.filePath(name)) & 0x077, 0) << name.toStdString();
        }
    }

    const QString elsewhere = folder_.filePath("elsewhere.txt");
    testing::write_file(elsewhere, "bleibt");
    // The link sits at exactly the name a record finished at 10:04:00.000 would get. The name
    // counts as taken, so the record moves on to the suffix _2 and the link's target keeps its
    // text.
    ASSERT_TRUE(QFile::link(elsewhere, history.filePath("20261214-100400.000.json")));
    RunRecord linked = record("2026-12-14T10:04:00.000");
    QString error;
    EXPECT_TRUE(write_run_record(log_path(), linked, 2, error));
    EXPECT_EQ(testing::read_file(elsewhere), "bleibt");
    EXPECT_EQ(linked.id, "20261214-100400.000_2");
}

TEST_F(RunHistory, ARecordThatCannotBeReadIsSkippedAndNamed) {
    written(record("2026-12-14T10:00:00.000"));
    const QDir history(history_folder(log_path()));
    // Four kinds of damage under names of the right form: JSON cut off in the middle, valid JSON
    // that is no object, an object with a format of 0, and bytes that are no text. The last needs
    // its length given, since its first byte is zero and would end a C string at once.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"20261214-100001.000.json", "{\"format\": 1, \"sources\": [{\"mandant\""},
        {"20261214-100002.000.json", "[1, 2, 3]"},
        {"20261214-100003.000.json", "{\"format\": 0, \"sources\": []}"},
        {"20261214-100004.000.json", QByteArray("\x00\xff\xfe", 3)},
    };
    for (const auto& [name, bytes] : damaged) {
        testing::write_file(history.filePath(name), bytes);
    }
    QStringList skipped;
    const std::vector<RunRecord> read = read_run_records(log_path(), &skipped);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(skipped.size(), 4);
}

TEST_F(RunHistory, AHistoryThatCannotBeWrittenSaysSoAndLeavesNoHalfRecord) {
    // A file where the history's folder would be.
    testing::write_file(history_folder(log_path()), "kein Ordner");
    RunRecord r = record("2026-12-14T10:00:00.000");
    QString error;
    EXPECT_FALSE(write_run_record(log_path(), r, 20, error));
    EXPECT_FALSE(error.isEmpty());
    // Reading where the folder should be but isn't gives an empty history, not an error.
    EXPECT_TRUE(read_run_records(log_path()).empty());
}

TEST_F(RunHistory, TheChangeReportNamesTheSourceAccountAndPeriodThatMoved) {
    const RunRecord before = record("2026-12-14T10:00:00.000");
    RunRecord after = record("2026-12-14T11:00:00.000");
    // The two records differ in their finish time, which is not a change of any source.
    EXPECT_FALSE(any_change(compare_runs(before, after)));

    // The sources go from north, south to south, west. South moves from second place to first, so
    // it must be matched by its mandant and not by position. The report follows the later run's
    // order and puts the removed north last.
    after.sources[1].totals[1].amount = 175.5;
    after.sources[1].value_file_sha256 = "bb";
    HistorySource west = after.sources[0];
    west.mandant_text = "3 / West";
    west.mandant_key = "3";
    after.sources.push_back(west);
    after.sources.erase(after.sources.begin());
    const ChangeReport report = compare_runs(before, after);
    ASSERT_TRUE(any_change(report));
    ASSERT_EQ(report.sources.size(), 3u);
    EXPECT_EQ(report.sources[0].mandant_text, "2 / Süd");
    EXPECT_EQ(report.sources[0].kind, SourceChange::Kind::changed);
    // South's first period stays at 50 in both runs and so is not listed.
    ASSERT_EQ(report.sources[0].changes.size(), 1u);
    const TotalChange& moved = report.sources[0].changes[0];
    EXPECT_EQ(std::tuple(moved.account, moved.period, moved.before, moved.after),
              std::tuple(QString("4000"), 2, 100.0, 175.5));
    EXPECT_EQ(report.sources[1].kind, SourceChange::Kind::added);
    EXPECT_EQ(report.sources[2].mandant_text, "1 / Nord");
    EXPECT_EQ(report.sources[2].kind, SourceChange::Kind::removed);
}

// A source that booked by other group rules is a changed source, said as such, also where its
// figures came out the same; the rules' fingerprint comes back from the record.
TEST_F(RunHistory, AChangeOfTheRulesIsSaidAsSuch) {
    RunRecord before = record("2026-12-14T10:00:00.000");
    before.sources[0].rules_sha256 = "r1";
    const RunRecord read_back = written(before);
    EXPECT_EQ(read_run_records(log_path()).at(0).sources[0].rules_sha256, "r1");
    // The totals equal those of the earlier record; r1 against r2 alone makes the source a changed
    // one, with an empty list of changes.
    RunRecord after = record("2026-12-14T11:00:00.000");
    after.sources[0].rules_sha256 = "r2";
    const ChangeReport report = compare_runs(before, after);
    EXPECT_EQ(report.sources[0].kind, SourceChange::Kind::changed);
    EXPECT_TRUE(report.sources[0].rules_changed);
    EXPECT_TRUE(report.sources[0].changes.empty());
    EXPECT_EQ(report.sources[1].kind, SourceChange::Kind::unchanged);
    const QStringList lines = change_report_lines(report);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith("1 / Nord: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" (L39/7)")) << lines[0].toStdString();
}

// A rate is kept per period of a translated source; a changed one is named with its period, and a
// source in another currency is another rule, not a changed rate.
TEST_F(RunHistory, AChangedRateIsSaidAsSuchWithItsPeriod) {
    RunRecord before = record("2026-12-14T10:00:00.000");
    before.sources[0].currency = "EUR";
    before.sources[0].rates = {{1, 0.95}, {2, 0.96}};
    written(before);
    const HistorySource read_back = read_run_records(log_path()).at(0).sources[0];
    EXPECT_EQ(read_back.currency, "EUR");
    EXPECT_EQ(read_back.rates, (std::map<int, double>{{1, 0.95}, {2, 0.96}}));
    EXPECT_TRUE(read_run_records(log_path()).at(0).sources[1].currency.isEmpty());

    RunRecord after = record("2026-12-14T11:00:00.000");
    after.sources[0].currency = "EUR";
    // Period 1 keeps 0.95 and is left out, period 2 goes from 0.96 to 0.97, and period 3 is new. A
    // missing rate is held as 0.0 and printed as a dash.
    after.sources[0].rates = {{1, 0.95}, {2, 0.97}, {3, 0.98}};
    const ChangeReport report = compare_runs(before, after);
    EXPECT_EQ(report.sources[0].kind, SourceChange::Kind::changed);
    ASSERT_EQ(report.sources[0].rates_changed.size(), 2u);
    EXPECT_EQ(report.sources[0].rates_changed[0].period, 2);
    EXPECT_EQ(report.sources[0].rates_changed[1].before, 0.0);
    const QStringList lines = change_report_lines(report);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "  L41/5 EUR L32/12 2: L33/7 0,96, L33/8 0,97") << lines[1].toStdString();
    EXPECT_EQ(lines[2], "  L41/5 EUR L32/12 3: L33/7 -, L33/8 0,98") << lines[2].toStdString();

    // The rates still differ in periods 2 and 3, but EUR and USD rates are not set against each
    // other.
    after.sources[0].currency = "USD";
    EXPECT_TRUE(compare_runs(before, after).sources[0].rates_changed.empty());
}

// A move between cost centres leaves the account's total as it was: the report sees it at the
// proof's grain, and sums it away only where asked to, or where a record knows no more.
TEST_F(RunHistory, AMoveBetweenCostCentresIsAChangeAtTheProofsGrain) {
    const RunRecord before = record("2026-12-14T10:00:00.000");
    RunRecord after = record("2026-12-14T11:00:00.000");
    // Entry 400 falls from 100 to 0 and entry 300 rises from 0 to 100, which makes two changes.
    // Account 4000 still has 100 in period 2.
    after.sources[0].totals[1].amount = 0;
    after.sources[0].totals.push_back({"4000", "kst", "300", 2, "30.06.2026", 100});

    const ChangeReport by_entry = compare_runs(before, after);
    ASSERT_EQ(by_entry.sources[0].kind, SourceChange::Kind::changed);
    ASSERT_EQ(by_entry.sources[0].changes.size(), 2u);
    QStringList lines = change_report_lines(by_entry);
    EXPECT_TRUE(lines.contains("  L31/14 4000, L32/14 kst, L32/15 300, L32/12 2 (30.06.2026): "
                               "L33/7 0,00, L33/8 100,00, L32/4 100,00"))
        << lines.join('\n').toStdString();
    // The last three CSV columns are before, after and difference: 100,00, 0,00 and -100,00.
    ASSERT_TRUE(write_change_csv(folder_.filePath("changes.csv"), by_entry));
    EXPECT_TRUE(testing::read_file(folder_.filePath("changes.csv"))
                    .contains("1 / Nord;L33/3;4000;kst;400;2;30.06.2026;100,00;0,00;-100,00"));

    EXPECT_FALSE(any_change(compare_runs(before, after, ChangeGrain::account)));
    // With kind and entry emptied, the earlier record knows its first source by account only. The
    // later one is summed to match, 0 + 100 against 100, although the finer grain is still the one
    // asked for.
    RunRecord per_account = before;
    for (HistoryTotal& total : per_account.sources[0].totals) {
        total.kind = {};
        total.entry = {};
    }
    EXPECT_FALSE(any_change(compare_runs(per_account, after)));
}

// The log shows the largest changes and leaves the rest to the CSV file; the command line, which
// writes none, shows them all.
TEST_F(RunHistory, TheLogShortensTheReportAndTheCommandLineDoesNot) {
    const RunRecord before = record("2026-12-14T10:00:00.000");
    RunRecord after = record("2026-12-14T11:00:00.000");
    // Twelve new accounts, 5000 to 5011, give twelve changes. The short report closes with a line
    // counting the 2 it leaves out; the full one has no such line.
    for (int account = 0; account < 12; ++account) {
        after.sources[0].totals.push_back(
            {QString::number(5000 + account), "kst", "400", 1, "31.03.2026", 10.0 + account});
    }
    const ChangeReport report = compare_runs(before, after);
    EXPECT_TRUE(change_report_lines(report).contains("  L33/14 2"));
    const QStringList every = change_report_lines(report, true);
    EXPECT_EQ(every.filter("  L31/14 ").size(), 12);
    EXPECT_TRUE(every.filter("L33/14").isEmpty());
}

TEST_F(RunHistory, ThePreviousRunIsTheLastSuccessOfTheSameSetAndMandant) {
    std::vector<RunRecord> records;
    // Each later record fails one condition: that of 10:00 has another mandant, that of 11:00 did
    // not succeed. Taking simply the newest would give the wrong one.
    for (const auto& [finished, outcome, mandant] :
         {std::tuple{"2026-12-14T09:00:00.000", "succeeded", "4"},
          std::tuple{"2026-12-14T10:00:00.000", "succeeded", "9"},
          std::tuple{"2026-12-14T11:00:00.000", "booking_failed", "4"}}) {
        RunRecord r = record(finished);
        r.outcome = outcome;
        r.mandant_key = mandant;
        records.push_back(written(r));
    }
    const RunRecord now = written(record("2026-12-14T12:00:00.000"));
    const RunRecord* previous = previous_run(records, now);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->finished, "2026-12-14T09:00:00.000");
}

// The run's comparison reads the earlier record's totals only as it compares each source: they
// give the same report as a record read whole, and a record that changed meanwhile gives none
// rather than a wrong one.
TEST_F(RunHistory, TotalsLeftInTheFileCompareAsTotalsReadWholeOrNotAtAll) {
    written(record("2026-12-14T10:00:00.000", 100));
    const RunRecord now = written(record("2026-12-14T11:00:00.000", 175.5));
    const std::optional<RunRecord> earlier = previous_run_of(log_path(), now);
    ASSERT_TRUE(earlier);
    // Empty totals here mean that they were left in the file, not that the source had none;
    // without this check the test could pass on a record read whole.
    ASSERT_TRUE(earlier->sources[0].totals.empty());
    const std::vector<RunRecord> whole = read_run_records(log_path());
    const ChangeReport lazily = compare_runs(*earlier, now);
    // Records are read oldest first, so the first is the one finished at 10:00, the same run as
    // the earlier record above.
    const ChangeReport read_whole = compare_runs(whole[0], now);
    ASSERT_EQ(lazily.sources.size(), read_whole.sources.size());
    for (std::size_t i = 0; i < lazily.sources.size(); ++i) {
        ASSERT_EQ(lazily.sources[i].changes.size(), 1u);
        EXPECT_EQ(lazily.sources[i].changes[0].before, read_whole.sources[i].changes[0].before);
        EXPECT_EQ(lazily.sources[i].changes[0].after, 175.5);
    }
    // A record's file is named after its id. Half of it is cut away after the earlier record was
    // fetched, so the next comparison goes back to a file that no longer parses and throws instead
    // of taking the missing totals for zero.
    const QString file = QDir(history_folder(log_path())).filePath(earlier->id + ".json");
    QByteArray text = testing::read_file(file);
    text.truncate(text.size() / 2);
    testing::write_file(file, text);
    EXPECT_THROW(compare_runs(*earlier, now), UnreadableRecord);
}

} // namespace
} // namespace velukons
