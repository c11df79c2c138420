/*
 * Checks calls made by operation name: how arguments reach an object and come back changed, which
 * error numbers bad calls raise, and how the scripted server replays its answers. Echo is the
 * called object in the first two tests; the third goes through create_object, whose objects answer
 * from the FakeServer alive in that test. A failed call arrives as a RunTimeError, which error_of
 * turns into its number for comparison.
 */
#include "fake_server.h"
#include "platform/automation.h"
#include "platform/run_time_error.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

namespace velukons {
namespace {

// 0 means that no RunTimeError came, so a call that wrongly succeeds also fails the comparison
// with an error number. Other exceptions pass through.
int error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunTimeError& error) {
        return error.number();
    }
    return 0;
}

// Echoes its arguments back changed, to show what reaches the caller.
class Echo : public AutomationObject {
public:
    qint16 invoke(const QString& operation, AutomationArguments& a) override {
        if (operation != u"change") {
            raise_error(error_number::operation_not_supported);
        }
        // Argument positions count from 1. The count comes first, so a call with two arguments
        // raises before any of them is changed.
        a.expect_count(3);
        a.integer(1) += 1;
        a.number(2) *= 2;
        a.fill_text(3, QStringLiteral("abcdef"));
        return 7;
    }
};

TEST(Automation, ArgumentsArePassedByReference) {
    Echo echo;
    qint32 n = 1;
    double d = 1.5;
    // Text keeps the length of the caller's buffer: four blanks take "abcd" and lose "ef", eight
    // take all six letters and keep two blanks. An empty string takes the whole text.
    QString buffer(4, u' ');
    EXPECT_EQ(echo.call("change", n, d, buffer), 7);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(d, 3.0);
    EXPECT_EQ(buffer, "abcd");
    QString unlimited;
    echo.call("change", n, d, unlimited);
    EXPECT_EQ(unlimited, "abcdef");
    QString wide(8, u' ');
    echo.call("change", n, d, wide);
    EXPECT_EQ(wide, "abcdef  ");
    // A buffer that shares its text with another string is written alone.
    const QString blanks(8, u' ');
    QString shared = blanks;
    echo.call("change", n, d, shared);
    EXPECT_EQ(shared, "abcdef  ");
    EXPECT_EQ(blanks, QString(8, u' '));
    // Literals travel as temporaries the caller never sees.
    EXPECT_EQ(echo.call("change", 1, 2.0, "x"), 7);
}

TEST(Automation, BadCallsRaiseThePlatformsErrors) {
    Echo echo;
    qint32 n = 0;
    double d = 0;
    QString t;
    EXPECT_EQ(error_of([&] { echo.call("other"); }), error_number::operation_not_supported);
    EXPECT_EQ(error_of([&] { echo.call("change", n, d); }),
              error_number::wrong_number_of_arguments);
    // The first t is text where Echo asks for an integer.
    EXPECT_EQ(error_of([&] { echo.call("change", t, d, t); }), error_number::type_mismatch);
    EXPECT_EQ(error_of([] { create_object("No.Such.Server"); }),
              error_number::cannot_create_object);
}

TEST(Automation, TheFakeServerAnswersFromItsScriptAndRecords) {
    testing::FakeServer server;
    // Answers to one operation are used in the order given: first 0 with 3 put into argument 1,
    // then 1000.
    server.answer("get_man_count", 0, {{1, qint32{3}}});
    server.answer("get_man_count", 1000);
    server.answer("get_act_ces", 0, {{1, QStringLiteral("Zentrale")}});
    auto slot1 = create_object("Velu.Server");
    auto slot3 = create_object("velu.server3");
    qint32 count = 0;
    EXPECT_EQ(slot1->call("get_man_count", count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(slot1->call("get_man_count", count), 1000);
    EXPECT_EQ(slot1->call("get_man_count", count), 0); // the script has run out
    QString name(10, u' ');
    EXPECT_EQ(slot3->call("get_act_ces", name), 0);
    EXPECT_EQ(name, "Zentrale  ");
    EXPECT_EQ(server.created("Velu.Server"), 1);
    ASSERT_EQ(server.calls().size(), 4u);
    EXPECT_EQ(server.calls()[3].progid, "Velu.Server3");
    // The record holds the argument as it was passed in, ten blanks, and not the name filled in
    // afterwards.
    EXPECT_EQ(std::get<QString>(server.calls()[3].arguments[0]), QString(10, u' '));
    EXPECT_EQ(server.operations(), (std::vector<QString>{"get_man_count", "get_man_count",
                                                         "get_man_count", "get_act_ces"}));
}

} // namespace
} // namespace velukons
