#include "common/run_log.h"
#include "demo_server.h"
#include "run/cons_mand.h"
#include "run/cons_mand_rkto.h"
#include "scripted_front_end.h"
#include "server/server_login.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

// The exports of a demo source Mandant through the stand-in server.
class DemoExports : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The exports take their folder from the environment, so this has to be set before they
        // run; export_files reads the results from the same folder.
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
        server_ = std::make_unique<testing::DemoServer>(folder_);
    }
    void TearDown() override {
        server_.reset();
        qunsetenv("TMPDIR");
        SessionFixture::TearDown();
    }

    // The three files of source Mandant 2 (its quarterly BAB).
    std::vector<QByteArray> export_files() {
        const SourceMandant source = testing::demo_source_mandant();
        bool ret = true;
        cons_mand_rkto("Konzern", "Demo", login_, password_, source.mandant_key,
                       source.fiscal_year_key, "konsdettmp.tmp", ret);
        EXPECT_TRUE(ret);
        qint32 count = 0;
        cons_mand(login_, password_, source, "konsdettmp.tmp", count, ret);
        EXPECT_TRUE(ret);
        std::vector<QByteArray> files;
        // The order fixes the indexes used below: 0 holds the value records, 1 the summary rows, 2
        // the accounts.
        for (const char* name : {"konsdettmp.tmp", "konsdettmp1.tmp", "konsdettmp2.tmp"}) {
            files.push_back(testing::read_file(temp_.filePath(name)));
        }
        return files;
    }

    QTemporaryDir temp_;
    std::unique_ptr<testing::DemoServer> server_;
    testing::ScopedScriptedFrontEnd front_end_;
    QString login_ = "anna";
    QString password_ = "geheim";
};

TEST_F(DemoExports, TheFilesOfADemoMandantAreTheSameEveryRun) {
    const std::vector<QByteArray> first = export_files();
    // The second export writes over the files of the first, so an export that appended to them
    // would show up here as a difference.
    const std::vector<QByteArray> second = export_files();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(front_end_->messages.empty());
    const QList<QByteArray> records = first[0].split('\n');
    EXPECT_GT(records.size(), 40);
    EXPECT_TRUE(records[0].startsWith("(VELUDA) "));
    // A 3/3 line carries its account's kind at the end of field 40.
    bool credit_seen = false;
    for (const QByteArray& record : records) {
        const QList<QByteArray> fields = record.split('\t');
        // The heading and the empty piece after the last line break have fewer than 40 fields;
        // checking the size first keeps the indexes below in range.
        if (fields.size() == 40 && fields[36] == "3" && fields[37] == "3") {
            credit_seen = credit_seen || fields[39].trimmed() == "e";
        }
    }
    EXPECT_TRUE(credit_seen);
    EXPECT_GT(first[1].count('\n'), 0);
    EXPECT_TRUE(first[2].startsWith("<"));
}

} // namespace
} // namespace velukons
