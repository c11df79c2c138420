/*
 * Checks how a consolidation set travels between memory and its sectioned text file, and which
 * sets may be used at all. The file tests fill a ConsolidationSet or write raw bytes, pass them
 * through write_saveset and open_saveset, then compare either the bytes on disk or the set read
 * back. Further tests feed sets to check_saveset, whose refusals arrive as messages in the
 * scripted front end. The password tests work on strings and depend on a key held in the registry,
 * and the login tests stay in memory. Rows, passwords and limits meet in one rule: what is written
 * must be read back whole.
 */
#include "common/settings_store.h"
#include "scripted_front_end.h"
#include "session_fixture.h"
#include "set/password_scrambling.h"
#include "set/set_file.h"
#include "set/source_row.h"
#include "set/stored_login.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

using testing::read_file;
using testing::write_file;

class SetFile : public testing::SessionFixture {
protected:
    // Calls without a name give the same file, so a second write within a test meets what the
    // first one left there.
    QString path(const char* name = "set.kno") const { return folder_.filePath(name); }

    // Reads into a fresh set, so a value that was never stored cannot seem to have come back.
    // EXPECT is used because gtest's ASSERT macros cannot return from a function with a result;
    // after a failed open the caller still gets a set and goes on.
    ConsolidationSet read_back(const QString& file, QStringList* warnings = nullptr) {
        ConsolidationSet set;
        EXPECT_TRUE(open_saveset(file, set, warnings));
        return set;
    }

    // The "1" in consolidate_cost_units is part of the row's stored text and counts towards its
    // length.
    static SourceMandant row(const QString& name) {
        SourceMandant s;
        s.mandant_text = name;
        s.consolidate_cost_units = "1";
        return s;
    }

    // Scrambling a password takes its key from the registry (PasswordKey under basedata_key), so
    // the tests here that store a password depend on this as well.
    testing::TemporaryRegistry registry_;
    // Holds the messages check_saveset raises, in place of a dialog. They pile up until cleared,
    // so a test with several cases must empty the list between them.
    testing::ScopedScriptedFrontEnd front_end_;
};

// The exact header of a new set, compared byte for byte: key order, CRLF line ends and the single
// byte E4 for "ä" all count. Logscr=1 and Periodcode=2 are the entries that start neither empty
// nor at 0. The text ends inside [HDR], so a test can append further header keys to it.
const QByteArray empty_header =
    "[HDR]\r\nMBez1=\r\nMBez2=\r\nMoWrite=0\r\nBuchungsdetail=0\r\nKontolog=0\r\n"
    "Konsperiode=0\r\nBudget=0\r\nLogName=0\r\nLogPW=0\r\nLog=0\r\nLogscr=1\r\nNullKonto=0\r\n"
    "NullTotal=0\r\nNullUmlagen=0\r\nLogPath=\r\nLogNameT=\r\nLogPT=\r\nDbeg=\r\nDend=\r\n"
    "Dkons=\r\nVELUMandKey=\r\nVELUGjKey=\r\nPeriodizit\xE4t=\r\nPeriodcode=2\r\nKonstime=\r\n"
    "Konstime1=\r\nKonsduration=\r\nKonsStatus=\r\nNRPeriod=\r\nDBProfileName=\r\n"
    "DBProfile=0\r\nKonsTotal=0\r\nKonsUmlagen=0\r\nKonsEnde=\r\nKonsStatusCode=\r\n";

// With no rows the file stops after the count; no [MLIST] section is written.
TEST_F(SetFile, ANewSetWithoutRowsEndsWithNrManZero) {
    ASSERT_TRUE(write_saveset(ConsolidationSet(), path()));
    EXPECT_EQ(read_file(path()), empty_header + "NrMan=0\r\n");
}

TEST_F(SetFile, RowsAreJoinedByByteFF) {
    ConsolidationSet set;
    SourceMandant s;
    s.mandant_text = "A";
    s.bab_text = "B";
    set.source_mandants = {s};
    set.periodicity_text = "Quartalsweise";
    ASSERT_TRUE(write_saveset(set, path()));
    const QByteArray file = read_file(path());
    EXPECT_TRUE(file.contains("Periodizit\xE4t=Quartalsweise\r\n"));
    // Thirteen separators make 14 fields: "A" is field 0, an empty field 1 follows, "B" is field
    // 2, and 11 more FF bytes close the empty rest. Trailing empty fields are thus written too.
    // The literal is split before B because B is a hex digit and would otherwise be read as part
    // of the \xFF escape.
    EXPECT_TRUE(file.endsWith("NrMan=1\r\n[MLIST]\r\nM_0=A\xFF\xFF"
                              "B" +
                              QByteArray(11, '\xFF') + "\r\n"));
    const ConsolidationSet back = read_back(path());
    ASSERT_EQ(back.source_mandants.size(), 1u);
    EXPECT_EQ(back.source_mandants[0].fields(), s.fields());
}

// Without the third argument write_saveset writes into the existing file, and lines it has no new
// value for stay. NrMan therefore decides how many rows belong to the set, not the M_ lines found.
TEST_F(SetFile, AShorterListLeavesTheOldRowsButReadsOnlyItsOwn) {
    ConsolidationSet set;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        set.source_mandants.push_back(row(name));
    }
    ASSERT_TRUE(write_saveset(set, path()));
    set.source_mandants.resize(3);
    ASSERT_TRUE(write_saveset(set, path()));
    const QByteArray file = read_file(path());
    EXPECT_TRUE(file.contains("M_3=d"));
    EXPECT_TRUE(file.contains("M_4=e"));
    EXPECT_TRUE(file.contains("NrMan=3"));
    EXPECT_EQ(read_back(path()).source_mandants.size(), 3u);
}

TEST_F(SetFile, ASaveOverAFileReplacesItWhole) {
    ConsolidationSet set;
    for (const char* name : {"a", "b", "c"}) {
        set.source_mandants.push_back(row(name));
    }
    ASSERT_TRUE(write_saveset(set, path()));
    set.source_mandants.resize(1);
    // The third argument makes the save start from nothing, so M_1 and M_2 of the first save are
    // gone instead of lying unused behind NrMan=1.
    ASSERT_TRUE(write_saveset(set, path(), true));
    const QByteArray file = read_file(path());
    EXPECT_TRUE(file.contains("M_0=a"));
    EXPECT_FALSE(file.contains("M_1="));
    EXPECT_EQ(read_back(path()).source_mandants.size(), 1u);
}

TEST_F(SetFile, EverythingComesBackAndEmptyValuesAsTheFormatSays) {
    ConsolidationSet set;
    set.target_name1 = "Konzern Süd";
    set.log_booking_detail = 1;
    // Needed for the next line: zero_totals is read back as 1 only together with
    // consolidate_totals, as the test of older files shows.
    set.consolidate_totals = 1;
    set.zero_totals = 1;
    set.stored_user = "anna";
    // Mixes letters, a digit, punctuation, a space and an umlaut, so that both the plain and the
    // escaped characters of the scrambling pass through the file.
    set.stored_password = "Geheim-1 ä";
    set.fiscal_year_begin = "01.01.2026";
    set.fiscal_year_end = "31.12.2026";
    set.cutoff_date = "30.09.2026";
    set.cutoff_period = "3";
    set.periodicity_text = "Quartalsweise";
    set.profile_name = "Zentrale";
    set.store_profile = 1;
    ASSERT_TRUE(write_saveset(set, path()));
    EXPECT_FALSE(read_file(path()).contains("Geheim"));
    const ConsolidationSet back = read_back(path());
    EXPECT_EQ(back.target_name1, "Konzern Süd");
    EXPECT_EQ(back.target_name2, "");
    EXPECT_EQ(back.log_booking_detail, 1);
    EXPECT_EQ(back.zero_totals, 1);
    EXPECT_EQ(back.stored_user, "anna");
    EXPECT_EQ(back.stored_password, "Geheim-1 ä");
    EXPECT_EQ(back.cutoff_date, "30.09.2026");
    EXPECT_EQ(back.cutoff_period, "3");
    EXPECT_EQ(back.profile_name, "Zentrale");
    EXPECT_EQ(back.store_profile, 1);
    // Taken as read: an empty value comes back as "?".
    EXPECT_EQ(back.last_run_date, "?");
    EXPECT_EQ(back.last_run_status, "?");
    // Never a "?" for a key the run would act on.
    EXPECT_EQ(back.target_mandant_key, "");
    EXPECT_EQ(back.target_fiscal_year_key, "");
}

// A hand-written file with missing keys, empty values and values out of form still opens. Log=ja,
// Logscr=7 and NrMan=zwei are the three malformed values, matching the three warnings expected
// below.
TEST_F(SetFile, OlderAndOddFilesReadSoundly) {
    write_file(path(), "[HDR]\r\nMBez1=Alt\r\nNullTotal=1\r\nLogNameT=\r\nKonstime=\r\n"
                       "Log=ja\r\nLogscr=7\r\nNrMan=zwei\r\nVELUMandKey=?\r\n"
                       "[MLIST]\r\nM_0=x\r\n");
    QStringList warnings;
    const ConsolidationSet set = read_back(path(), &warnings);
    EXPECT_EQ(set.target_name1, "Alt");
    EXPECT_EQ(set.consolidate_totals, 0); // absent in older files
    EXPECT_EQ(set.zero_totals, 0);        // only with consolidate_totals
    EXPECT_EQ(set.stored_user, "");
    EXPECT_EQ(set.last_run_date, "?");
    EXPECT_EQ(set.write_log_file, 0);
    // A value out of range reads as 0 here, not as the 1 that a new set writes for Logscr.
    EXPECT_EQ(set.show_log_window, 0);
    // M_0 is in the file, but without a readable count no row is taken.
    EXPECT_TRUE(set.source_mandants.empty());
    EXPECT_EQ(set.target_mandant_key, "");
    EXPECT_EQ(warnings.size(), 3);
    // Dbeg is not in the file at all: a missing key reads like an empty one.
    EXPECT_EQ(set.fiscal_year_begin, "?");
}

// How many sources a run reads ahead: absent is the default and is not written; a value the
// program could not have written reads as the default, one beyond the most as the most, each
// with a warning, and the set written back keeps what was read.
TEST_F(SetFile, ReadingAheadReadsSoundlyAndIsWrittenOnlyWhereItIsNotTheDefault) {
    const struct {
        const char* stored;
        int read;
        bool warned;
    } cases[] = {{nullptr, default_read_ahead, false},
                 {"0", 0, false},
                 {" 3", 3, false},
                 {"16", 16, false},
                 {"99", most_read_ahead, true},
                 {"-1", default_read_ahead, true},
                 {"abc", default_read_ahead, true}};
    for (const auto& c : cases) {
        QByteArray text = empty_header;
        if (c.stored) {
            // Goes in before NrMan, while the text is still inside [HDR].
            text += QByteArray("Vorauslesen=") + c.stored + "\r\n";
        }
        write_file(path(), text + "NrMan=0\r\n");
        QStringList warnings;
        ConsolidationSet set = read_back(path(), &warnings);
        // For the first case c.stored is null; gtest prints a null pointer as "(null)", so it may
        // be streamed.
        EXPECT_EQ(set.read_ahead, c.read) << c.stored;
        EXPECT_EQ(!warnings.isEmpty(), c.warned) << c.stored;
        // Replaces the file whole. A save into the old file can leave lines it does not write, and
        // a leftover Vorauslesen would spoil the next check. After "99" the file holds
        // most_read_ahead; after "abc" the key is gone.
        ASSERT_TRUE(write_saveset(set, path(), true));
        EXPECT_EQ(read_file(path()).contains("Vorauslesen="), c.read != default_read_ahead)
            << c.stored;
        EXPECT_EQ(read_back(path()).read_ahead, c.read) << c.stored;
    }
}

TEST_F(SetFile, RowsAreReadAsCounted) {
    // 399 characters are still read whole; the next test shows 400 being refused.
    const QString longest_row = QString(398, u'x') + "y";
    write_file(path(), "[HDR]\r\nNrMan=3\r\n[MLIST]\r\nM_0=" + longest_row.toLatin1() +
                           "\r\nM_2=a\xFF\xFF\xFF"
                           "b\r\n");
    const ConsolidationSet set = read_back(path());
    ASSERT_EQ(set.source_mandants.size(), 3u);
    EXPECT_EQ(set.source_mandants[0].mandant_text, longest_row);
    // M_1 is counted by NrMan but missing from the file, so it reads as an empty value: "?" in the
    // first field and nothing in the others. The row keeps its place, and M_2 stays the third.
    EXPECT_EQ(set.source_mandants[1].mandant_text, "?");
    EXPECT_EQ(set.source_mandants[1].bab_key, "");
    // "ÿ" is the separator: a field holding it comes back as two.
    EXPECT_EQ(set.source_mandants[2].fields().mid(0, 4), (QStringList{"a", "", "", "b"}));
    // A row with fewer separators than fields leaves the missing fields empty, without a "?".
    EXPECT_TRUE(read_back(path()).source_mandants[0].period_basis.isEmpty());
}

// The legacy reader cut a longer value without a word: a row lost its last fields, a log path
// its end. Such a set is refused, and the key named.
TEST_F(SetFile, AValueLongerThanTheReaderTakesRefusesTheSet) {
    // The first value has 400 characters, one more than the longest row read above; the second has
    // 421 with its slash. One lies in the row list and one in the header, so both sections are
    // covered.
    for (const QByteArray& file :
         {"[HDR]\r\nNrMan=1\r\n[MLIST]\r\nM_0=" + QByteArray(400, 'x') + "\r\n",
          "[HDR]\r\nLogPath=/" + QByteArray(420, 'p') + "\r\nNrMan=0\r\n"}) {
        write_file(path(), file);
        ConsolidationSet set;
        QString cut_key;
        EXPECT_FALSE(open_saveset(path(), set, nullptr, &cut_key));
        EXPECT_EQ(cut_key, file.contains("M_0") ? "M_0" : "LogPath");
    }
}

// What the program writes, it reads back whole: a value too long for the file is not written (the
// old file stays), and a stored password of a form the program never wrote reads as none.
TEST_F(SetFile, NothingIsWrittenThatCannotBeReadBack) {
    ConsolidationSet set;
    set.target_name1 = "K";
    ASSERT_TRUE(write_saveset(set, path()));
    const QByteArray before = read_file(path());
    // The slash makes this one character longer than the limit.
    set.log_path = "/" + QString(longest_set_value, u'p');
    EXPECT_FALSE(write_saveset(set, path()));
    // Cleared so that the next refusal can come from the row alone. There the name already fills
    // the limit, and the separators and the "1" from row() push it over.
    set.log_path.clear();
    set.source_mandants = {row(QString(longest_set_value, u'x'))};
    EXPECT_FALSE(write_saveset(set, path()));
    EXPECT_EQ(read_file(path()), before);

    // The value is 145 bytes long, well within the limit, so it is its form that is turned down:
    // scrambled passwords consist of ASCII letters and digits, and this one holds FF and
    // apostrophes.
    write_file(path(), "[HDR]\r\nMBez1=K\r\nLogPT=ab26\xff" + QByteArray(140, '\'') + "\r\n");
    QStringList warnings;
    const ConsolidationSet odd = read_back(path(), &warnings);
    EXPECT_TRUE(odd.stored_password.isEmpty());
    EXPECT_TRUE(warnings.join(u' ').contains("LogPT"));
    EXPECT_TRUE(write_saveset(odd, path("again.kno")));
}

// "ÿ" is the separator: a row whose text held it comes back with its fields moved. The set still
// opens, so that the row can be seen and removed, but it is neither saved nor run as it is.
TEST_F(SetFile, AFieldHoldingTheSeparatorMovesTheOthersUpAndFailsTheCheck) {
    ConsolidationSet set;
    // The header fields are filled because check_saveset stops at the first failure; an empty name
    // or date would be reported before the row is looked at.
    set.target_name1 = "K";
    set.fiscal_year_begin = "01.01.2026";
    set.fiscal_year_end = "31.12.2026";
    set.cutoff_date = "31.12.2026";
    SourceMandant s = row("1 / Nordwerk");
    s.fiscal_year_text = "2026";
    s.booking_text = "Konsolidierung L'Ha\u00FF-les-Roses";
    s.design_key = "20";
    set.source_mandants = {s};
    // write_saveset does not object to the separator in a text. Refusing such a row is left to
    // check_saveset, so callers have to check before they save.
    ASSERT_TRUE(write_saveset(set, path()));
    const ConsolidationSet back = read_back(path());
    const SourceMandant& moved = back.source_mandants.at(0);
    EXPECT_EQ(moved.booking_text, "Konsolidierung L'Ha");
    EXPECT_EQ(moved.design_key, "-les-Roses");
    // One separator inside a text turns 14 fields into 15. This count is how the shift can still
    // be noticed after reading, when the texts themselves look ordinary.
    EXPECT_EQ(moved.fields_in_file, 15);
    EXPECT_FALSE(check_saveset(back));
    ASSERT_EQ(front_end_->messages.size(), 1u);
    // The message carries the row's number, counted from 1, and then its name on a second line.
    EXPECT_EQ(front_end_->messages[0].text, "L36/17 1\n1 / Nordwerk");
}

// Fitting replaces "ÿ" by "y" and cuts to the field's limit, 60 for field 10. In the last case 71
// characters become "y" and 59 times "b": the replacement counts towards the 60.
TEST(SourceRow, TextsAreFittedWhereTheyAreEnteredOrTakenOver) {
    struct Case {
        int field;
        QString text;
        QString fitted;
    };
    const Case cases[] = {
        {0, "1 / Caf\u00E9", "1 / Caf\u00E9"},
        {0, "1 / L'Ha\u00FF-les-Roses", "1 / L'Hay-les-Roses"},
        {10, QString(61, u'b'), QString(60, u'b')},
        {10, "\u00FF" + QString(70, u'b'), "y" + QString(59, u'b')},
    };
    for (const Case& c : cases) {
        bool changed = false;
        EXPECT_EQ(fit_source_field(c.field, c.text, &changed), c.fitted);
        // The flag must tell exactly whether the text was altered, so an untouched "é" leaves it
        // false.
        EXPECT_EQ(changed, c.text != c.fitted);
    }
    // A row of fields each at its limit is still read back whole.
    QStringList fields;
    // Ties the field limits to the file's limit: raising one of them, or adding a field, can make
    // a full row too long to be read back, and fails here.
    for (int field = 0; field < source_field_count; ++field) {
        fields << QString(source_field_limit(field), u'z');
    }
    EXPECT_FALSE(source_row_fault(SourceMandant::from_fields(fields)));
    // The "|" stands in for the one-byte separator, so the joined size is the length of the row as
    // stored.
    EXPECT_LE(fields.join(u'|').size(), longest_set_value);
}

// A failed open leaves the caller's set as it was. A folder in place of a file fails too, and
// writing does not create missing folders.
TEST_F(SetFile, AMissingFileIsNoSet) {
    ConsolidationSet set;
    set.target_name1 = "bleibt";
    EXPECT_FALSE(open_saveset(path("none.kno"), set));
    EXPECT_FALSE(open_saveset(folder_.path(), set));
    EXPECT_EQ(set.target_name1, "bleibt");
    EXPECT_FALSE(write_saveset(set, path("no/folder/set.kno")));
}

TEST_F(SetFile, ChecksStopAtTheFirstFailure) {
    struct Case {
        ConsolidationSet set;
        QString message;
    };
    ConsolidationSet good;
    good.target_name1 = "K";
    good.fiscal_year_begin = "01.01.2026";
    good.fiscal_year_end = "31.12.2026";
    good.cutoff_date = "31.03.2026";
    std::vector<Case> cases;
    cases.push_back({good, ""});
    // Copies the good set and alters one thing, so each message can come from that change alone.
    auto with = [&good](auto change) {
        ConsolidationSet s = good;
        change(s);
        return s;
    };
    cases.push_back({with([](ConsolidationSet& s) { s.target_name1.clear(); }), "L15/15"});
    // The "?" that an empty date reads back as is no date for the check.
    cases.push_back({with([](ConsolidationSet& s) { s.fiscal_year_begin = "?"; }), "L15/16"});
    cases.push_back(
        {with([](ConsolidationSet& s) { s.fiscal_year_end = "32.12.2026"; }), "L15/17"});
    cases.push_back({with([](ConsolidationSet& s) { s.cutoff_date.clear(); }), "L15/18"});
    cases.push_back({with([](ConsolidationSet& s) {
                         SourceMandant source = row("2 / S\u00FCdhaus");
                         source.booking_text = "Umlage \u00FF";
                         // The first row is sound, so the number 2 in the message shows that the
                         // count follows the row's place in the set.
                         s.source_mandants = {row("1 / Nordwerk"), source};
                     }),
                     "L36/17 2\n2 / S\u00FCdhaus"});
    cases.push_back({with([](ConsolidationSet& s) {
                         SourceMandant source = row("1 / Nordwerk");
                         // 390 characters alone would fit. With the 12 of the name, the "1" from
                         // row() and 13 separators the row comes to 416, more than the 399 that
                         // are read.
                         source.booking_text = QString(390, u'b');
                         s.source_mandants = {source};
                     }),
                     "L37/3 1\n1 / Nordwerk"});
    for (const Case& c : cases) {
        front_end_->messages.clear();
        EXPECT_EQ(check_saveset(c.set), c.message.isEmpty());
        if (!c.message.isEmpty()) {
            ASSERT_EQ(front_end_->messages.size(), 1u);
            EXPECT_EQ(front_end_->messages[0].text, c.message);
            EXPECT_EQ(front_end_->messages[0].icon, Icon::exclamation);
        }
    }
}

// Letters stay as they are; other characters become their code in three decimal digits, so "-"
// gives 045 and "1" gives 049. Digits must be escaped as well, or they could not be told from
// codes. A character without such a code is dropped, which is why U+4E2D gives an empty text.
TEST(PasswordScrambling, EscapeExamples) {
    struct Case {
        QString in;
        QString out;
    };
    for (const Case& c : {Case{"abc", "abc"}, Case{"A-1", "A045049"}, Case{"", ""},
                          Case{"ä", "228"}, Case{QString(QChar(0x4E2D)), ""}}) {
        EXPECT_EQ(escape_codes(c.in), c.out) << c.in.toStdString();
    }
    // Faulty codes come back as a marker, not as a guess. In these cases its number equals the
    // digits found before the fault: "999" has three but names no character, "12" ends after two,
    // and "1x9" breaks off after one.
    for (const Case& c : {Case{"A045049", "A-1"}, Case{"999", "#3#"}, Case{"12", "#2#"},
                          Case{"1x9", "#1#"}, Case{"7", "#1#"}, Case{"228", "ä"}}) {
        EXPECT_EQ(unescape_codes(c.in), c.out) << c.in.toStdString();
    }
}

TEST(PasswordScrambling, RoundTripsKeepTheLengthAndNeedTheKey) {
    testing::TemporaryRegistry registry;
    // The euro sign lies above U+00FF yet has to survive, unlike the character that escape_codes
    // drops above.
    for (const QString& password : {QString("geheim"), QString("Sommer 2026!"), QString("äöüß€"),
                                    QString(40, u'x'), QString()}) {
        const QString stored = scramble_password(password);
        EXPECT_EQ(unscramble_password(stored), password);
        EXPECT_TRUE(stored.isEmpty() || stored != password);
        for (const QChar c : stored) {
            // Plain ASCII letters and digits cannot collide with the FF separator or the line ends
            // of the set file.
            EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);
        }
    }
    const QString stored = scramble_password("geheim");
    // Changes the key between scrambling and unscrambling. It takes effect at the next call, so a
    // stored password is lost once the key differs, while a new round trip works.
    ASSERT_EQ(reg_set_value(RegistryRoot::current_user, basedata_key, "PasswordKey", "andrer"),
              vb_true);
    EXPECT_NE(unscramble_password(stored), "geheim");
    EXPECT_EQ(unscramble_password(scramble_password("geheim")), "geheim");
}

// A set holds a password only when it gives it back unchanged, through the file and its readers.
TEST_F(SetFile, APasswordTheSetWouldChangeIsRefusedWithAMessage) {
    testing::TemporaryRegistry registry;
    testing::ScopedScriptedFrontEnd front_end;
    // Forty letters pass and 200 fail, although 200 raw characters would fit into a value of the
    // file. The Polish and Greek words fail on their letters, while umlauts and "ß" pass.
    const std::pair<QString, bool> cases[] = {
        {"geheim", true},           {"Grüße 2026!", true},
        {QString(40, u'x'), true},  {QString(200, u'x'), false},
        {QString("Zażółć"), false}, {QString("Κωδικός"), false},
    };
    for (const auto& [password, storable] : cases) {
        SCOPED_TRACE(password.toStdString());
        EXPECT_EQ(password_can_be_stored(password), storable);
        ConsolidationSet set;
        // An earlier password shows that a refusal leaves the old one in place instead of clearing
        // it.
        set.stored_password = "alt";
        front_end->messages.clear();
        EXPECT_EQ(take_stored_password(set, password), storable);
        EXPECT_EQ(set.stored_password, storable ? password : QString("alt"));
        EXPECT_EQ(front_end->messages.size(), storable ? 0u : 1u);
        if (storable) {
            ASSERT_TRUE(write_saveset(set, path()));
            EXPECT_EQ(read_back(path()).stored_password, password);
        }
    }
}

// The editor and the run start from the same login and take back the same: what the set keeps
// where its flags say it keeps it.
TEST_F(SetFile, TheSetsLoginFollowsItsFlags) {
    struct Case {
        int store_login;
        int store_password;
        int store_profile;
        const char* user;
        const char* password;
        const char* profile;
    };
    // The first case asks for the password without the login and gets neither. The last one uses 2
    // to show that any value other than 0 switches a flag on.
    for (const Case& c :
         {Case{0, 1, 0, "", "", ""}, Case{1, 0, 1, "anna", "", "Zentrale"},
          Case{1, 1, 0, "anna", "geheim", ""}, Case{2, 2, 2, "anna", "geheim", "Zentrale"}}) {
        SCOPED_TRACE(c.store_login * 100 + c.store_password * 10 + c.store_profile);
        ConsolidationSet set;
        set.store_login = c.store_login;
        set.store_password = c.store_password;
        set.store_profile = c.store_profile;
        // All three values are present in each case, so a blank in the login can come only from a
        // flag.
        set.stored_user = "anna";
        set.stored_password = "geheim";
        set.profile_name = "Zentrale";
        const SetLogin login = login_of(set);
        EXPECT_EQ(login.user, c.user);
        EXPECT_EQ(login.password, c.password);
        EXPECT_EQ(login.profile, c.profile);

        const bool keeps_login = c.store_login != 0;
        // A password is kept only along with its login: with flags 1 and 0 the user becomes "bert"
        // while the password stays "geheim".
        const bool keeps_password = keeps_login && c.store_password != 0;
        EXPECT_EQ(take_login(set, "bert", "neu"), keeps_login);
        EXPECT_EQ(set.stored_user, keeps_login ? "bert" : "anna");
        EXPECT_EQ(set.stored_password, keeps_password ? "neu" : "geheim");
        // The result tells whether the set was changed, not whether it keeps logins: handing back
        // what it already holds gives false, even with both flags on.
        EXPECT_FALSE(take_login(set, set.stored_user, set.stored_password));
    }
}

} // namespace
} // namespace velukons
