// Lines of the working files as the booking step reads them back: whatever ends them and wherever
// the file's pieces end, each comes out whole, decoded from code page 1252.
#include "platform/ansi_text_file.h"
#include "platform/run_time_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velukons {
namespace {

std::vector<QString> lines_of(const QByteArray& content) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("werte.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(content), content.size());
    file.close();
    AnsiLineReader reader(path);
    std::vector<QString> lines;
    while (const std::optional<QString> line = reader.next_line()) {
        lines.push_back(*line);
    }
    return lines;
}

TEST(AnsiLineReader, GivesEachLineWithoutItsEnd) {
    const QByteArray long_line(100000, 'x'); // longer than a piece of the file
    const QByteArray before_piece_end(65535, 'y');
    struct Case {
        QByteArray content;
        std::vector<QString> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\r\n", {""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb\r", {"a", "", "b"}},
        {"S\xFC\x64haus \x80\r\n", {QStringLiteral("Südhaus €")}},
        {long_line + "\r\nz", {QString::fromLatin1(long_line), "z"}},
        // The line end split between two pieces.
        {before_piece_end + "\r\nz\r\n", {QString::fromLatin1(before_piece_end), "z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(c.content), c.lines) << c.content.left(40).toStdString();
    }
}

TEST(AnsiLineReader, AFileThatIsNotThereIsError53) {
    try {
        AnsiLineReader reader(QStringLiteral("/nicht/da/werte.txt"));
        FAIL() << "opened";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), error_number::file_not_found);
    }
}

} // namespace
} // namespace velukons
