// A full disk (here: a file size limit, which fails writes the same way) never leaves a
// truncated file behind, and every writer says so.
#include "platform/ansi_text_file.h"
#include "platform/atomic_file.h"
#include "platform/ini_profile.h"
#include "platform/run_time_error.h"
#include "set/set_file.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace velukons {
namespace {

// Writes beyond limit bytes fail with EFBIG for as long as the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_{};
    void (*previous_handler_)(int) = nullptr;
};

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndAnswersFalse) {
    QTemporaryDir folder;
    const QString path = folder.filePath("set.kno");
    ConsolidationSet big;
    big.target_name1 = "Konzern";
    for (int i = 0; i < 200; ++i) {
        big.source_mandants.push_back(SourceMandant::from_fields({QString("%1 / Quelle").arg(i)}));
    }
    const std::pair<const char*, std::function<bool()>> writers[] = {
        {"write_file_atomically",
         [&] { return write_file_atomically(path, QByteArray(64 * 1024, 'x')); }},
        {"profile_write",
         [&] { return profile_write(path, "HDR", "MBez1", QString(64 * 1024, u'x')); }},
        {"write_saveset", [&] { return write_saveset(big, path); }},
        {"write_saveset replacing", [&] { return write_saveset(big, path, true); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const QByteArray old = "[HDR]\r\nMBez1=alt\r\n";
        testing::write_file(path, old);
        bool written = true;
        {
            FileSizeLimit limit(4096);
            written = write();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(testing::read_file(path), old);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }
}

// The owner, group and other rights of the file (Qt adds the current user's as well).
QFileDevice::Permissions mode_of(const QString& path) {
    const QFileDevice::Permissions user =
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    return QFile::permissions(path) & ~user;
}

TEST(AtomicFile, ANewSetIsReadableByItsOwnerOnlyAnExistingFileKeepsItsRights) {
    QTemporaryDir folder;
    const QString path = folder.filePath("set.kno");
    ConsolidationSet set;
    set.stored_password = "geheim";
    ASSERT_TRUE(write_saveset(set, path));
    EXPECT_EQ(mode_of(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, shared));
    ASSERT_TRUE(write_saveset(set, path));
    EXPECT_EQ(mode_of(path), shared);
}

// A log says so at the line that does not fit; a working file, buffered, at the latest when it
// is closed: neither is left short without a run-time error.
TEST(AtomicFile, ATextFileThatDoesNotFitRaisesAnErrorAtTheLatestWhenClosed) {
    for (const auto flushing :
         {AnsiTextWriter::Flushing::every_line, AnsiTextWriter::Flushing::at_close}) {
        QTemporaryDir folder;
        const QString path = folder.filePath("konsdettmp.tmp");
        const FileSizeLimit limit(1000);
        bool raised = false;
        try {
            AnsiTextWriter file(path, false, flushing);
            for (int line = 0; line < 200; ++line) {
                file.write_line(QString(20, u'x'));
            }
            file.close();
        } catch (const RunTimeError& error) {
            raised = true;
            EXPECT_EQ(error.number(), error_number::path_file_access_error);
        }
        EXPECT_TRUE(raised) << (flushing == AnsiTextWriter::Flushing::at_close);
    }
}

} // namespace
} // namespace velukons
