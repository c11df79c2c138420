/*
 * Runs start_program against a program folder and registry made for each test, then checks the
 * settled ProgramInfo, the message boxes and the outcome. A test first installs the label and
 * settings files it needs and sets registry values, then starts the program. A missing label or
 * settings file ends the start, while a failing step in between is shown in a box and the start
 * goes on. Program info, label file and program title are process-wide, so the fixture resets them
 * around each test.
 */
#include "common/help_file.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "common/startup.h"
#include "platform/run_time_error.h"
#include "scripted_front_end.h"
#include "test_environment.h"

#include <QDir>
#include <gtest/gtest.h>

namespace velukons {
namespace {

// Tests add only what differs from the common start: SetUp leaves the program folder empty, so a
// test that installs nothing has neither labels nor settings there.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier start settled; otherwise a value this start fails to set could
        // still look right.
        program_info() = ProgramInfo();
        QDir().mkpath(folder("program"));
        environment_.program_folder = folder("program");
        environment_.version_major = 3;
        environment_.version_minor = 1;
        environment_.version_revision = 7;
        // Records that the start got as far as labelling the main window, which it must not do
        // without a label file.
        environment_.apply_main_window_labels = [this] { labels_applied_ = true; };
    }
    void TearDown() override {
        // A start leaves its label file set for the whole process, and that file goes away with
        // the temporary folder.
        set_label_file(QString());
        set_program_title(QStringLiteral("VELUDA Konzern")); // the start sets it for every box
    }

    QString folder(const QString& name) const { return registry_.path(name); }
    // A name beginning with "lbl" gets a real label file built from labels(); any other file is
    // empty, since for those the tests need only their presence.
    void install_program_file(const QString& name) {
        testing::write_file(QDir(folder("program")).filePath(name),
                            name.startsWith("lbl") ? build_label_file(labels()) : QByteArray());
    }
    // Block 14 holds the start's own messages: 1 to 3 form the text for missing settings, 7 to 9
    // the frame of an error report. There is no block 22, so product titles fall back to the
    // built-in ones.
    static LabelTable labels() {
        return {{14,
                 {{1, "Einstellungen fehlen"},
                  {2, "Bitte installieren."},
                  {3, "Ende."},
                  {7, "Startfehler"},
                  {8, "Nr. "},
                  {9, ", Quelle: "}}}};
    }
    // A failed ASSERT here leaves only this helper; the calling test runs on, though it is marked
    // as failed.
    void set_user_value(const QString& key, const QString& name, const QString& value) {
        ASSERT_EQ(reg_set_value(RegistryRoot::current_user, key, name, value), vb_true);
    }
    QStringList shown() const {
        QStringList texts;
        for (const auto& box : front_end_->messages) {
            texts << box.text;
        }
        return texts;
    }

    testing::TemporaryRegistry registry_;
    testing::ScopedScriptedFrontEnd front_end_;
    StartupEnvironment environment_;
    bool labels_applied_ = false;
};

TEST_F(Startup, SettlesEditionOneAndGermanByDefault) {
    install_program_file("lbl_d.txt");
    install_program_file("velukons.ini");
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    const ProgramInfo& info = program_info();
    EXPECT_EQ(info.edition, 1);
    EXPECT_EQ(info.product_name, "VELUDA");
    EXPECT_EQ(info.product_title, "VELUDA Konzern");
    EXPECT_EQ(info.language, "D");
    EXPECT_EQ(info.version_text, "3.1.7");
    EXPECT_EQ(info.debug_level, 0);
    EXPECT_EQ(info.label_file, QDir(folder("program")).filePath("lbl_d.txt"));
    EXPECT_EQ(label_file(), info.label_file);
    EXPECT_TRUE(info.help_file.isEmpty());
    EXPECT_EQ(info.settings_file, QDir(folder("program")).filePath("velukons.ini"));
    // Started from a folder that holds its own files, the program also works in that folder,
    // unlike an installed one.
    EXPECT_EQ(info.work_folder, folder("program"));
    EXPECT_TRUE(labels_applied_);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(front_end_->pending_event_runs, 101);
}

// Every caption names the product in the program's language, as its label file has it.
TEST_F(Startup, TheProductTitleComesFromTheLabelsOfTheLanguage) {
    set_user_value(product_project_key, "Sprache", "F");
    LabelTable french = labels();
    // Block 22 holds one title per edition. No edition is set in the registry, so edition 1
    // applies and entry 1 must be chosen; entry 2 would show a mix-up.
    french[22] = {{1, "VELUDA Groupe"}, {2, "Morvane Suite Consolidation"}};
    testing::write_file(QDir(folder("program")).filePath("lbl_f.txt"), build_label_file(french));
    install_program_file("velukons.ini");
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    EXPECT_EQ(program_info().product_title, "VELUDA Groupe");
    EXPECT_EQ(program_title(), "VELUDA Groupe");
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(Startup, AnInstalledProgramFindsItsFilesInItsShareFolder) {
    // <prefix>/bin/velukons with <prefix>/share/velukons/{lbl_d.txt,velukons.ini}
    const QString bin = folder("prefix/bin");
    const QString share = folder("prefix/share/velukons");
    QDir().mkpath(bin);
    QDir().mkpath(share);
    testing::write_file(QDir(share).filePath("lbl_d.txt"), build_label_file(labels()));
    testing::write_file(QDir(share).filePath("velukons.ini"), QByteArray());
    // Only the bin folder is given. The start has to find the share folder beside it, as bin
    // itself holds neither labels nor settings.
    environment_.program_folder = bin;
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    const ProgramInfo& info = program_info();
    EXPECT_EQ(info.data_folder, share);
    EXPECT_EQ(info.label_file, QDir(share).filePath("lbl_d.txt"));
    EXPECT_EQ(info.settings_file, QDir(share).filePath("velukons.ini"));
    // Sets and logs go where the user may write, never into the program's folders.
    EXPECT_NE(info.work_folder, bin);
    EXPECT_FALSE(info.work_folder.startsWith(folder("prefix")));
    EXPECT_TRUE(info.work_folder.endsWith("/velukons"));
}

TEST_F(Startup, EditionTwoAndFrenchFromTheSettings) {
    // This value switches to edition 2. Without it the edition is 1, as the default test shows.
    set_user_value(basedata_key, "debugprod", "talvo");
    set_user_value(basedata_key, "debug", "99");
    set_user_value(product_project_key, "Sprache", "F");
    install_program_file("lbl_f.txt");
    install_program_file("velukons.ini");
    install_program_file("velukons_fr.qhc");
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    const ProgramInfo& info = program_info();
    EXPECT_EQ(info.edition, 2);
    EXPECT_EQ(info.product_name, "Morvane Suite");
    EXPECT_EQ(info.product_title, "Morvane Suite Konsolidierung");
    // Edition 2 has its own major and minor number; only the revision 7 is taken from the
    // environment's 3.1.7.
    EXPECT_EQ(info.version_text, "22.0.7");
    EXPECT_EQ(info.language, "F");
    EXPECT_EQ(info.debug_level, 99);
    EXPECT_EQ(info.help_file, QDir(folder("program")).filePath("velukons_fr.qhc"));
}

TEST_F(Startup, AMissingLabelFileEndsTheProgramWithTheFixedMessage) {
    install_program_file("velukons.ini");
    EXPECT_EQ(start_program(environment_), StartupOutcome::end_program);
    ASSERT_EQ(shown().size(), 1);
    // The text is fixed and in two languages because no label can be read at this point.
    EXPECT_EQ(shown()[0], "Uebersetzungsdatei nicht vorhanden...    Applikation wird beendet !\n\n"
                          "Translation not available...     Application will be stopped !");
    EXPECT_FALSE(labels_applied_);
    // The start must also put the pointer back to normal when it ends early.
    EXPECT_EQ(front_end_->pointers.back(), Pointer::normal);
}

TEST_F(Startup, AMissingSettingsFileEndsTheProgram) {
    install_program_file("lbl_d.txt");
    EXPECT_EQ(start_program(environment_), StartupOutcome::end_program);
    // Labels 1, 2 and 3 of block 14 are joined with a line break after the first and a space after
    // the second.
    EXPECT_EQ(shown(), QStringList{"Einstellungen fehlen\nBitte installieren. Ende."});
}

TEST_F(Startup, SettingsFileFromTheCommandLineOrTheConfiguredFolder) {
    install_program_file("lbl_d.txt");
    const QString named = folder("named.ini");
    testing::write_file(named, "");
    // The path is passed in quotation marks, which have to be removed before the file is looked
    // up.
    environment_.command_line = "\"" + named + "\"";
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    EXPECT_EQ(program_info().settings_file, named);

    // A command line naming a missing file is no reason to stop: the usual places are searched.
    QDir().mkpath(folder("configured"));
    testing::write_file(QDir(folder("configured")).filePath("velukons.ini"), "");
    // The program folder has no velukons.ini in this test, so the second start can only succeed
    // through this machine-wide folder.
    ASSERT_EQ(
        reg_set_value(RegistryRoot::local_machine, basedata_key, "IniPath", folder("configured")),
        vb_true);
    environment_.command_line = folder("missing.ini");
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    EXPECT_EQ(program_info().settings_folder, folder("configured"));
}

TEST_F(Startup, AFailingStepIsReportedAndStartupGoesOn) {
    install_program_file("lbl_d.txt");
    install_program_file("velukons.ini");
    // This text is no number, so reading the debug level raises error 13 and the level stays 0.
    set_user_value(basedata_key, "debug", "viel");
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    EXPECT_EQ(program_info().debug_level, 0);
    // The labels are not known yet when the debug level is read.
    EXPECT_EQ(shown(), QStringList{"\r13velukons\rType mismatch"});
    EXPECT_EQ(program_info().language, "D");
}

TEST_F(Startup, ErrorsAfterTheLabelsAreKnownUseTheirTexts) {
    install_program_file("lbl_d.txt");
    install_program_file("velukons.ini");
    // The callback runs after the label file is set, so its error 9 is reported with labels 7 to
    // 9. The blanks at the ends of "Nr. " and ", Quelle: " do not appear in the box.
    environment_.apply_main_window_labels = [] { raise_error(9, "velukons.MDI1"); };
    ASSERT_EQ(start_program(environment_), StartupOutcome::ready);
    EXPECT_EQ(shown(),
              QStringList{"Startfehler\rNr.9, Quelle:velukons.MDI1\rSubscript out of range"});
}

TEST(HelpFile, FrenchFallsBackToGerman) {
    // Used here only for its temporary folder.
    testing::TemporaryRegistry folder;
    ProgramInfo info;
    info.data_folder = folder.folder().path();
    info.language = "F";
    // With neither help file present the answer is an empty path, not an error.
    EXPECT_EQ(help_file_to_open(info), "");
    testing::write_file(folder.path("velukons_de.qhc"), "");
    EXPECT_EQ(help_file_to_open(info), folder.path("velukons_de.qhc"));
    // Once the French file exists it wins over the German one; the German file stays in place for
    // the last check.
    testing::write_file(folder.path("velukons_fr.qhc"), "");
    EXPECT_EQ(help_file_to_open(info), folder.path("velukons_fr.qhc"));
    info.language = "D";
    EXPECT_EQ(help_file_to_open(info), folder.path("velukons_de.qhc"));
}

} // namespace
} // namespace velukons
