/*
 * Pins how INI files are read and written, with small files run through profile_read and
 * profile_write and the results compared as text or as exact bytes. Lookup ignores case and takes
 * the first matching section and key; writing changes a key in place or adds it to its section,
 * and turns line ends into CRLF. IniDocument collects many writes before one save and is held to
 * the same bytes. The fixture gives each test its own temporary folder.
 */
#include "platform/codepage.h"
#include "platform/ini_profile.h"
#include "test_environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velukons {
namespace {

using testing::read_file;
using testing::write_file;

class IniProfile : public ::testing::Test {
protected:
    // Each call replaces the same set.kno, so a path from an earlier call leads to the newest
    // contents.
    QString file(const QByteArray& contents) {
        const QString path = folder_.filePath(QStringLiteral("set.kno"));
        write_file(path, contents);
        return path;
    }
    // Names a file that file() does not create: reading it gives the default, and writing to it
    // creates it.
    QString missing() const { return folder_.filePath(QStringLiteral("none.kno")); }

    QTemporaryDir folder_;
};

struct ReadCase {
    const char* what;
    // The whole file as raw bytes, so that line ends and code page characters reach the reader
    // exactly as given.
    QByteArray contents;
    QString section;
    QString key;
    QString expected;
};

TEST_F(IniProfile, ReadsValuesAsTheProfileFunctionsDo) {
    // A text that no case has as a value, so an empty value can be told from a missing one: "k="
    // reads as empty, while "k" without an equals sign gives this default.
    const QString d = QStringLiteral("<default>");
    // Quotes are dropped only as a pair of the same kind, and blanks inside them stay. Names in
    // the file lose blanks and tabs around them, but a requested name loses only blanks, so "\tk"
    // is not found. A second [HDR] is not searched even when the first lacks the key.
    const ReadCase cases[] = {
        {"plain value", "[HDR]\r\nMBez1=Konzern\r\n", "HDR", "MBez1", "Konzern"},
        {"LF line ends", "[HDR]\nMBez1=Konzern\n", "HDR", "MBez1", "Konzern"},
        {"CR line ends", "[HDR]\rMBez1=Konzern\r", "HDR", "MBez1", "Konzern"},
        {"names ignore case", "[hdr]\r\nmbez1=x\r\n", "HDR", "MBEZ1", "x"},
        {"name and value trimmed", "[HDR]\r\n  MBez1 \t=  a b  \r\n", "HDR", "MBez1", "a b"},
        {"section name trimmed", "  [ HDR ]  \r\nk=v\r\n", "HDR", "k", "v"},
        {"text after ] ignored", "[HDR] x\r\nk=v\r\n", "HDR", "k", "v"},
        {"section without ]", "[HDR\r\nk=v\r\n", "HDR", "k", "v"},
        {"empty section name", "[]\r\nk=v\r\n", "", "k", "v"},
        {"first key wins", "[HDR]\r\nk=1\r\nk=2\r\n", "HDR", "k", "1"},
        {"first section only", "[HDR]\r\na=1\r\n[HDR]\r\nk=2\r\n", "HDR", "k", d},
        {"split at first =", "[HDR]\r\nk=a=b\r\n", "HDR", "k", "a=b"},
        {"comment line", "[HDR]\r\n;k=1\r\nk=2\r\n", "HDR", "k", "2"},
        {"hash is no comment", "[HDR]\r\n#k=1\r\n", "HDR", "#k", "1"},
        {"no inline comment", "[HDR]\r\nk=1 ;x\r\n", "HDR", "k", "1 ;x"},
        {"line before any section", "k=1\r\n[HDR]\r\n", "HDR", "k", d},
        {"double quotes dropped", "[HDR]\r\nk=\" a \"\r\n", "HDR", "k", " a "},
        {"single quotes dropped", "[HDR]\r\nk='a'\r\n", "HDR", "k", "a"},
        {"mixed quotes stay", "[HDR]\r\nk=\"a'\r\n", "HDR", "k", "\"a'"},
        {"one quote stays", "[HDR]\r\nk=\"\r\n", "HDR", "k", "\""},
        {"empty value", "[HDR]\r\nk=\r\n", "HDR", "k", ""},
        {"line without =", "[HDR]\r\nk\r\n", "HDR", "k", d},
        {"missing key", "[HDR]\r\na=1\r\n", "HDR", "k", d},
        {"missing section", "[HDR]\r\nk=1\r\n", "MLIST", "k", d},
        {"blanks around requested names", "[HDR]\r\nk=1\r\n", " HDR ", " k ", "1"},
        {"tab in requested name", "[HDR]\r\nk=1\r\n", "HDR", "\tk", d},
        {"code page 1252", "[HDR]\r\nPeriodizit\xE4t=Quartal\r\n", "HDR", "Periodizität",
         "Quartal"},
    };
    for (const ReadCase& c : cases) {
        // 400 is more than any value here needs, so nothing is cut.
        EXPECT_EQ(profile_read(file(c.contents), c.section, c.key, d, 400), c.expected) << c.what;
    }
}

TEST_F(IniProfile, BufferSizeCutsValueAndDefault) {
    const QString long_value(450, u'x');
    const QString path = file("[HDR]\r\nk=" + encode_cp1252(long_value) + "\r\n");
    // One place of the size is kept back, as for the end of a C string: 400 gives 399 characters
    // and 4 gives 3. Size 0 has no room at all and gives empty text. The default is cut by the
    // same rule.
    EXPECT_EQ(profile_read(path, "HDR", "k", "", 400), QString(399, u'x'));
    EXPECT_EQ(profile_read(path, "HDR", "k", "", 4), "xxx");
    EXPECT_EQ(profile_read(path, "HDR", "k", "", 0), "");
    EXPECT_EQ(profile_read(path, "HDR", "none", "abcdef", 4), "abc");
}

TEST_F(IniProfile, DefaultLosesOnlyTrailingBlanks) {
    // With no file the default comes back: the blank and tab in front stay, the two blanks at the
    // end go.
    EXPECT_EQ(profile_read(missing(), "HDR", "k", " \tx  ", 400), " \tx");
}

TEST_F(IniProfile, ReadsUtf16WithByteOrderMark) {
    // FF FE marks little-endian UTF-16, so each unit follows with its low byte first: Ü, U+00DC,
    // becomes DC 00.
    QByteArray contents("\xFF\xFE", 2);
    for (const QChar c : QStringLiteral("[HDR]\r\nk=Übersicht\r\n")) {
        contents.append(static_cast<char>(c.unicode() & 0xFF));
        contents.append(static_cast<char>(c.unicode() >> 8));
    }
    EXPECT_EQ(profile_read(file(contents), "HDR", "k", "", 400), "Übersicht");
}

struct WriteCase {
    const char* what;
    QByteArray before; // empty: no file
    QString section;
    QString key;
    QString value;
    // Compared byte for byte, so line ends, comments and blank lines count as well.
    QByteArray after;
};

TEST_F(IniProfile, WritesKeysInPlaceOrAtTheirSectionEnd) {
    // A new key goes behind the last key line of its section, ahead of comments and blank lines:
    // b=2 lands between a=1 and ;c. With no key line it follows the header. Values are stored with
    // their blanks and quotes, but each CR or LF turns into a blank, so a value cannot start a
    // line of its own and open a section.
    const WriteCase cases[] = {
        {"new file", "", "HDR", "MBez1", "A", "[HDR]\r\nMBez1=A\r\n"},
        {"replace in place, spelling kept", "[hdr]\r\nmbez1=old\r\nx=1\r\n", "HDR", "MBez1", "new",
         "[hdr]\r\nmbez1=new\r\nx=1\r\n"},
        {"new key after the last key line", "[HDR]\r\na=1\r\n;c\r\n\r\n[MLIST]\r\nm=1\r\n", "HDR",
         "b", "2", "[HDR]\r\na=1\r\nb=2\r\n;c\r\n\r\n[MLIST]\r\nm=1\r\n"},
        {"new key in a section without keys", "[HDR]\r\n;c\r\n", "HDR", "a", "1",
         "[HDR]\r\na=1\r\n;c\r\n"},
        {"new section at the end", "[HDR]\r\na=1\r\n", "MLIST", "m", "x",
         "[HDR]\r\na=1\r\n[MLIST]\r\nm=x\r\n"},
        {"last line without line end", "[HDR]\r\na=1", "MLIST", "m", "x",
         "[HDR]\r\na=1\r\n[MLIST]\r\nm=x\r\n"},
        {"LF file becomes CRLF", "[HDR]\na=1\n", "HDR", "a", "2", "[HDR]\r\na=2\r\n"},
        {"empty value", "", "HDR", "k", "", "[HDR]\r\nk=\r\n"},
        {"value verbatim", "", "HDR", "k", " \"q\" ", "[HDR]\r\nk= \"q\" \r\n"},
        {"blanks around names dropped", "", " HDR ", " k ", "v", "[HDR]\r\nk=v\r\n"},
        {"code page 1252", "", "HDR", "Periodizität", "Jährlich",
         "[HDR]\r\nPeriodizit\xE4t=J\xE4hrlich\r\n"},
        {"line breaks in a value stay on its line", "", "HDR", "k", "a\r\n[X]\nb",
         "[HDR]\r\nk=a  [X] b\r\n"},
    };
    for (const WriteCase& c : cases) {
        const QString path = folder_.filePath(QStringLiteral("write.kno"));
        // The cases share one path; without this, a case that starts with no file would write into
        // the result of the case before.
        QFile::remove(path);
        if (!c.before.isEmpty()) {
            write_file(path, c.before);
        }
        ASSERT_TRUE(profile_write(path, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(read_file(path), c.after) << c.what;
    }
}

TEST_F(IniProfile, NewKeysFollowInCallOrder) {
    const QString path = missing();
    for (const char* key : {"a", "b", "c"}) {
        ASSERT_TRUE(profile_write(path, "HDR", key, "1"));
    }
    ASSERT_TRUE(profile_write(path, "MLIST", "m", "1"));
    // HDR is no longer the last section, so d has to be inserted ahead of [MLIST], behind c.
    ASSERT_TRUE(profile_write(path, "HDR", "d", "1"));
    EXPECT_EQ(read_file(path), "[HDR]\r\na=1\r\nb=1\r\nc=1\r\nd=1\r\n[MLIST]\r\nm=1\r\n");
}

// Many writes into one document (as a set is saved) give the file that one write at a time gives,
// whatever stands between and after the sections.
TEST_F(IniProfile, ADocumentWritesAsTheSingleKeyFunctionsDo) {
    // HDR stands here twice, the second time as [hdr]. Reading looks only at the first, so a write
    // that went to the second would not be read back below.
    const QByteArray before = "; kopf\r\n[HDR]\r\nA=1\r\n\r\n; mitte\r\n[MLIST]\r\n"
                              "M_0=x\r\n[hdr]\r\nz=9\r\n\r\n; ende\r\n";
    // The order jumps between sections, so lines added to one move the places of those behind it.
    // "a" and "m_0" replace A=1 and M_0=x, and the second NEU write must find the section that the
    // first one added.
    const std::pair<const char*, const char*> writes[] = {
        {"HDR", "b"}, {"MLIST", "M_1"}, {"HDR", "a"},     {"NEU", "n"}, {"MLIST", "M_2"},
        {"hdr", "C"}, {"NEU", "o"},     {"MLIST", "m_0"}, {"HDR", "d"}, {"MLIST", "M_3"},
    };
    const QString one_by_one = folder_.filePath(QStringLiteral("one.kno"));
    const QString batch = folder_.filePath(QStringLiteral("batch.kno"));
    write_file(one_by_one, before);
    write_file(batch, before);
    IniDocument document(batch);
    int n = 0;
    for (const auto& [section, key] : writes) {
        const QString value = QString::number(++n);
        ASSERT_TRUE(profile_write(one_by_one, section, key, value));
        document.write(section, key, value);
        // Read before save, so a write must be visible in the document at once.
        EXPECT_EQ(document.read(section, key, "?", 400), value) << section << " " << key;
    }
    ASSERT_TRUE(document.save());
    EXPECT_EQ(read_file(batch), read_file(one_by_one));
}

TEST_F(IniProfile, WriteFailsWhenTheFolderIsMissing) {
    EXPECT_FALSE(
        profile_write(folder_.filePath(QStringLiteral("no/such/set.kno")), "HDR", "k", "v"));
}

TEST_F(IniProfile, WriteKeepsUtf16Files) {
    QByteArray contents("\xFF\xFE", 2);
    for (const char c : QByteArray("[HDR]\r\n")) {
        contents.append(c);
        // These are all ASCII characters, so a zero high byte completes each UTF-16 unit.
        contents.append('\0');
    }
    const QString path = file(contents);
    ASSERT_TRUE(profile_write(path, "HDR", "k", "Ü"));
    // The explicit length keeps the zero byte, at which a plain C string would end. A line added
    // in code page 1252 would make the file unreadable as UTF-16; the read below checks that Ü was
    // stored in the file's own encoding.
    EXPECT_TRUE(read_file(path).startsWith(QByteArray("\xFF\xFE[\0", 4)));
    EXPECT_EQ(profile_read(path, "HDR", "k", "", 400), "Ü");
}

} // namespace
} // namespace velukons
