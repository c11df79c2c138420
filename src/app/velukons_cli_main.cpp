#include "app/cli_demo.h"
#include "app/cli_history.h"
#include "app/cli_set_commands.h"
#include "common/startup.h"
#include "platform/stop_request.h"
#include "register_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const char* const usage = "usage: velukons-cli COMMAND ...\n"
                          "\n"
                          "  show SET.kno [--json]   print a consolidation set\n"
                          "  check SET.kno           check that a set can be saved and run\n"
                          "  run SET.kno [--replace-mandant yes|no] [--replace-year yes|no]\n"
                          "              [--accept-misfits] [--preview] [--chart FILE]\n"
                          "                          run the consolidation of a set; exit 0 on\n"
                          "                          success, 3 when it stopped before it changed\n"
                          "                          anything, 4 when it failed after that, 5\n"
                          "                          when another run holds the set, the\n"
                          "                          consolidation Mandant or the log, or this\n"
                          "                          run's lock was lost, 6 when stopped by\n"
                          "                          SIGINT or SIGTERM, 7 when\n"
                          "                          the set, the log or the reconciliation\n"
                          "                          file could not take the outcome, 8 when\n"
                          "                          the reconciliation found a difference;\n"
                          "                          --preview books nothing and reports what\n"
                          "                          the run would do\n"
                          "  history SET.kno         list the runs recorded beside the set's log\n"
                          "  diff SET.kno [RUN_A RUN_B] [--accounts] [--chart FILE]\n"
                          "                          what changed between two recorded runs\n"
                          "                          (default: the newest that booked every\n"
                          "                          source and the successful one before),\n"
                          "                          per cost centre or cost object;\n"
                          "                          --accounts sums up per account;\n"
                          "                          --chart FILE (also with run) writes the\n"
                          "                          figures and changes as a PNG chart\n"
                          "  demo [--dir DIR] [--scale N]\n"
                          "                          create (where absent) and run the demo\n"
                          "                          consolidation\n"
                          "  --version               print the version\n";

} // namespace

int main(int argc, char** argv) {
    using namespace velukons;
    // Charts are drawn as a window would draw them, on no screen.
    const bool charts = std::any_of(
        argv, argv + argc, [](const char* argument) { return qstrcmp(argument, "--chart") == 0; });
    if (charts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::unique_ptr<QCoreApplication> application =
        charts ? std::make_unique<QApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    veluserver::register_veluserver();
    install_stop_signal_handlers();
    install_batch_profile_chooser(QString());
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h"))) {
        std::fputs(usage, arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? 2 : 0;
    }
    if (arguments == QStringList{QStringLiteral("--version")}) {
        std::printf("velukons %d.%d.%d\n", VELUKONS_VERSION_MAJOR, VELUKONS_VERSION_MINOR,
                    VELUKONS_VERSION_PATCH);
        return 0;
    }
    apply_user_locale();
    StartupEnvironment environment;
    environment.program_folder = QCoreApplication::applicationDirPath();
    environment.version_major = VELUKONS_VERSION_MAJOR;
    environment.version_minor = VELUKONS_VERSION_MINOR;
    environment.version_revision = VELUKONS_VERSION_PATCH;
    if (start_program(environment) == StartupOutcome::end_program) {
        return 1;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == u"show") {
        return cli_show(rest);
    }
    if (command == u"check") {
        return cli_check(rest);
    }
    if (command == u"run") {
        return cli_run(rest);
    }
    if (command == u"history") {
        return cli_history(rest);
    }
    if (command == u"diff") {
        return cli_diff(rest);
    }
    if (command == u"demo") {
        return cli_demo(rest);
    }
    return cli_fail(QStringLiteral("unknown command: %1 (see --help)").arg(command), 2);
}
