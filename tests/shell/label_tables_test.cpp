#include "common/labels.h"
#include "label_file_writer.h"
#include "test_environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace velukons {
namespace {

LabelTable table_of(const QString& language) {
    QFile file(QStringLiteral(VELUKONS_LABEL_TABLES "/%1.tsv").arg(language));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
    QStringList errors;
    LabelTable table = parse_label_table(QString::fromUtf8(file.readAll()), errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    return table;
}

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

#ifdef VELUKONS_LABEL_USES
TEST(LabelTables, EveryLabelInUseHasATextInBothLanguages) {
    QFile uses(QStringLiteral(VELUKONS_LABEL_USES));
    ASSERT_TRUE(uses.open(QIODevice::ReadOnly));
    std::set<std::pair<int, int>> used;
    static const QRegularExpression entry(QStringLiteral("^(\\d+)/(\\d+):"),
                                          QRegularExpression::MultilineOption);
    auto matches = entry.globalMatch(QString::fromUtf8(uses.readAll()));
    while (matches.hasNext()) {
        const auto match = matches.next();
        used.emplace(match.captured(1).toInt(), match.captured(2).toInt());
    }
    ASSERT_FALSE(used.empty());
    for (const char* language : {"de", "fr"}) {
        const auto have = pairs_of(table_of(language));
        for (const auto& [group, index] : used) {
            EXPECT_TRUE(have.count({group, index})) << language << " " << group << "/" << index;
        }
    }
}
#endif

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
    ASSERT_EQ(file.size(), 3 * label_record_size);
    const QByteArray record = file.mid(2 * label_record_size, label_record_size);
    EXPECT_EQ(record.mid(label_count_offset, 2), "03");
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
                expected.replace("Ü", "Ue").replace("Ä", "Ae").replace("Ö", "Oe");
                EXPECT_EQ(get_label(group, index), expected) << group << "/" << index;
            }
        }
    }
    set_label_file(QString());
}

} // namespace
} // namespace velukons
