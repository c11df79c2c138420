/*
 * Tests how errors reach the user: the text show_error builds from labels and error details, the
 * pointer shapes, the blanking of control characters and the conversion of exceptions to
 * RunTimeError. The fixture installs a small label file and a scripted front end that records
 * boxes and pointers.
 */
#include "common/error_box.h"
#include "common/labels.h"
#include "scripted_front_end.h"
#include "test_environment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velukons {
namespace {

class ErrorBox : public ::testing::Test {
protected:
    void SetUp() override {
        testing::install_label_file(folder_.filePath("lbl_d.txt"), {{21,
                                                                     {{1, "Fehler!"},
                                                                      {2, "unbekannt"},
                                                                      {3, "Routine:"},
                                                                      {4, "Nummer:"},
                                                                      {5, "Text:"},
                                                                      {6, "Quelle:"},
                                                                      {7, "System:"}}}});
    }
    // Runs before folder_ is destroyed, so the label file is given up while it still exists.
    void TearDown() override { set_label_file(QString()); }

    QTemporaryDir folder_;
    testing::ScopedScriptedFrontEnd front_end_;
};

TEST_F(ErrorBox, ShowsEverythingKnownAboutTheError) {
    QString name = "cons_mand_cr";
    show_error(name, RunTimeError(53, "File not found", "velukons", 2));
    ASSERT_EQ(front_end_->messages.size(), 1u);
    const MessageBoxRequest& box = front_end_->messages[0];
    // Label 1 stands alone with a trailing blank; each further line is a label, a blank and the
    // value.
    EXPECT_EQ(box.text, "Fehler! \nRoutine: cons_mand_cr\nNummer: 53\nText: File not found\n"
                        "Quelle: velukons\nSystem: 2");
    EXPECT_EQ(box.buttons, Buttons::ok_only);
    EXPECT_EQ(name, "cons_mand_cr");
}

TEST_F(ErrorBox, AShortNameIsReplacedInTheCallersVariableToo) {
    // An empty name and a one-letter name both give way to label 2, and show_error writes it back
    // through its reference.
    for (const QString& short_name : {QString(), QStringLiteral("x")}) {
        QString name = short_name;
        show_error(name, RunTimeError(5, "Invalid procedure call or argument"));
        EXPECT_EQ(name, "unbekannt");
        EXPECT_TRUE(front_end_->messages.back().text.contains("Routine: unbekannt\n"));
    }
}

TEST_F(ErrorBox, PointerIsTheHourglassOnlyForEleven) {
    set_pointer(11);
    set_pointer(5);
    set_pointer(0);
    EXPECT_EQ(front_end_->pointers,
              (std::vector<Pointer>{Pointer::hourglass, Pointer::normal, Pointer::normal}));
}

TEST(CleanCtrlChars, EveryControlCharacterBecomesOneBlank) {
    // Each character is replaced by itself and runs are not merged: \r\n\b becomes three blanks,
    // so the length stays 7.
    QString text = QStringLiteral("A\tB\r\n\bC");
    EXPECT_EQ(clean_ctrl_chars(text), "A B   C");
    EXPECT_EQ(text, "A B   C");
    QString other = QStringLiteral("x\x01y");
    // \x01 stays as it is, so the replacement covers only certain control characters.
    EXPECT_EQ(clean_ctrl_chars(other), QStringLiteral("x\x01y"));
    // A text that shares its characters is changed alone.
    QString field = QStringLiteral("Kosten\tart");
    // QString copies share one buffer until one is written to. Cleaning in place without detaching
    // first would change this copy as well.
    const QString shared = field;
    EXPECT_EQ(clean_ctrl_chars(field), "Kosten art");
    EXPECT_EQ(shared, "Kosten\tart");
}

TEST(RunTimeErrors, AnyExceptionBecomesAReportableError) {
    const auto caught = [](auto&& thrower) {
        try {
            thrower();
        } catch (...) {
            // The conversion looks at the exception being handled, so it has to be called inside
            // the handler.
            return current_exception_as_run_time_error();
        }
        // Reached only when thrower returns normally; the empty description then fails the text
        // checks below.
        return RunTimeError(0, QString());
    };
    EXPECT_EQ(caught([] { raise_error(error_number::overflow); }).description(), "Overflow");
    EXPECT_EQ(caught([] { throw std::bad_alloc(); }).number(), error_number::out_of_memory);
    EXPECT_EQ(caught([] { throw std::runtime_error("disk full"); }).description(), "disk full");
    // An int is no std::exception and has no text to take over, so it gets the general number.
    EXPECT_EQ(caught([] { throw 42; }).number(), error_number::application_defined);
}

} // namespace
} // namespace velukons
