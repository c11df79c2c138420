/*
 * Tests reading labels by group and index from a file of fixed-length records, and the texts
 * derived from them. The fixture writes a small label file and makes it current; some tests then
 * patch its bytes, delete it or point to a missing one to reach the error cases. The last tests
 * cover the expressions that join labels, and the tables that assign such expressions to the
 * controls of a form.
 */
#include "common/label_assignments.h"
#include "common/labels.h"
#include "labelled_forms.h"
#include "platform/run_time_error.h"
#include "test_environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velukons {
namespace {

using testing::install_label_file;

class Labels : public ::testing::Test {
protected:
    // Groups 3 to 5 have texts, so the file ends with record 5, and groups 1 and 2 are records
    // without entries. The blanks around 4/3 show that reading trims a text.
    void SetUp() override {
        install_label_file(
            path(), {
                        {3,
                         {{10, "monatlich"},
                          {11, "quartalsweise"},
                          {12, "halbjährlich"},
                          {13, "jährlich"}}},
                        {4, {{1, "Änderung der Übersicht"}, {2, "Prüfung Öl"}, {3, "  blanks  "}}},
                        {5, {{1, "eins"}, {2, "zwei"}}},
                    });
    }
    void TearDown() override { set_label_file(QString()); }

    QString path() const { return folder_.filePath(QStringLiteral("lbl_d.txt")); }

    // Returns the number of the run-time error that reading the label raises, or 0 if it succeeds.
    int error_of(int group, int index) {
        try {
            get_label(group, index);
        } catch (const RunTimeError& error) {
            return error.number();
        }
        return 0;
    }

    QTemporaryDir folder_;
};

TEST_F(Labels, ReadsEntriesUpToTheCount) {
    EXPECT_EQ(get_label(4, 3), "blanks");
    // Indexes 4 to 18 are allowed but lie past the group's count of 3, so they give an empty text
    // and no error.
    EXPECT_EQ(get_label(4, 4), "");
    EXPECT_EQ(get_label(4, 18), "");
}

TEST_F(Labels, CountFieldWithLeadingZero) {
    QByteArray file = testing::read_file(path());
    // Group 5 starts after five records. Raising its count from "02" to "03" makes the third entry
    // readable, whose text is written two entry lengths into the entries.
    const qsizetype count = 5 * label_record_size + label_count_offset;
    ASSERT_EQ(file.mid(count, 2), "02");
    file.replace(count, 2, "03");
    file.replace(5 * label_record_size + label_entries_offset + 2 * label_entry_size, 4, "drei");
    testing::write_file(path(), file);
    set_label_file(path());
    EXPECT_EQ(get_label(5, 3), "drei");
    EXPECT_EQ(get_label(5, 4), "");
}

TEST_F(Labels, CapitalUmlautsBecomeTwoLetters) {
    EXPECT_EQ(get_label(4, 1), "Aenderung der Uebersicht");
    // Only capital umlauts change: the "ü" in "Prüfung" stays, while "Öl" becomes "Oel".
    EXPECT_EQ(get_label(4, 2), "Prüfung Oel");
}

TEST_F(Labels, GroupZeroNeedsNoFile) {
    set_label_file(folder_.filePath(QStringLiteral("missing.txt")));
    // Group 0 gives an empty text before any file is opened; any other group fails on the missing
    // file.
    EXPECT_EQ(get_label(0, 1), "");
    EXPECT_EQ(error_of(4, 1), error_number::file_not_found);
}

TEST_F(Labels, OneGroupIsCached) {
    EXPECT_EQ(get_label(5, 1), "eins");
    QFile::remove(path());
    // Group 5 is still in memory after the file is gone. Group 4 has to be read from the file and
    // therefore fails.
    EXPECT_EQ(get_label(5, 2), "zwei");
    EXPECT_EQ(error_of(4, 1), error_number::file_not_found);
}

TEST_F(Labels, UnreadableLabelsRaiseErrors) {
    // Record 40 lies behind the end of the file, while indexes 0 and 19 lie just outside the range
    // 1 to 18.
    EXPECT_EQ(error_of(40, 1), error_number::input_past_end_of_file);
    EXPECT_EQ(error_of(5, 0), error_number::subscript_out_of_range);
    EXPECT_EQ(error_of(5, 19), error_number::subscript_out_of_range);
    QByteArray file = testing::read_file(path());
    // The count "x1" is not a number, so even an otherwise valid index raises a type mismatch.
    file.replace(2 * label_record_size + label_count_offset, 2, "x1");
    testing::write_file(path(), file);
    set_label_file(path());
    EXPECT_EQ(error_of(2, 1), error_number::type_mismatch);
}

TEST_F(Labels, PeriodicityLabels) {
    struct Case {
        QString code;
        QString text;
    };
    // A digit or a letter in either case selects one of labels 3/10 to 3/13: "3" and "S" both give
    // 3/12. An unknown or empty code gives "error".
    const Case cases[] = {{"1", "monatlich"},    {"M", "monatlich"},    {"q", "quartalsweise"},
                          {"3", "halbjährlich"}, {"S", "halbjährlich"}, {"j", "jährlich"},
                          {"5", "error"},        {"", "error"}};
    for (const Case& c : cases) {
        EXPECT_EQ(periodicity_label(c.code), c.text) << c.code.toStdString();
    }
}

TEST_F(Labels, ExpressionsJoinWithOrWithoutABlank) {
    // "@" stands for the product name passed in; "+" joins two parts with a blank, "++" without
    // one.
    EXPECT_EQ(label_text("5/1", "VELUDA"), "eins");
    EXPECT_EQ(label_text("@ + 5/1", "VELUDA"), "VELUDA eins");
    EXPECT_EQ(label_text("5/1 + @ + 5/2", "VELUDA"), "eins VELUDA zwei");
    EXPECT_EQ(label_text("5/1 ++ 5/2", "VELUDA"), "einszwei");
}

TEST(LabelAssignments, FormsOnlyReferToLabelsAndTheProductName) {
    for (const char* form : labelled_forms) {
        const auto& assignments = label_assignments(form);
        EXPECT_FALSE(assignments.empty()) << form;
        for (const LabelAssignment& a : assignments) {
            // Accepts terms of the form "@" or group/index, joined by "+" or "++" with one blank
            // on each side.
            static const QRegularExpression valid(
                QStringLiteral("^(@|\\d+/\\d+)( \\+\\+? (@|\\d+/\\d+))*$"));
            EXPECT_TRUE(valid.match(a.expression).hasMatch())
                << form << " " << a.control.toStdString() << " " << a.expression.toStdString();
        }
    }
    // A form without a table gives an empty list, not an error.
    EXPECT_TRUE(label_assignments("frmAbout").empty());
}

} // namespace
} // namespace velukons
