/*
 * Checks the exact layout of the working files that cons_mand_rkto and cons_mand write from
 * scripted server answers. cons_mand_rkto turns the chart of accounts into konsdettmp2.tmp;
 * cons_mand turns the BAB lines into value records in konsdettmp.tmp and a selection of them into
 * summary rows in konsdettmp1.tmp. Answers to one operation are queued and used up in order, so
 * the order of the answer calls is the order of the lines in the files. Fields are separated by
 * tabs and lines end in a carriage return and a line feed.
 */
#include "common/run_log.h"
#include "fake_server.h"
#include "run/cons_mand.h"
#include "run/cons_mand_rkto.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class Exports : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The earlier folder is kept so that TearDown can put it back for tests that run later in
        // the same process.
        previous_tmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
        server_session().logged_in = true;
        run_log_state() = RunLogState();
        run_log_state().log_to_window = true;
        run_log_state().window_raised = true;
    }
    void TearDown() override {
        qputenv("TMPDIR", previous_tmp_);
        run_log_state() = RunLogState();
        SessionFixture::TearDown();
    }
    QByteArray temp_file(const char* name) const {
        return testing::read_file(temp_.filePath(QLatin1String(name)));
    }
    // Splits at the line feed and drops the piece after the last one: "a\r\nb\r\n" gives "a\r" and
    // "b\r". The carriage return stays, so tests can check it, and an empty file gives an empty
    // list.
    QList<QByteArray> lines_of(const char* name) const {
        QList<QByteArray> lines = temp_file(name).split('\n');
        lines.removeLast();
        return lines;
    }

    QTemporaryDir temp_;
    QByteArray previous_tmp_;
    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
    QString login_ = "anna";
    QString password_ = "geheim";
};

// Queues one account. Positions 3, 7 and 12 of the answer reappear as fields 3, 7 and 12 of the
// account line, that is at indexes 2, 6 and 11 after a split.
void answer_account(testing::FakeServer& server, const QString& number, const QString& kind) {
    server.answer("get_kkpl_info", 0,
                  {{2, QString("KKPL")},
                   {3, number},
                   {4, QString("Konto ") + number},
                   {7, kind},
                   {8, QString("kar")},
                   {10, qint32{1}},
                   {12, qint32{500}}});
}

TEST_F(Exports, TheChartOfAccountsBecomesTheAccountFile) {
    // A file left by an earlier run must be replaced: if its line survived, there would be five
    // lines instead of the heading and three accounts.
    testing::write_file(temp_.filePath("konsdettmp2.tmp"), "left over\r\n");
    server_.answer("get_kkpl_count", 0, {{1, qint32{3}}});
    server_.answer("create_kkpl_ds", 0, {{1, qint32{3}}});
    answer_account(server_, "4000", "a");
    answer_account(server_, "8000", "e");
    answer_account(server_, "100", "");
    bool ret = true;
    cons_mand_rkto("Konzern", "Gruppe", login_, password_, "1", "2", "konsdettmp.tmp", ret);
    EXPECT_TRUE(ret);
    const QList<QByteArray> lines = lines_of("konsdettmp2.tmp");
    ASSERT_EQ(lines.size(), 4);
    // The heading starts with the number of accounts in angle brackets.
    EXPECT_EQ(lines[0], "<3>(VELUDA) L2/6\tKonzern Gruppe L18/6 \r");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(lines[i].startsWith(QByteArray::number(i) + "\t"));
        // Fifteen tabs make sixteen fields, and the last one is empty, which is why each line ends
        // in a tab before the carriage return.
        EXPECT_EQ(lines[i].count('\t'), 15);
        EXPECT_TRUE(lines[i].endsWith("\t\r"));
    }
    // Buffers are written untrimmed: field 3 holds the number in 50 characters.
    EXPECT_EQ(lines[2].split('\t')[2], QByteArray("8000").leftJustified(50, ' '));
    EXPECT_EQ(lines[2].split('\t')[11], "500");
    EXPECT_EQ(front_end_->protocol_rows.back(), "L24/1 3");
    // The sort order is part of the request, so the server delivers the accounts sorted; the lines
    // are numbered in the order they arrive.
    const auto& order = server_.calls()[3].arguments;
    EXPECT_EQ(std::get<QString>(order[2]), "kkpl_typ D, kkpl_art A, kkpl_num A");
}

TEST_F(Exports, AMandantWithoutAccountsFailsWithAnEmptyFile) {
    server_.answer("get_kkpl_count", 0, {{1, qint32{0}}});
    // Starts as true, so the false below can only come from the call. No accounts counts as a
    // failure, yet it raises no message.
    bool ret = true;
    cons_mand_rkto("Konzern", "", login_, password_, "1", "2", "konsdettmp.tmp", ret);
    EXPECT_FALSE(ret);
    EXPECT_EQ(temp_file("konsdettmp2.tmp"), "");
    EXPECT_TRUE(front_end_->messages.empty());
}

// The values of a BAB line that decide how it is treated; answer_line fills the remaining
// positions with the same values for every line.
struct Line {
    QString cost_type;
    qint32 type1;
    qint32 type2;
    qint32 mark;
    QString year;
};

void answer_line(testing::FakeServer& server, const Line& l) {
    // Position 2, the cost type, ends up in field 3 of the record and position 3, the text, in
    // field 2. The tab inside the text is deliberate: the record has to show a blank in its place.
    std::map<int, AutomationValue> out{{2, l.cost_type},      {3, QString("Kosten\tart")},
                                       {4, QString("100")},   {6, QString("Verwaltung")},
                                       {34, l.year},          {35, l.mark},
                                       {36, QString("9100")}, {37, l.type1},
                                       {38, l.type2}};
    // Positions 7 to 33 are 27 amounts, written with a decimal comma; 34 onwards are already set
    // above and must not be overwritten.
    for (int p = 7; p <= 33; ++p) {
        out[p] = QString("1,5");
    }
    server.answer("get_babdes_info2", 0, out);
}

SourceMandant source() {
    SourceMandant s;
    s.mandant_text = "1 / Nordwerk";
    s.bab_text = "BAB Ist";
    s.mandant_key = "1";
    s.fiscal_year_key = "2";
    // The key has three parts. The last, 17, must reach create_babdes_ds as argument 2; the middle
    // one equals the design key 20, which is argument 1.
    s.bab_key = "1_20_17";
    s.design_key = "20";
    return s;
}

// Server texts with tabs and line breaks must not move the fields the booking step reads (the
// account kind decides the booking side).
TEST_F(Exports, ServerTextsCarryNoTabOrLineBreakIntoTheWorkingFiles) {
    server_.answer("get_kkpl_count", 0, {{1, qint32{1}}});
    server_.answer("create_kkpl_ds", 0, {{1, qint32{1}}});
    server_.answer("get_kkpl_info", 0,
                   {{2, QString("KK\tPL")},
                    {3, QString("8000")},
                    {4, QString("Erlöse\tInland\r\nNord")},
                    {7, QString("e")},
                    {8, QString("kar")}});
    bool ret = true;
    cons_mand_rkto("Kon\tzern", "Gru\nppe", login_, password_, "1", "2", "konsdettmp.tmp", ret);
    ASSERT_TRUE(ret);
    const QList<QByteArray> accounts = lines_of("konsdettmp2.tmp");
    ASSERT_EQ(accounts.size(), 2);
    // The one tab left is the heading's own separator; the tab and the line break inside the two
    // names are gone.
    EXPECT_EQ(accounts[0].count('\t'), 1);
    EXPECT_EQ(accounts[1].count('\t'), 15);
    EXPECT_EQ(accounts[1].split('\t')[6].trimmed(), "e");

    server_.answer("create_babdes_ds", 0, {{1, qint32{1}}});
    std::map<int, AutomationValue> line{{2, QString("80\t00")},  {3, QString("Er\nlöse")},
                                        {4, QString("1\r00")},   {6, QString("Ver\twaltung")},
                                        {34, QString("12")},     {35, qint32{0}},
                                        {36, QString("91\t00")}, {37, qint32{3}},
                                        {38, qint32{3}},         {39, QString("x\ny")}};
    for (int p = 7; p <= 33; ++p) {
        line[p] = QString("1,5");
    }
    server_.answer("get_babdes_info2", 0, line);
    // The account number is given with a blank, the form that "80\t00" has once it is cleaned. The
    // tab after the kind would otherwise add a 41st field, since the kind stands at the end of the
    // record.
    server_.answer("get_kkon_info", 0, {{3, QString("80 00")}, {7, QString("e\t")}});
    SourceMandant with_tabs = source();
    with_tabs.mandant_text = "1 /\tNordwerk";
    qint32 count = 0;
    cons_mand(login_, password_, with_tabs, "konsdettmp.tmp", count, ret);
    ASSERT_TRUE(ret);
    const QList<QByteArray> records = lines_of("konsdettmp.tmp");
    // Heading and one record: a line break kept from any of the texts would raise this count.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].count('\t'), 1);
    EXPECT_EQ(records[1].split('\t').size(), 40);
}

TEST_F(Exports, BabLinesBecomeValueRecordsAndSummaryRows) {
    server_.answer("create_babdes_ds", 0, {{1, qint32{5}}});
    // Each line tests one side of the summary rule. The 5/3 lines differ only in their mark, 0 and
    // 1, and the second is taken. The 3/3 lines differ only in the year amount, 0 and 12, and the
    // second is taken although its mark is 0. The 7/7 line has both a mark and an amount and is
    // still left out.
    answer_line(server_, {"uml1", 5, 3, 0, "10"});
    answer_line(server_, {"uml2", 5, 3, 1, "10"});
    answer_line(server_, {"4711", 3, 3, 0, "0"});
    answer_line(server_, {"4711", 3, 3, 0, "12"});
    answer_line(server_, {"tot", 7, 7, 1, "-5"});
    server_.answer("get_kkon_info", 0, {{3, QString("4711")}, {7, QString("e")}});
    qint32 count = 0;
    bool ret = false;
    cons_mand(login_, password_, source(), "konsdettmp.tmp", count, ret);
    ASSERT_TRUE(ret);
    // The heading is counted too: one plus five lines gives 6.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(front_end_->protocol_rows.back(), "L18/8 6");

    const auto& babdes = server_.calls()[2];
    ASSERT_EQ(babdes.operation, "create_babdes_ds");
    EXPECT_EQ(std::get<qint32>(babdes.arguments[1]), 20);
    EXPECT_EQ(std::get<qint32>(babdes.arguments[2]), 17);

    const QList<QByteArray> records = lines_of("konsdettmp.tmp");
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records[0], "(VELUDA) L2/6\t1 / Nordwerk L18/6 BAB Ist\r");
    const QList<QByteArray> third = records[3].split('\t');
    ASSERT_EQ(third.size(), 40);
    EXPECT_EQ(third[0], "3");
    EXPECT_EQ(third[1], QByteArray("Kosten art").leftJustified(250, ' ')); // tab cleaned
    EXPECT_EQ(third[2], QByteArray("4711").leftJustified(20, ' '));
    EXPECT_EQ(third[38], "");
    // Field 40: the line's 50-character substitute, then the account's value.
    EXPECT_EQ(third[39], QByteArray(50, ' ') + QByteArray("e").leftJustified(50, ' ') + "\r");
    // A line that is not 3/3 gets no account kind, so its last field is the 50 blanks alone.
    EXPECT_EQ(records[1].split('\t')[39], QByteArray(50, ' ') + "\r");

    // Two 3/3 lines on one account ask the server once.
    const auto calls = server_.operations();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "create_kkon_ds"), 1);
    const auto& filter =
        *std::find_if(server_.calls().begin(), server_.calls().end(),
                      [](const auto& c) { return c.operation == "create_kkon_ds"; });
    // The number is padded to 20 characters, the same width as in the record, and the filter
    // compares it in that form.
    EXPECT_EQ(std::get<QString>(filter.arguments[1]),
              "kkon_num='" + QString("4711").leftJustified(20, ' ') + "'");

    // Summary: the 5/3 line with mark 1, the 3/3 line with a year amount, not the others.
    const QList<QByteArray> summary = lines_of("konsdettmp1.tmp");
    ASSERT_EQ(summary.size(), 2);
    EXPECT_TRUE(summary[0].startsWith(QByteArray("uml2").leftJustified(20, ' ') + "\t"));
    EXPECT_TRUE(summary[1].startsWith(QByteArray("4711").leftJustified(20, ' ') + "\t"));
    EXPECT_EQ(summary[1].split('\t').size(), 8);
    EXPECT_EQ(front_end_->progress_closed, 1);
}

TEST_F(Exports, ARefusedLineKeepsWhatWasWrittenAndLeavesTheSummaryEmpty) {
    server_.answer("create_babdes_ds", 0, {{1, qint32{2}}});
    answer_line(server_, {"4000", 3, 5, 1, "10"});
    // The second line is refused after the first was written, so the record file keeps two lines,
    // the heading and that first record.
    server_.answer("get_babdes_info2", 1006);
    qint32 count = 0;
    bool ret = true;
    cons_mand(login_, password_, source(), "konsdettmp.tmp", count, ret);
    EXPECT_FALSE(ret);
    EXPECT_EQ(lines_of("konsdettmp.tmp").size(), 2);
    EXPECT_EQ(temp_file("konsdettmp1.tmp"), "");
    EXPECT_EQ(front_end_->messages.size(), 1u);
}

} // namespace
} // namespace velukons
