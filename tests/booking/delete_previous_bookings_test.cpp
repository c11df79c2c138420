#include "booking/delete_previous_bookings.h"
#include "fake_server.h"
#include "platform/stop_request.h"
#include "scripted_front_end.h"
#include "server/server_session.h"
#include "session_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// The walk booking by booking, on a server without the range deletion.
class DeletePreviousBookings : public testing::SessionFixture {
protected:
    // Taken away in the constructor, so the walk is in force before a test queues its first
    // answer.
    DeletePreviousBookings() { server_.lacks("del_rohbuc_range"); }

    void booking(const QString& key, const QString& date, qint32 origin) {
        server_.answer("get_rohbuc_info", 0, {{2, key}, {6, date}, {20, origin}});
    }
    // Two bookings of the range; the server refuses the second as posted (1009).
    void the_second_of_two_posted() {
        server_.answer("get_rohbuc_count", 0, {{1, qint32{2}}});
        booking("1", "01.02.2026", 500);
        booking("2", "01.03.2026", 500);
        server_.answer("del_rohbuc", 0);
        server_.answer("del_rohbuc", 1009);
    }
    struct Outcome {
        qint32 deleted = -1;
        qint32 refused = -1;
        qint32 result = -9;
    };
    Outcome run(bool quiet = false) {
        Outcome o;
        delete_previous_bookings(quiet, "01.01.2026", "31.12.2026", 500, o.deleted, o.refused,
                                 o.result);
        return o;
    }
    std::vector<QString> deleted_keys() const {
        std::vector<QString> keys;
        for (const auto& call : server_.calls()) {
            if (call.operation == u"del_rohbuc") {
                keys.push_back(std::get<QString>(call.arguments[0]));
            }
        }
        return keys;
    }

    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
};

// Both ends of the year belong to it: bookings 1 and 2 lie on its first and last day and go.
// Bookings 3 and 5 miss it by one day, and booking 4 lies inside but has origin 0 instead of 500,
// so these three stay.
TEST_F(DeletePreviousBookings, OnlyTheConsolidationsBookingsInsideTheYearGo) {
    server_.answer("get_rohbuc_count", 0, {{1, qint32{5}}});
    booking("1", "01.01.2026", 500);
    booking("2", "31.12.2026", 500);
    booking("3", "31.12.2025", 500);
    booking("4", "30.06.2026", 0);
    booking("5", "01.01.2027", 500);
    const Outcome o = run();
    EXPECT_EQ(deleted_keys(), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(o.deleted, 2);
    EXPECT_EQ(o.refused, 0);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(front_end_->progress.front().line1, "L19/7");
    EXPECT_EQ(front_end_->progress_closed, 1);
}

TEST_F(DeletePreviousBookings, ARefusedBookingIsCountedAndTheWalkGoesOn) {
    the_second_of_two_posted();
    const Outcome o = run();
    EXPECT_EQ(o.deleted, 1);
    EXPECT_EQ(o.refused, 1);
    EXPECT_EQ(o.result, 1009);
    EXPECT_TRUE(front_end_->messages.empty());
}

// A posted booking the walk meets last leaves its code as the result, and the deletion is whole
// all the same: the run may book.
TEST_F(DeletePreviousBookings, APostedBookingMetLastStillCompletesTheDeletion) {
    the_second_of_two_posted();
    const BookingsDeletion deletion =
        delete_bookings_of_origin(true, "01.01.2026", "31.12.2026", 500);
    EXPECT_TRUE(deletion.complete);
    EXPECT_EQ(deletion.deleted, 1);
    EXPECT_EQ(deletion.refused, 1);
}

TEST_F(DeletePreviousBookings, NothingToDeleteAndQuietRuns) {
    server_.answer("get_rohbuc_count", 0, {{1, qint32{0}}});
    Outcome o = run(true);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.deleted, 0);
    EXPECT_TRUE(front_end_->progress.empty());
    EXPECT_EQ(
        server_.operations(),
        (std::vector<QString>{"del_rohbuc_range", "get_rohbuc_range_info", "get_rohbuc_count"}));
}

// The count says two but one booking is queued, because answer 1006 must stop the walk at the
// first. Unlike 1009 it gives -1 and one message.
TEST_F(DeletePreviousBookings, AnyOtherRefusalStopsWithTrue) {
    server_.answer("get_rohbuc_count", 0, {{1, qint32{2}}});
    booking("1", "01.02.2026", 500);
    server_.answer("del_rohbuc", 1006);
    const Outcome o = run();
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.deleted, 0);
    EXPECT_EQ(front_end_->messages.size(), 1u);
}

// A server with the range deletion walks the fiscal year a few thousand bookings at a call and
// tells where the next call goes on; the counts add up to what the walk would give, and the window
// answers and a stop is heard between the calls.
class DeleteRange : public testing::SessionFixture {
protected:
    std::vector<std::pair<QString, QString>> ranges() const {
        std::vector<std::pair<QString, QString>> ranges;
        for (const auto& call : server_.calls()) {
            if (call.operation != u"del_rohbuc_range") {
                continue;
            }
            ranges.emplace_back(std::get<QString>(call.arguments[0]),
                                std::get<QString>(call.arguments[1]));
        }
        return ranges;
    }
    std::vector<QString> vouchers_gone_on_from() const {
        std::vector<QString> vouchers;
        for (const auto& call : server_.calls()) {
            if (call.operation == u"del_rohbuc_range") {
                vouchers.push_back(std::get<QString>(call.arguments[7]).trimmed());
            }
        }
        return vouchers;
    }

    testing::FakeServer server_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(DeleteRange, EachCallGoesOnWhereTheLastEndedAndTheCountsAddUp) {
    server_.answer("del_rohbuc_range", 0, {{5, qint32{7}}, {6, qint32{0}}, {8, QString("1001")}});
    server_.answer("del_rohbuc_range", 0,
                   {{5, qint32{5000}}, {6, qint32{0}}, {8, QString("12000001")}});
    server_.answer("del_rohbuc_range", 0, {{5, qint32{3}}, {6, qint32{3}}, {8, QString()}});
    server_.answer("get_next_rbuc_belnum", 0, {{1, qint32{20000001}}});
    qint32 deleted = -1, refused = -1, result = -9;
    delete_previous_bookings(false, "15.01.2026", "31.03.2026", 500, deleted, refused, result);
    EXPECT_EQ(deleted, 5010);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(result, 0);
    // The whole range at every call: a voucher wider than the last one's answer is not cut off.
    EXPECT_EQ(ranges(),
              (std::vector<std::pair<QString, QString>>(3, {"15.01.2026", "31.03.2026"})));
    EXPECT_EQ(vouchers_gone_on_from(), (std::vector<QString>{"", "1001", "12000001"}));
    EXPECT_EQ(front_end_->progress.front().line1, "L19/7");
    std::vector<int> shown;
    for (const ProgressUpdate& update : front_end_->progress) {
        if (update.maximum) {
            EXPECT_EQ(*update.maximum, 20000000);
        }
        if (update.value) {
            shown.push_back(*update.value);
        }
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1001, 12000001, 20000000}));
    EXPECT_EQ(front_end_->progress_closed, 1);
}

// The sum comes with the deletion, a call at a time: nothing reads the whole range before. A
// deletion that did not finish has no sum.
TEST_F(DeleteRange, TheSumIsThatOfTheCallsOfAWholeDeletion) {
    server_.answer("del_rohbuc_range", 0, {{5, qint32{2}}, {7, 0.1}, {8, QString("3")}});
    server_.answer("del_rohbuc_range", 0, {{5, qint32{1}}, {7, 0.2}, {8, QString()}});
    BookingsDeletion deletion = delete_bookings_of_origin(true, "01.01.2026", "28.02.2026", 500);
    EXPECT_TRUE(deletion.complete);
    EXPECT_EQ(deletion.deleted, 3);
    EXPECT_EQ(deletion.total, 0.3);
    const std::vector<QString> operations = server_.operations();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "get_rohbuc_range_info"), 0);

    server_.answer("del_rohbuc_range", 0, {{5, qint32{2}}, {7, 0.1}, {8, QString("3")}});
    server_.answer("del_rohbuc_range", 1005);
    deletion = delete_bookings_of_origin(true, "01.01.2026", "28.02.2026", 500);
    EXPECT_FALSE(deletion.complete);
    EXPECT_EQ(deletion.total, std::nullopt);
}

TEST_F(DeleteRange, ARefusalOrAStopEndsItWithTrue) {
    server_.answer("del_rohbuc_range", 0, {{8, QString("5")}});
    server_.answer("del_rohbuc_range", 1005);
    qint32 deleted = -1, refused = -1, result = -9;
    delete_previous_bookings(true, "01.01.2026", "31.12.2026", 500, deleted, refused, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ranges().size(), 2u);
    EXPECT_EQ(front_end_->messages.size(), 1u);

    const std::size_t before = ranges().size();
    server_.answer("del_rohbuc_range", 0, {{8, QString("9")}});
    request_stop();
    delete_previous_bookings(true, "01.01.2026", "31.12.2026", 500, deleted, refused, result);
    clear_stop_request();
    EXPECT_EQ(result, -1); // not all deleted: the run must not book on top
    EXPECT_EQ(ranges().size() - before, 1u);
}

// Dates that are not dates reach the server as they are, once.
TEST_F(DeleteRange, DatesThatAreNoDatesGoAsTheyAre) {
    // Without a readable begin there are no months to split into, so one call carries both texts
    // unchanged and leaves the judgement to the server.
    server_.answer("del_rohbuc_range", 1005);
    qint32 deleted = -1, refused = -1, result = -9;
    delete_previous_bookings(true, "kein Datum", "31.12.2026", 500, deleted, refused, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ranges(), (std::vector<std::pair<QString, QString>>{{"kein Datum", "31.12.2026"}}));
}

} // namespace
} // namespace velukons
