// A declared operation goes out and comes back through the late-bound call as the server's
// positional arguments: the caller's fields in order, the server's answers into them.
#include "contract/booking_operations.h"
#include "contract/master_data_operations.h"
#include "platform/run_time_error.h"

#include <functional>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// A server whose one operation is the test's.
class OneOperation : public AutomationObject {
public:
    explicit OneOperation(std::function<qint16(AutomationArguments&)> answer)
        : answer_(std::move(answer)) {}
    qint16 invoke(const QString& operation, AutomationArguments& arguments) override {
        last_operation = operation;
        return answer_(arguments);
    }
    QString last_operation;

private:
    std::function<qint16(AutomationArguments&)> answer_;
};

TEST(Contract, TheServerReadsTheCallersFieldsAndAnswersIntoThem) {
    OneOperation server([](AutomationArguments& a) {
        auto call = contract::arguments_of<contract::SetRohbucInfo>(a);
        EXPECT_EQ(a.text(10), "4000"); // the account, where the server's list has it
        EXPECT_EQ(a.integer(19), contract::consolidation_origin);
        EXPECT_EQ(call.booking.account, "4000");
        EXPECT_EQ(call.booking.marker, "f");
        call.key = "17";
        contract::answer(a, call);
        return qint16{0};
    });
    contract::SetRohbucInfo booking;
    booking.booking.account = "4000";
    booking.booking.text = "Konsolidierung";
    ASSERT_EQ(contract::call(server, booking), 0);
    EXPECT_EQ(server.last_operation, "set_rohbuc_info");
    // The caller's buffer of blanks takes the key at its own length; its other texts stay.
    EXPECT_EQ(booking.key, QStringLiteral("17").leftJustified(200, u' '));
    EXPECT_EQ(booking.booking.text, "Konsolidierung");
}

TEST(Contract, ALineOfTheBabTakesItsAmountsInOrder) {
    OneOperation server([](AutomationArguments& a) {
        auto call = contract::arguments_of<contract::GetBabdesInfo2>(a);
        for (std::size_t i = 0; i < call.amounts.size(); ++i) {
            call.amounts[i] = QString::number(i + 1);
        }
        call.substitute = "k";
        contract::answer(a, call);
        EXPECT_EQ(a.text(7), "1");   // the first month
        EXPECT_EQ(a.text(34), "28"); // the year
        EXPECT_EQ(a.text(39), "k");
        return qint16{0};
    });
    contract::GetBabdesInfo2 line;
    ASSERT_EQ(contract::call(server, line), 0);
    EXPECT_EQ(line.amounts.front(), "1");
    EXPECT_EQ(line.amounts.back(), "28");
    EXPECT_EQ(line.substitute, "k");
}

TEST(Contract, ACallOfAnotherShapeIsRefusedAsLateBindingRefusesIt) {
    OneOperation server([](AutomationArguments& a) {
        contract::arguments_of<contract::GetRohbucTotalInfo>(a);
        return qint16{0};
    });
    qint32 row = 1;
    try {
        server.call(QStringLiteral("get_rohbuc_total_info"), row);
        FAIL() << "a call with one argument of four went through";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), error_number::wrong_number_of_arguments);
    }
    QString not_a_number;
    qint32 a = 0, b = 0;
    try {
        server.call(QStringLiteral("get_rohbuc_total_info"), row, a, b, not_a_number);
        FAIL() << "a text where the server takes a number went through";
    } catch (const RunTimeError& error) {
        EXPECT_EQ(error.number(), error_number::type_mismatch);
    }
}

} // namespace
} // namespace velukons
