/*
 * Checks the German and French label tables and the label files built from them. The tables are
 * parsed from their tab-separated sources and compared with each other and with the labels that
 * code and forms refer to. Then they are written as fixed-length records and read back through
 * get_label, so parser, writer and reader are tested against one another.
 */
#include "common/label_assignments.h"
#include "common/labels.h"
#include "label_file_writer.h"
#include "labelled_forms.h"
#include "test_environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace velukons {
namespace {

// A parse error fails the calling test but does not stop it: the ASSERT macros need a function
// that returns void, so EXPECT is used.
LabelTable table_of(const QString& language) {
    QFile file(QStringLiteral(VELUKONS_LABEL_TABLES "/%1.tsv").arg(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
    QStringList errors;
    LabelTable table = parse_label_table(QString::fromUtf8(file.readAll()), errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    return table;
}

// Drops the texts, so two languages can be compared by which labels they define.
std::set<std::pair<int, int>> pairs_of(const LabelTable& table) {
    std::set<std::pair<int, int>> pairs;
    for (const auto& [group, entries] : table) {
        for (const auto& [index, text] : entries) {
            pairs.emplace(group, index);
        }
    }
    return pairs;
}

TEST(LabelTables, GermanAndFrenchHoldTheSameLabels) {
    EXPECT_EQ(pairs_of(table_of("de")), pairs_of(table_of("fr")));
}

// The labels in use: every named label of the code and every label a form's table puts on it.
std::set<std::pair<int, int>> labels_in_use() {
    std::set<std::pair<int, int>> used;
    for (const LabelId named : label::all_named) {
        used.emplace(named.group, named.index);
    }
    static const QRegularExpression reference(QStringLiteral("(\\d+)/(\\d+)"));
    for (const char* form : labelled_forms) {
        for (const LabelAssignment& assignment : label_assignments(form)) {
            // An expression can name several labels: "5/1 + @ + 5/2" adds 5/1 and 5/2, while "@"
            // adds nothing.
            auto matches = reference.globalMatch(assignment.expression);
            while (matches.hasNext()) {
                const auto match = matches.next();
                used.emplace(match.captured(1).toInt(), match.captured(2).toInt());
            }
        }
    }
    return used;
}

TEST(LabelTables, EveryLabelInUseHasATextInBothLanguages) {
    const auto used = labels_in_use();
    // Guards against a vacuous pass: the set must hold more than the named labels, so the forms'
    // tables have contributed.
    ASSERT_GT(used.size(), std::size(label::all_named));
    for (const char* language : {"de", "fr"}) {
        const LabelTable table = table_of(language);
        for (const auto& [group, index] : used) {
            const auto entries = table.find(group);
            // The lookup comes before at(), which throws for a missing index. A text of blanks
            // counts as missing.
            const bool has_text = entries != table.end() && entries->second.count(index) &&
                                  !entries->second.at(index).trimmed().isEmpty();
            EXPECT_TRUE(has_text) << language << " " << group << "/" << index;
        }
    }
}

TEST(LabelTables, TableProblemsAreReportedWithTheirLines) {
    QStringList errors;
    parse_label_table("1\t1\tok\n1\t1\tagain\n1\t19\tx\n2\tx\ty\n3\t1\t" + QString(51, u'x') +
                          "\n4\t1\t" + QString(QChar(0x0100)) + "\n# comment\n\n",
                      errors);
    ASSERT_EQ(errors.size(), 5);
    EXPECT_TRUE(errors[0].startsWith("line 2:"));
    EXPECT_TRUE(errors[1].startsWith("line 3:"));
    EXPECT_TRUE(errors[4].contains("1252"));
}

TEST(LabelTables, BuiltFileHasTheFixedRecordLayout) {
    const QByteArray file = build_label_file({{2, {{1, "Übersicht"}, {3, "drei"}}}});
    // The record number is the group number, so a table with only group 2 still needs records 0, 1
    // and 2.
    ASSERT_EQ(file.size(), 3 * label_record_size);
    const QByteArray record = file.mid(2 * label_record_size, label_record_size);
    // The count is the highest index used, not the number of texts: entries 1 and 3 give "03", and
    // the gap at 2 is filled with blanks.
    EXPECT_EQ(record.mid(label_count_offset, 2), "03");
    // The literal is split because a hex escape takes in every hex digit after it, and "be" would
    // be read as part of it.
    EXPECT_EQ(record.mid(label_entries_offset, label_entry_size),
              QByteArray("\xDC"
                         "bersicht")
                  .leftJustified(label_entry_size, ' '));
    EXPECT_EQ(record.mid(label_entries_offset + label_entry_size, label_entry_size),
              QByteArray(label_entry_size, ' '));
    EXPECT_EQ(file.mid(label_count_offset, 2), "00");
}

TEST(LabelTables, BuiltFilesReadBackThroughGetLabel) {
    QTemporaryDir folder;
    for (const char* language : {"de", "fr"}) {
        const QString path = folder.filePath(QString::fromLatin1(language));
        testing::install_label_file(path, table_of(language));
        for (const auto& [group, entries] : table_of(language)) {
            for (const auto& [index, text] : entries) {
                QString expected = text.trimmed();
                // Reading turns capital umlauts into two letters, so the expected text needs the
                // same change.
                expected.replace("Ü", "Ue").replace("Ä", "Ae").replace("Ö", "Oe");
                EXPECT_EQ(get_label(group, index), expected) << group << "/" << index;
            }
        }
    }
    // No fixture resets the label file here, and its folder goes away with this test.
    set_label_file(QString());
}

} // namespace
} // namespace velukons
