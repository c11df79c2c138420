#include "contract/booking_operations.h"
#include "server_fixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <tuple>

namespace veluserver::testing {
namespace {

class Bookings : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (!ready()) {
            return;
        }
        login();
        std::tie(mandant_, year_) = active_mandant();
        for (const auto& [number, type] :
             {std::pair{"4000", "kar"}, {"8000", "kar"}, {"100", "kst"}, {"700", "ktr"}}) {
            QString key = text();
            ASSERT_EQ(slot2_->call("set_kkon_info", 1, key, QString(number), QString("x"),
                                   QString(), QString(), QString(), QString(type), QString(), 1, 0,
                                   500),
                      0);
        }
    }

    struct Booking {
        QString voucher = "1";
        QString date = "31.03.2026";
        QString amount = "1234,5";
        QString account = "4000";
        QString centre = "100";
        QString object = "0";
        QString kind = "kst";
        QString text = "Konsolidierung";
        qint32 origin = 500;
    };

    // Makes the database itself refuse a booking with this text, after the server's checks,
    // as a full disk or a broken connection would refuse any.
    void refuse_text_in_database(const QString& text) {
        {
            auto db = direct_database();
            slot1_->call("Logout");
            if (GetParam() == Engine::sqlite) {
                db->execute(
                    "CREATE TRIGGER refuse_text BEFORE INSERT ON bookings WHEN NEW.text1 = '" +
                    text + "' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
            } else {
                db->execute("CREATE FUNCTION refuse_text() RETURNS trigger LANGUAGE plpgsql AS $$ "
                            "BEGIN IF NEW.text1 = '" +
                            text +
                            "' THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; "
                            "END $$");
                db->execute("CREATE TRIGGER refuse_text BEFORE INSERT ON bookings FOR EACH ROW "
                            "EXECUTE FUNCTION refuse_text()");
            }
        }
        login();
        ASSERT_EQ(slot1_->call("set_act_man", mandant_), 0);
        ASSERT_EQ(slot1_->call("set_act_byr", year_), 0);
    }

    // Posts a booking from a second connection, as the cost accountant's posting run would, and
    // comes back to the Mandant and fiscal year.
    void mark_posted(const QString& key) {
        {
            auto db = direct_database();
            slot1_->call("Logout"); // commits, so the second connection sees the bookings
            db->before_write();
            db->run("UPDATE bookings SET posted = 1 WHERE id = ?", {key.toLongLong()});
            db->after_write();
            db->flush();
        }
        login();
        ASSERT_EQ(slot1_->call("set_act_man", mandant_), 0);
        ASSERT_EQ(slot1_->call("set_act_byr", year_), 0);
    }

    qint16 book(const Booking& b, QString* key = nullptr) {
        velukons::contract::SetRohbucInfo booking;
        velukons::contract::RawBooking& r = booking.booking;
        r.voucher = b.voucher;
        r.booking_date = b.date;
        r.value_date = "31.12.2026";
        r.text = r.text_again = b.text;
        r.amount = b.amount;
        r.account = b.account;
        r.cost_centre = b.centre;
        r.cost_object = b.object;
        r.side = "s";
        r.kind = b.kind;
        r.origin = b.origin;
        const qint16 code = velukons::contract::call(*slot3_, booking);
        if (key) {
            *key = booking.key.trimmed();
        }
        return code;
    }

    QString mandant_;
    QString year_;
};

TEST_P(Bookings, VoucherNumbersStartAtOneAndFollowTheHighest) {
    qint32 number = 0;
    EXPECT_EQ(slot3_->call("get_next_rbuc_belnum", number), 99);
    EXPECT_EQ(number, 1);
    Booking b;
    b.voucher = "41";
    ASSERT_EQ(book(b), 0);
    b.voucher = "7";
    ASSERT_EQ(book(b), 0);
    ASSERT_EQ(slot3_->call("get_next_rbuc_belnum", number), 0);
    EXPECT_EQ(number, 42);
}

TEST_P(Bookings, MissingMasterDataAndBadValuesAreRefused) {
    struct Case {
        const char* what;
        Booking booking;
        qint16 code;
    };
    std::vector<Case> cases;
    const auto with = [](auto change) {
        Booking b;
        change(b);
        return b;
    };
    cases.push_back({"ok", Booking{}, 0});
    cases.push_back({"account missing", with([](Booking& b) { b.account = "4999"; }), 1426});
    cases.push_back({"cost centre missing", with([](Booking& b) { b.centre = "999"; }), 1427});
    cases.push_back({"cost object missing", with([](Booking& b) {
                         b.kind = "ktr";
                         b.centre = "0";
                         b.object = "799";
                     }),
                     1428});
    cases.push_back({"cost object booking", with([](Booking& b) {
                         b.kind = "ktr";
                         b.object = "700";
                     }),
                     0});
    cases.push_back({"no cost object", with([](Booking& b) {
                         b.kind = "ktr";
                         b.object = "0";
                     }),
                     0});
    cases.push_back({"date outside", with([](Booking& b) { b.date = "01.01.2027"; }), 1013});
    cases.push_back({"not a date", with([](Booking& b) { b.date = "31.02.2026"; }), 1005});
    cases.push_back({"not an amount", with([](Booking& b) { b.amount = "zwölf"; }), 1005});
    cases.push_back({"unknown kind", with([](Booking& b) { b.kind = "abc"; }), 1005});
    cases.push_back({"NUL in a text",
                     with([](Booking& b) { b.text = QString("Kon") + QChar(0) + "s"; }), 1005});
    for (const Case& c : cases) {
        EXPECT_EQ(book(c.booking), c.code) << c.what;
    }
    qint32 count = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
    EXPECT_EQ(count, 3);
}

TEST_P(Bookings, BookingsReadBackWithTheirNineteenFields) {
    QString key;
    ASSERT_EQ(book(Booking{}, &key), 0);
    qint32 count = 0;
    ASSERT_EQ(slot3_->call("create_rohbuc_ds", count, QString(), QString()), 0);
    ASSERT_EQ(count, 1);
    std::vector<QString> t(19, text(200));
    qint32 f13 = -1, f17 = -1, f19 = -1;
    ASSERT_EQ(slot3_->call("get_rohbuc_info", 1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                           t[8], t[9], t[10], t[11], f13, t[13], t[14], t[15], f17, t[17], f19),
              0);
    EXPECT_EQ(t[0].trimmed(), key);
    EXPECT_EQ(t[2].trimmed(), "f");
    EXPECT_EQ(t[3].trimmed(), "1");
    EXPECT_EQ(t[4].trimmed(), "31.03.2026");
    EXPECT_EQ(t[5].trimmed(), "31.12.2026");
    EXPECT_EQ(t[6].trimmed(), "Konsolidierung");
    EXPECT_EQ(t[8].trimmed(), "1234,5");
    EXPECT_EQ(t[9].trimmed(), "4000");
    EXPECT_EQ(t[10].trimmed(), "100");
    EXPECT_EQ(t[15].trimmed(), "s");
    EXPECT_EQ(t[17].trimmed(), "kst");
    EXPECT_EQ(f13, 0);
    EXPECT_EQ(f19, 500);
}

TEST_P(Bookings, PostedBookingsStay) {
    QString first, second;
    ASSERT_EQ(book(Booking{}, &first), 0);
    ASSERT_EQ(book(Booking{}, &second), 0);
    mark_posted(second);
    EXPECT_EQ(slot3_->call("del_rohbuc", second), 1009);
    EXPECT_EQ(slot3_->call("del_rohbuc", first), 0);
    EXPECT_EQ(slot3_->call("del_rohbuc", first), 1004);
    qint32 count = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
    EXPECT_EQ(count, 1);
}

// What the walk booking by booking does, a few bookings of the fiscal year at a call in voucher
// order: the consolidation's bookings inside the dates go, posted ones stay and are counted once
// the year is walked through, others are not touched. A voucher that two bookings share goes
// with the call that reaches it; one call without a limit does the whole range.
TEST_P(Bookings, ARangeIsDeletedByVoucherAndPostedBookingsAreCounted) {
    Booking posted;
    QString posted_key;
    ASSERT_EQ(book(posted, &posted_key), 0);
    Booking first_day;
    first_day.voucher = "2";
    first_day.date = "01.01.2026";
    first_day.amount = "0,1";
    Booking last_day = first_day;
    last_day.date = "30.06.2026";
    last_day.amount = "0,2";
    Booking after;
    after.voucher = "3";
    after.date = "01.07.2026";
    Booking other_origin;
    other_origin.voucher = "4";
    other_origin.origin = 0;
    Booking fifth;
    fifth.voucher = "5";
    fifth.amount = "0,4";
    Booking wide; // a voucher wider than the program's own numbers
    wide.voucher = "9000000000";
    wide.amount = "0,8";
    for (const Booking& b : {first_day, last_day, after, other_origin, fifth, wide}) {
        ASSERT_EQ(book(b), 0);
    }
    mark_posted(posted_key);
    struct Call {
        qint32 at_most;
        QString from;
        qint32 deleted;
        double total;
        QString next;
        qint32 refused;
    };
    for (const Call& c : {Call{2, "", 2, 0.3, "3", 0}, Call{2, "3", 0, 0, "5", 0},
                          Call{2, "5", 2, 1.2, "9000000001", 0}, Call{2, "9000000001", 0, 0, "", 1},
                          Call{0, "", 0, 0, "", 1}}) {
        qint32 deleted = -1, refused = -1;
        double total = -1;
        QString next = c.from.leftJustified(velukons::contract::DelRohbucRange::voucher_width);
        ASSERT_EQ(slot3_->call("del_rohbuc_range", QString("01.01.2026"), QString("30.06.2026"),
                               500, c.at_most, deleted, refused, total, next),
                  0)
            << c.at_most << " from " << c.from.toStdString();
        EXPECT_EQ(deleted, c.deleted) << c.from.toStdString();
        EXPECT_EQ(total, c.total) << c.from.toStdString();
        EXPECT_EQ(next.trimmed(), c.next) << c.from.toStdString();
        EXPECT_EQ(refused, c.refused) << c.from.toStdString();
    }
    qint32 count = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
    EXPECT_EQ(count, 3);
    qint32 deleted = -1, refused = -1;
    double total = -1;
    QString next;
    EXPECT_EQ(slot3_->call("del_rohbuc_range", QString("kein Datum"), QString("30.06.2026"), 500, 0,
                           deleted, refused, total, next),
              1005);
    EXPECT_EQ(slot3_->call("del_rohbuc_range", QString("01.01.2026"), QString("30.06.2026"), 500,
                           -1, deleted, refused, total, next),
              1005);
    next = "kein Beleg";
    EXPECT_EQ(slot3_->call("del_rohbuc_range", QString("01.01.2026"), QString("30.06.2026"), 500, 2,
                           deleted, refused, total, next),
              1005);
}

// What a preview and a proof read: the range a run would delete, counted and summed without
// deleting; and the amounts of a voucher range, whichever else the fiscal year holds.
TEST_P(Bookings, ARangeIsCountedAndAVoucherRangeReadBackWithoutAChange) {
    QString posted;
    ASSERT_EQ(book(Booking{}, &posted), 0);
    Booking second;
    second.voucher = "2";
    second.amount = "-10,25";
    second.kind = "ktr";
    second.centre = "0";
    second.object = "700";
    Booking outside;
    outside.voucher = "3";
    outside.date = "01.07.2026";
    Booking other_origin;
    other_origin.voucher = "4";
    other_origin.origin = 0;
    for (const Booking& b : {second, outside, other_origin}) {
        ASSERT_EQ(book(b), 0);
    }
    mark_posted(posted);
    qint32 deletable = -1, refused = -1;
    double total = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_range_info", QString("01.01.2026"), QString("30.06.2026"),
                           500, deletable, refused, total),
              0);
    EXPECT_EQ(deletable, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_DOUBLE_EQ(total, -10.25);

    // What the Mandant holds, in its year and in all: the origin's unposted bookings, the posted
    // ones, the unposted ones of other origins.
    for (const QString& year : {year_, QString()}) {
        qint32 own = 0, held_posted = 0, others = 0;
        double own_total = 0, posted_total = 0, others_total = 0;
        ASSERT_EQ(slot3_->call("get_rohbuc_held_info", mandant_, year, 500, own, own_total,
                               held_posted, posted_total, others, others_total),
                  0);
        EXPECT_EQ(std::tuple(own, own_total, held_posted, posted_total, others, others_total),
                  std::tuple(2, 1224.25, 1, 1234.5, 1, 1234.5));
    }
    EXPECT_EQ(slot3_->call("get_rohbuc_held_info", QString("999"), QString(), 500, deletable, total,
                           deletable, total, deletable, total),
              1004);

    qint32 rows = 0;
    ASSERT_EQ(slot3_->call("create_rohbuc_amount_ds", rows, 2, 4, 500), 0);
    ASSERT_EQ(rows, 2); // vouchers 2 and 3; 4 has another origin
    QString account, kind, entry, date, side;
    double amount = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_amount_info", 1, account, kind, entry, date, amount, side),
              0);
    EXPECT_EQ(std::tuple(account, kind, entry, date, amount, side),
              std::tuple(QString("4000"), QString("ktr"), QString("700"), QString("31.03.2026"),
                         -10.25, QString("s")));
    EXPECT_EQ(slot3_->call("get_rohbuc_amount_info", 3, account, kind, entry, date, amount, side),
              1012);

    // The ranges in totals, in one query: each range's unposted bookings, and those of the
    // origin outside every range (the posted voucher 1 is an earlier run's, and stays).
    ASSERT_EQ(slot3_->call("create_rohbuc_total_ds", rows, QString("2-2"), 500), 0);
    ASSERT_EQ(rows, 2);
    qint32 first = 0, bookings = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_total_info", 1, first, bookings, total), 0);
    EXPECT_EQ(std::tuple(first, bookings, total), std::tuple(2, 1, -10.25));
    ASSERT_EQ(slot3_->call("get_rohbuc_total_info", 2, first, bookings, total), 0);
    EXPECT_EQ(std::tuple(first, bookings), std::tuple(0, 1)); // voucher 3
    ASSERT_EQ(slot3_->call("create_rohbuc_total_ds", rows, QString("2-3,5-9"), 500), 0);
    ASSERT_EQ(rows, 3);
    ASSERT_EQ(slot3_->call("get_rohbuc_total_info", 1, first, bookings, total), 0);
    EXPECT_EQ(bookings, 2);
    ASSERT_EQ(slot3_->call("get_rohbuc_total_info", 2, first, bookings, total), 0);
    EXPECT_EQ(std::tuple(first, bookings), std::tuple(5, 0));
    ASSERT_EQ(slot3_->call("get_rohbuc_total_info", 3, first, bookings, total), 0);
    EXPECT_EQ(bookings, 0);
    // Ranges out of voucher order are grouped in one query: a booking counts for the first range
    // it falls in.
    ASSERT_EQ(slot3_->call("create_rohbuc_total_ds", rows, QString("3-3,2-3"), 500), 0);
    ASSERT_EQ(rows, 3);
    for (const auto& [row, expected] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 0}}) {
        ASSERT_EQ(slot3_->call("get_rohbuc_total_info", row, first, bookings, total), 0);
        EXPECT_EQ(bookings, expected) << row;
    }
    EXPECT_EQ(slot3_->call("create_rohbuc_total_ds", rows, QString("2-x"), 500), 1005);

    ASSERT_EQ(
        slot3_->call("create_rohbuc_ds", rows, QString("rbuc_belnum between 2 and 3"), QString()),
        0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(slot3_->call("create_rohbuc_ds", rows, QString("rbuc_belnum > 2"), QString()), 1008);
    qint32 count = 0;
    ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
    EXPECT_EQ(count, 4);
}

// Consecutive rows that repeat a text share it; a text that only looks the same byte for byte
// (one UTF-8 character against two of another string) is read as itself.
TEST_P(Bookings, AVoucherRangeReadsEachAccountAsItWasBooked) {
    const QString two_chars = QString::fromUtf8("\xc3\x83\xc2\xa9"); // U+00C3 U+00A9
    const QString one_char = QString::fromUtf8("\xc3\xa9");          // U+00E9, bytes C3 A9
    for (const QString& number : {two_chars, one_char}) {
        QString key = text();
        ASSERT_EQ(slot2_->call("set_kkon_info", 1, key, number, QString("x"), QString(), QString(),
                               QString(), QString("kar"), QString(), 1, 0, 500),
                  0);
    }
    const QStringList accounts{one_char, one_char, two_chars, one_char, "4000", "4000"};
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        Booking b;
        b.voucher = QString::number(i + 1);
        b.account = accounts[i];
        ASSERT_EQ(book(b), 0);
    }
    qint32 rows = 0;
    ASSERT_EQ(slot3_->call("create_rohbuc_amount_ds", rows, 1, 6, 500), 0);
    ASSERT_EQ(rows, accounts.size());
    QStringList read;
    for (qint32 row = 1; row <= rows; ++row) {
        QString account, kind, entry, date, side;
        double amount = 0;
        ASSERT_EQ(
            slot3_->call("get_rohbuc_amount_info", row, account, kind, entry, date, amount, side),
            0);
        read << account;
    }
    EXPECT_EQ(read, accounts);
}

// On SQLite a refused statement fails alone. PostgreSQL gives up the open group with it, and its
// bookings travel in batches: the next operation says that the writes were lost, once, and no
// later commit may pass for the bookings answered before.
TEST_P(Bookings, AWriteTheDatabaseRefusesLosesNothingUnsaid) {
    refuse_text_in_database("Störfall");
    ASSERT_EQ(book(Booking{}), 0);
    Booking refused;
    refused.text = "Störfall";
    qint32 count = -1;
    if (GetParam() == Engine::sqlite) {
        EXPECT_EQ(book(refused), 1006);
        ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
        EXPECT_EQ(count, 1);
    } else {
        EXPECT_EQ(book(refused), 0);
        EXPECT_EQ(slot3_->call("get_rohbuc_count", count), 1006);
        QString message = text(200);
        QString detail = text(200);
        QString code = text(20);
        ASSERT_EQ(slot3_->call("get_last_error", message, detail, code), 0);
        EXPECT_TRUE(message.contains("Earlier writes could not be committed"))
            << message.toStdString();
        EXPECT_TRUE(detail.contains("2 writes")) << detail.toStdString();
        ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
        EXPECT_EQ(count, 0);
    }
    // The server goes on: a booking after the failure is written and committed.
    ASSERT_EQ(book(Booking{}), 0);
    slot1_->call("Logout");
    auto db = direct_database();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM bookings").toInt(),
              GetParam() == Engine::sqlite ? 2 : 1);
}

TEST_P(Bookings, AnotherMandantsBookingsAreOutOfReach) {
    QString key;
    ASSERT_EQ(book(Booking{}, &key), 0);
    active_mandant("Andere AG");
    EXPECT_EQ(slot3_->call("del_rohbuc", key), 1004);
    qint32 count = -1;
    ASSERT_EQ(slot3_->call("get_rohbuc_count", count), 0);
    EXPECT_EQ(count, 0);
}

// A run that follows a large one deletes from a table PostgreSQL has no statistics of yet
// (autovacuum gathers them a while later): once the table outgrows the server's buffers, where a
// blind plan costs more than gathering them, the deletion gathers them first.
TEST_P(Bookings, ADeletionAfterABulkLoadGathersTheStatisticsOfATableLargerThanTheBuffers) {
    if (GetParam() != Engine::postgresql) {
        GTEST_SKIP() << "SQLite plans without gathered statistics";
    }
    ASSERT_EQ(book(Booking{}), 0);
    slot1_->call("Logout"); // commits the booking the loads copy
    auto observer = direct_database();
    // Autovacuum would gather them at a moment of its own: on a busy machine, before the test's
    // own deletion.
    observer->execute("ALTER TABLE bookings SET (autovacuum_enabled = false)");
    const double buffers =
        observer->scalar("SELECT pg_size_bytes(current_setting('shared_buffers'))").toDouble();
    const QString estimate = "SELECT reltuples FROM pg_class WHERE oid = 'bookings'::regclass";
    qint64 loaded = 1;
    // Copies of the booking with a text of 1,800 characters (kept whole in the row), in another
    // connection, which reports its changes as it ends; then a deletion of all.
    const auto load_and_delete = [&](qint64 copies) {
        {
            auto loader = direct_database();
            loader->before_write();
            loader->run("INSERT INTO bookings (mandant_id, fiscal_year_id, mode, marker, voucher, "
                        "voucher_number, booking_date, value_date, text1, text2, amount, account, "
                        "cost_centre, cost_object, n13, t14, t15, side, n17, kind, origin) SELECT "
                        "mandant_id, fiscal_year_id, mode, marker, voucher, voucher_number + i, "
                        "booking_date, value_date, repeat(md5(i::text), 56), text2, amount, "
                        "account, cost_centre, cost_object, n13, t14, t15, side, n17, kind, "
                        "origin FROM bookings, generate_series(1, ?) AS i",
                        {copies});
            loader->after_write();
            loader->flush();
        }
        loaded += copies * loaded;
        QElapsedTimer waited;
        waited.start();
        while (observer->scalar("SELECT n_mod_since_analyze FROM pg_stat_user_tables WHERE "
                                "relid = 'bookings'::regclass")
                       .toLongLong() < loaded - 1 &&
               waited.elapsed() < 10'000) {
            QThread::msleep(50);
        }
        ASSERT_LT(observer->scalar(estimate).toDouble(), 0) << "analysed before the deletion";
        login();
        ASSERT_EQ(slot1_->call("set_act_man", mandant_), 0);
        ASSERT_EQ(slot1_->call("set_act_byr", year_), 0);
        qint32 deleted = -1, refused = -1;
        double total = -1;
        QString next;
        ASSERT_EQ(slot3_->call("del_rohbuc_range", QString("01.01.2026"), QString("31.12.2026"),
                               501, 0, deleted, refused, total, next),
                  0); // another origin: the rows stay for the next load
        EXPECT_EQ(deleted, 0);
        slot1_->call("Logout");
    };
    load_and_delete(2000); // a few megabytes: left to autovacuum
    EXPECT_LT(observer->scalar(estimate).toDouble(), 0);
    // The server's statistics are looked at once a second at most: on a fast machine the next
    // deletion would come within that second of the last look and not look again.
    QThread::msleep(1100);
    load_and_delete(static_cast<qint64>(buffers / 1900 / loaded) + 1);
    EXPECT_EQ(observer->scalar(estimate).toDouble(), static_cast<double>(loaded));
}

INSTANTIATE_TEST_SUITE_P(Engines, Bookings, ::testing::ValuesIn(test_engines()), engine_name);

} // namespace
} // namespace veluserver::testing
