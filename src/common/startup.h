#pragma once

#include <QString>
#include <functional>

// Start-up up to the point where the main window shows: settings, edition, language, label and
// help file, and the checks that end the program when the label file or the settings file is
// missing.
namespace velukons {

struct StartupEnvironment {
    QString command_line;
    QString program_folder;
    int version_major = 1;
    int version_minor = 0;
    int version_revision = 0;
    // Steps that need the main window; each may be left empty.
    std::function<void()> show_splash;
    std::function<void()> apply_main_window_labels;
};

enum class StartupOutcome { ready, end_program };

// Fills program_info(), installs the label file and the program title. A failing step is
// reported and start-up goes on with the next one.
StartupOutcome start_program(const StartupEnvironment& environment);

// The user's locale for dates and numbers; German when the system names none.
void apply_user_locale();
// After the language is known (start_program does it): a locale of another language gives way
// to the Swiss conventions of the program's language ("D" German, "F" French).
void follow_language(const QString& language);

} // namespace velukons
