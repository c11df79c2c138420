/*
 * Checks how elimination rules are read from CSV bytes and written back. The reader returns a
 * variant: the full list of rules, or one error with its line, column and problem. Two tables of
 * cases drive it, one of spellings it must accept and one of rows it must refuse; further tests
 * hold it to a set's sources and read the writer's output back. The tests share no state and work
 * on bytes in memory.
 */
#include "session_fixture.h"
#include "set/elimination_csv.h"

#include <gtest/gtest.h>

namespace velukons {

// Found by the tests through the rule's namespace.
void PrintTo(const EliminationRule& r, std::ostream* out) {
    // Googletest calls this when a comparison of rules fails, so all four fields of both sides are
    // joined; a side with only a Mandant and an account prints as 11/4000//.
    const auto side = [](const EliminationSide& s) {
        return s.mandant_key + '/' + s.account + '/' + s.cost_centre + '/' + s.cost_object;
    };
    *out << qPrintable(side(r.side) + " <-> " + side(r.counterpart));
}

namespace {

using Rules = std::vector<EliminationRule>;

// What a bad row is told in is the program's language: the labels are there.
class EliminationCsv : public testing::SessionFixture {};

struct Dialect {
    const char* what;
    QByteArray bytes;
    Rules expected;
};

// The forms spreadsheets save an eight-column table in.
TEST_F(EliminationCsv, ReadsWhatSpreadsheetsWrite) {
    // The first three cases must all end in these two rules, whatever their encoding, separator,
    // line ends or heading. The empty strings stand for fields left blank or cut off at the end of
    // a short row.
    const Rules umlauts = {{{"11", "4000", "", "Büro"}, {"12", "6000", "", ""}},
                           {{"11", "4010", "", ""}, {"13", "6010", "200", ""}}};
    // A ninth column passes while it is empty, and a row of separators alone gives no rule. Spaces
    // around a value go even inside quotes: " 6010 " becomes 6010. A doubled quote inside a quoted
    // field stands for one.
    const std::vector<Dialect> dialects = {
        {"UTF-8 with its mark, semicolons, CR LF, the heading the program writes",
         "\xEF\xBB\xBFMandant;Konto;Kostenstelle;Kostentr\xC3\xA4ger;Gegenmandant;Gegenkonto;"
         "Gegenkostenstelle;Gegenkostentr\xC3\xA4ger\r\n11;4000;;B\xC3\xBCro;12;6000;;\r\n"
         "11;4010;;;13;6010;200;\r\n",
         umlauts},
        {"code page 1252, no heading, an empty ninth column, blank lines, short rows",
         "11;4000;;B\xFCro;12;6000;;;\r\n;;;;;;;;\r\n\r\n11;4010;;;13;6010;200\r\n", umlauts},
        {"UTF-8 without its mark, commas, quoted fields, LF, an English heading",
         "source,account,cost centre,cost object,source,account,cost centre,cost object\n"
         "\"11\",\"4000\",\"\",\"B\xC3\xBCro\",12,6000,,\n11,4010,,,13,\" 6010 \",200,\n",
         umlauts},
        {"a comma, a semicolon and quotes inside quoted fields",
         "11,4000,,\"A;B, \"\"C\"\"\",12,6000,,\n",
         {{{"11", "4000", "", "A;B, \"C\""}, {"12", "6000", "", ""}}}},
        {"one account against two counterparts, each on a cost object of its own",
         "11;4000;;700;12;6000\n11;4000;;710;13;6000\n",
         {{{"11", "4000", "", "700"}, {"12", "6000", "", ""}},
          {{"11", "4000", "", "710"}, {"13", "6000", "", ""}}}},
        {"a heading alone", "Mandant;Konto;Kostenstelle\r\n", {}},
    };
    for (const Dialect& d : dialects) {
        const auto read = read_elimination_csv(d.bytes);
        // The streamed text is evaluated only when the check fails, so std::get<CsvError> cannot
        // throw on a good read.
        ASSERT_TRUE(std::holds_alternative<Rules>(read))
            << d.what << ": " << qPrintable(std::get<CsvError>(read).problem);
        EXPECT_EQ(std::get<Rules>(read), d.expected) << d.what;
    }
}

struct Fault {
    const char* what;
    QByteArray bytes;
    int line;
    int column;
    const char* problem;
};

TEST_F(EliminationCsv, ABadRowIsNamedByLineAndColumn) {
    const QByteArray long_account(51, '4');
    const std::vector<Fault> faults = {
        {"a ninth column", "11;4000;;;12;6000;;;x\n", 1, 9, "L42/4"},
        {"the side without its Mandant", "11;4000;;;12;6000\n;4000;;;12;6000\n", 2, 1, "L42/2"},
        {"the side without its account", "11;;100;;12;6000\n", 1, 2, "L42/2"},
        {"the counterpart without its account", "11;4000;;;12;;200\n", 1, 6, "L42/2"},
        {"no counterpart at all", "Mandant;Konto\n11;4000;100\n", 2, 5, "L42/2"},
        {"both sides in one source", "11;4000;;;11;6000\n", 1, 5, "L42/3"},
        {"a rule twice", "Mandant;Konto\n11;4000;;;12;6000\n11;4000;;;12;6000\n", 3, 1,
         "L42/5, L44/2 2"},
        {"a rule twice, its sides swapped", "11;4000;;;12;6000\n\n12;6000;;;11;4000\n", 3, 1,
         "L42/5, L44/2 1"},
        {"the set file's separator in code page 1252",
         "11;4000;1\xFF"
         "0;;12;6000\n",
         1, 3, "L36/17"},
        {"the set file's separator in UTF-8", "11,4000,,,12,6000,,A\xC3\xBF\n", 1, 8, "L36/17"},
        {"an account too long", "11;4000;;;12;" + long_account + "\n", 1, 6, "L39/18"},
        {"a quote not closed", "11;4000;;;12;6000\n11;\"4000;;;12;6000\n", 2, 2, "L40/10"},
        {"a cost centre and a cost object on one side", "11;4000;;;12;6000;200;700\n", 1, 8,
         "L45/10"},
        {"a side that takes out lines of another rule's",
         "11;4000;;;12;6000\n13;4000;;;12;6000;;700\n", 2, 1, "L45/9 L44/2 1"},
    };
    for (const Fault& f : faults) {
        // No sources are passed, so Mandant keys are not checked against a set here.
        const auto read = read_elimination_csv(f.bytes);
        ASSERT_TRUE(std::holds_alternative<CsvError>(read)) << f.what;
        const CsvError& error = std::get<CsvError>(read);
        EXPECT_EQ(error.line, f.line) << f.what;
        EXPECT_EQ(error.column, f.column) << f.what;
        EXPECT_EQ(error.problem, QString::fromUtf8(f.problem)) << f.what;
    }
}

// The command line reads a file for a set: a side must name one of its sources, as the set
// keeps the key.
TEST_F(EliminationCsv, ASideOfNoSourceOfTheSetIsRefused) {
    const QStringList sources{"11", "12"};
    const auto good = read_elimination_csv("11;4000;;;12;6000\n", sources);
    ASSERT_TRUE(std::holds_alternative<Rules>(good));
    EXPECT_EQ(std::get<Rules>(good).size(), 1U);
    // The column is that of the unknown key, 1 for the side and 5 for the counterpart, and the
    // problem ends with the key itself.
    const struct {
        QByteArray bytes;
        int column;
        const char* problem;
    } cases[] = {{"11;4000;;;99;6000\n", 5, "L44/1 99"}, {"7;4000;;;12;6000\n", 1, "L44/1 7"}};
    for (const auto& c : cases) {
        const auto read = read_elimination_csv(c.bytes, sources);
        ASSERT_TRUE(std::holds_alternative<CsvError>(read)) << c.problem;
        EXPECT_EQ(std::get<CsvError>(read).column, c.column) << c.problem;
        EXPECT_EQ(std::get<CsvError>(read).problem, QString::fromUtf8(c.problem));
    }
    // An empty list is not the same as no list: the same row reads well when the argument is left
    // out.
    EXPECT_TRUE(std::holds_alternative<CsvError>(
        read_elimination_csv("11;4000;;;12;6000\n", QStringList())))
        << "a set without sources takes no rule";
}

TEST_F(EliminationCsv, WhatIsWrittenReadsBack) {
    // These values hold the separator, quotes and a comma, so the round trip fails if the writer
    // does not quote them.
    const Rules rules = {{{"11", "4000", "", "Büro; \"Nord\""}, {"12", "6000", "", ""}},
                         {{"12", "4010", "", "A,B"}, {"13", "6010", "200", ""}}};
    const QByteArray written = write_elimination_csv(rules);
    EXPECT_TRUE(written.startsWith("Mandant;Konto;Kostenstelle;Kostentr\xE4ger;Gegenmandant;"
                                   "Gegenkonto;Gegenkostenstelle;Gegenkostentr\xE4ger\r\n"));
    EXPECT_TRUE(written.contains("B\xFCro")); // code page 1252
    const auto read = read_elimination_csv(written);
    ASSERT_TRUE(std::holds_alternative<Rules>(read))
        << qPrintable(std::get<CsvError>(read).problem);
    EXPECT_EQ(std::get<Rules>(read), rules);
    // Without rules the heading is still written, and the reader takes a heading alone as an empty
    // list.
    EXPECT_EQ(write_elimination_csv({}), "Mandant;Konto;Kostenstelle;Kostentr\xE4ger;Gegenmandant;"
                                         "Gegenkonto;Gegenkostenstelle;Gegenkostentr\xE4ger\r\n");
}

} // namespace
} // namespace velukons
