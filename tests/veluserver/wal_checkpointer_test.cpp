// The write-ahead log of an SQLite database is copied back on a thread of its own: a long run of
// writes must neither lose a row nor let the log grow with the data written.
#include "server_database.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace veluserver::testing {
namespace {

TEST(WalCheckpointer, KeepsTheLogShortAndEveryRowWhileMuchIsWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ConnectionSpec connection;
    connection.path = folder.filePath(QStringLiteral("big.db"));
    const QString log_path = connection.path + QStringLiteral("-wal");
    constexpr int rows = 20000;
    constexpr int rows_per_group = 150;
    const QString payload(3000, u'x');
    qint64 longest_log = 0;
    {
        ServerDatabase db(connection);
        db.execute(QStringLiteral("CREATE TABLE filler (id INTEGER PRIMARY KEY, body TEXT)"));
        for (int row = 1; row <= rows; ++row) {
            db.before_write();
            db.insert(QStringLiteral("INSERT INTO filler (body) VALUES (?)"), {payload});
            db.after_write();
            if (row % rows_per_group == 0) {
                db.flush();
                longest_log = std::max(longest_log, QFileInfo(log_path).size());
            }
        }
        db.flush();
    }
    // About 60 MB went through the log; copied back as it went, it stays well below that.
    EXPECT_LT(longest_log, 28 * 1024 * 1024);
    ServerDatabase reopened(connection, Opening::existing);
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT COUNT(*) FROM filler")).toInt(), rows);
    EXPECT_EQ(reopened.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
}

} // namespace
} // namespace veluserver::testing
