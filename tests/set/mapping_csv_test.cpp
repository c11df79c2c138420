/*
 * Checks the CSV form of mapping tables in both directions, reading and writing. The first two
 * tests pair raw bytes with either the entries or the error position they must give and run each
 * through read_mapping_csv, whose result holds one or the other. The last test feeds what
 * write_mapping_csv produces back to the reader. A case's label is printed when it fails.
 */
#include "session_fixture.h"
#include "set/mapping_csv.h"

#include <gtest/gtest.h>

namespace velukons {

// Found by the tests through the entry's namespace.
void PrintTo(const MappingEntry& e, std::ostream* out) {
    *out << qPrintable(e.source_number + " -> " + e.group_number + " (" + e.description + ")");
}

namespace {

using Entries = std::vector<MappingEntry>;

// What a bad row is told in is the program's language: the labels are there.
class MappingCsv : public testing::SessionFixture {};

struct Dialect {
    const char* what;
    QByteArray bytes;
    Entries expected;
};

// The forms spreadsheets save a three-column table in.
TEST_F(MappingCsv, ReadsWhatSpreadsheetsWrite) {
    // One expectation serves three encodings, so the reader must yield the same text from each.
    // The empty description is allowed.
    const Entries umlauts = {{"4000", "6000", "Löhne und Gehälter"}, {"4100", "6000", ""}};
    // A hex escape swallows each hex digit after it, so the letter following one must lie outside
    // 0-9 and a-f, or the literal must be split there.
    const std::vector<Dialect> dialects = {
        {"UTF-8 with its mark, semicolons, CR LF, a heading",
         "\xEF\xBB\xBFQuelle;Konzern;Bezeichnung\r\n4000;6000;L\xC3\xB6hne und "
         "Geh\xC3\xA4lter\r\n4100;6000;\r\n",
         umlauts},
        {"code page 1252, semicolons, a trailing empty column and blank lines",
         "Quelle;Konzern;Bezeichnung;\r\n4000;6000;L\xF6hne und Geh\xE4lter;\r\n;;;\r\n"
         "4100;6000;;\r\n\r\n",
         umlauts},
        {"UTF-8 without its mark, commas, quoted fields, LF, no heading",
         "4000,6000,\"L\xC3\xB6hne und Geh\xC3\xA4lter\"\n\"4100\",\"6000\",\"\"\n", umlauts},
        {"quotes doubled, a comma and a line break inside a quoted description",
         "source,group,description\n4000,6000,\"Material, \"\"roh\"\"\nund Hilfsstoffe\"\n",
         {{"4000", "6000", "Material, \"roh\"\nund Hilfsstoffe"}}},
        {"blanks around unquoted fields go",
         " 4000 ; 6000 ; Material \n",
         {{"4000", "6000", "Material"}}},
    };
    for (const Dialect& d : dialects) {
        const auto read = read_mapping_csv(MappingKind::accounts, d.bytes);
        // The error is fetched only when the assertion fails; on success the variant holds entries
        // and std::get would throw.
        ASSERT_TRUE(std::holds_alternative<Entries>(read))
            << d.what << ": " << qPrintable(std::get<MappingCsvError>(read).problem);
        EXPECT_EQ(std::get<Entries>(read), d.expected) << d.what;
    }
}

struct Fault {
    const char* what;
    MappingKind kind;
    QByteArray bytes;
    int line;
    int column;
};

TEST_F(MappingCsv, ABadRowIsNamedByLineAndColumn) {
    const std::vector<Fault> faults = {
        {"a number twice", MappingKind::accounts, "Quelle;Konzern\n4000;6000\n4000;6100\n", 3, 1},
        {"the group number missing", MappingKind::accounts, "4000;6000\n4100;\n", 2, 2},
        {"the source number missing", MappingKind::accounts, "4000;6000\n;6100\n", 2, 1},
        {"a group cost centre that is no number", MappingKind::cost_centres, "100;10\n200;A\n", 2,
         2},
        {"a fourth column", MappingKind::accounts, "4000;6000;x;y\n", 1, 4},
        {"a quote not closed", MappingKind::accounts, "4000;6000\n4100;\"6000\n", 2, 2},
        {"a description too long", MappingKind::accounts,
         "4000;6000;" + QByteArray(251, 'x') + "\n", 1, 3},
    };
    for (const Fault& f : faults) {
        const auto read = read_mapping_csv(f.kind, f.bytes);
        ASSERT_TRUE(std::holds_alternative<MappingCsvError>(read)) << f.what;
        const MappingCsvError& error = std::get<MappingCsvError>(read);
        EXPECT_EQ(error.line, f.line) << f.what;
        EXPECT_EQ(error.column, f.column) << f.what;
        EXPECT_FALSE(error.problem.isEmpty()) << f.what;
    }
}

TEST_F(MappingCsv, WhatIsWrittenReadsBack) {
    // The semicolon and the quotes inside the description force the writer to quote the field and
    // double its quotes.
    const Entries entries = {{"4000", "6000", "Löhne; \"Gehälter\""}, {"4100", "6000", ""}};
    const QByteArray written = write_mapping_csv(entries);
    EXPECT_TRUE(written.startsWith("Quelle;Konzern;Bezeichnung\r\n"));
    // In UTF-8 this letter would be C3 B6, so a lone F6 tells the two encodings apart.
    EXPECT_TRUE(written.contains("\xF6")); // code page 1252
    const auto read = read_mapping_csv(MappingKind::accounts, written);
    ASSERT_TRUE(std::holds_alternative<Entries>(read));
    EXPECT_EQ(std::get<Entries>(read), entries);
}

} // namespace
} // namespace velukons
