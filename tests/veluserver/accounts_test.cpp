/*
 * Checks how the server creates, filters and lists account entries, for each engine that
 * test_engines gives. SetUp logs in and makes a Mandant active before any entry is created. The
 * helpers create and find wrap the long argument lists of the calls, so that a test shows little
 * more than number, type, filter and expected code.
 */
#include "server_fixture.h"

namespace veluserver::testing {
namespace {

class Accounts : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (!ready()) {
            return;
        }
        login();
        active_mandant();
    }

    qint16 create(const QString& number, const QString& type, const QString& kind = QString(),
                  const QString& description = QStringLiteral("Eintrag")) {
        QString key = text();
        // The closing 500 is the value that find expects back in n3.
        return slot2_->call("set_kkon_info", 1, key, number, description, QString(), QString(),
                            kind, type, QString(), 1, 0, 500);
    }

    struct Found {
        qint16 code;
        qint32 count;
        QString number;
        QString kind;
    };
    // Opens a dataset with the filter, reads its first row at most and releases it in every case.
    // Number and kind stay empty when the call fails or counts no rows, so code and count have to
    // be checked as well.
    Found find(const QString& filter) {
        Found found{0, 0, {}, {}};
        found.code = slot2_->call("create_kkon_ds", found.count, filter, QString());
        if (found.code == 0 && found.count > 0) {
            QString t1 = text(50), number = text(20), t3 = text(), t4 = text(), t5 = text(50),
                    kind = text(50), t7 = text(50), t8 = text(50);
            qint32 n1 = 0, n2 = 0, n3 = 0;
            EXPECT_EQ(
                slot2_->call("get_kkon_info", 1, t1, number, t3, t4, t5, kind, t7, t8, n1, n2, n3),
                0);
            found.number = number.trimmed();
            found.kind = kind.trimmed();
            EXPECT_EQ(n3, 500);
        }
        slot2_->call("release_kkon_ds");
        return found;
    }
};

TEST_P(Accounts, EntriesAreCreatedOnce) {
    EXPECT_EQ(create("8000", "kar", "e", "Umsatzerlöse"), 0);
    // Number and type decide what counts as the same entry: the missing kind and the other
    // description do not make this a new one.
    EXPECT_EQ(create("8000", "kar"), 1419);
    EXPECT_EQ(create("8000", "kst"), 0); // another type, another entry
    EXPECT_EQ(create("", "ktr"), 99);
    EXPECT_EQ(create("0", "ktr"), 99);
    EXPECT_EQ(create("1", "xyz"), 1005);
    QString key = text();
    EXPECT_EQ(slot2_->call("set_kkon_info", 2, key, QString("1"), QString(), QString(), QString(),
                           QString(), QString("kar"), QString(), 1, 0, 500),
              1005);
}

TEST_P(Accounts, TheAccountFilterIsBoundNotPasted) {
    create("4711", "kar", "e");
    create("O'Brien", "kar", "a");
    create("4712", "kar", "a");
    struct Case {
        QString filter;
        qint16 code;
        qint32 count;
        QString number;
    };
    // Three entries exist. Neither the case of the field name nor spaces around the filter matter,
    // and a doubled quote stands for one, so O''Brien finds O'Brien. Text after the closing quote
    // is refused with 1008. An unknown number is no error but a count of 0, and an empty filter
    // counts all three.
    const Case cases[] = {
        {"kkon_num='4711'", 0, 1, "4711"},
        {" KKON_NUM = '4712' ", 0, 1, "4712"},
        {"kkon_num='O''Brien'", 0, 1, "O'Brien"},
        {"kkon_num='4711' OR '1'='1'", 1008, 0, ""},
        {"kkon_num='x'; DROP TABLE accounts; --'", 1008, 0, ""},
        {"kkon_num='9999'", 0, 0, ""},
        {"", 0, 3, ""},
    };
    for (const Case& c : cases) {
        const Found found = find(c.filter);
        EXPECT_EQ(found.code, c.code) << c.filter.toStdString();
        EXPECT_EQ(found.count, c.count) << c.filter.toStdString();
        // The empty filter finds three rows and the test expects no particular one first, so the
        // number is compared only where a case names it.
        if (!c.number.isEmpty()) {
            EXPECT_EQ(found.number, c.number);
        }
    }
    EXPECT_EQ(find("kkon_num='4711'").kind, "e");
}

TEST_P(Accounts, TheChartListsEntriesInTheRequestedOrder) {
    create("8000", "kar", "e");
    create("4000", "kar", "a");
    create("100", "kst");
    create("700", "ktr");
    qint32 count = 0;
    ASSERT_EQ(slot2_->call("get_kkpl_count", count), 0);
    EXPECT_EQ(count, 4);
    qint32 rows = 0;
    ASSERT_EQ(slot2_->call("create_kkpl_ds", rows, QString(),
                           QStringLiteral("kkpl_typ D, kkpl_art A, kkpl_num A")),
              0);
    QStringList order;
    for (int i = 1; i <= rows; ++i) {
        QString t1 = text(200), number = text(50), t3 = text(200), t4 = text(), t5 = text(50),
                kind = text(20), type = text(20), t8 = text(50), t9 = text(20), t10 = text(20),
                t11 = text(20);
        qint32 n1 = 0, n2 = 0, n3 = 0;
        ASSERT_EQ(slot2_->call("get_kkpl_info", i, t1, number, t3, t4, t5, kind, type, t8, n1, n2,
                               n3, t9, t10, t11),
                  0);
        order << type.trimmed() + ":" + number.trimmed();
    }
    // Types descend, ktr before kst before kar. Within kar the kinds ascend, so 4000 with kind a
    // precedes 8000 with kind e, although 8000 was created first.
    EXPECT_EQ(order, (QStringList{"ktr:700", "kst:100", "kar:4000", "kar:8000"}));
    // Text that is no known column is refused, and so is a direction other than A or D after a
    // known one.
    EXPECT_EQ(slot2_->call("create_kkpl_ds", rows, QString(), QStringLiteral("name; DROP")), 1008);
    EXPECT_EQ(slot2_->call("create_kkpl_ds", rows, QString(), QStringLiteral("kkpl_num X")), 1008);
}

INSTANTIATE_TEST_SUITE_P(Engines, Accounts, ::testing::ValuesIn(test_engines()), engine_name);

} // namespace
} // namespace veluserver::testing
