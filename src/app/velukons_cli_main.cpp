/*
 * Entry point of the batch program. It builds the Qt application, registers the server, the stop
 * handlers and the profile chooser, then hands the commands and the arguments to one CommandLine,
 * whose exit code becomes the program's. Start-up proper sits in a callback passed to run, which
 * answers an exit code to end with, or nullopt to go on.
 */
#include "app/cli_demo.h"
#include "app/cli_history.h"
#include "app/cli_rates.h"
#include "app/cli_rules.h"
#include "app/cli_set_commands.h"
#include "common/startup.h"
#include "platform/command_line.h"
#include "platform/stop_request.h"
#include "register_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
    using namespace velukons;
    // Charts are drawn as a window would draw them, on no screen.
    const bool charts = std::any_of(argv, argv + argc, [](const char* argument) {
        // The raw argv is searched because no application object exists yet. Comparing 8
        // characters accepts "--chart=out.png" but not "--charts".
        return qstrcmp(argument, "--chart") == 0 || qstrncmp(argument, "--chart=", 8) == 0;
    });
    // Qt picks its platform when the QApplication is built, so this must come first; a platform
    // the user has set is kept.
    if (charts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Drawing needs the full QApplication; other commands make do with the core one, which needs
    // no display.
    const std::unique_ptr<QCoreApplication> application =
        charts ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    veluserver::register_veluserver();
    install_stop_signal_handlers();
    install_batch_profile_chooser(QString());
    CommandLine command_line(QStringLiteral("velukons-cli"),
                             QStringLiteral("Checks and runs cost-accounting consolidation sets."),
                             QStringLiteral("velukons %1.%2.%3")
                                 .arg(VELUKONS_VERSION_MAJOR)
                                 .arg(VELUKONS_VERSION_MINOR)
                                 .arg(VELUKONS_VERSION_PATCH));
    command_line.add(show_command());
    command_line.add(check_command());
    command_line.add(run_command());
    command_line.add(rules_command());
    command_line.add(rates_command());
    command_line.add(history_command());
    command_line.add(diff_command());
    command_line.add(demo_command());
    return command_line.run(QCoreApplication::arguments().mid(1), []() -> std::optional<int> {
        apply_user_locale();
        StartupEnvironment environment;
        environment.program_folder = QCoreApplication::applicationDirPath();
        environment.version_major = VELUKONS_VERSION_MAJOR;
        environment.version_minor = VELUKONS_VERSION_MINOR;
        environment.version_revision = VELUKONS_VERSION_PATCH;
        if (start_program(environment) == StartupOutcome::end_program) {
            return 1;
        }
        return std::nullopt;
    });
}
