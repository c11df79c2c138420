/*
 * Entry point of the window program. It makes sure of a display, installs the front end, the
 * server and the profile dialog, and sorts the arguments into set files and settings.
 * start_program then works through the callbacks in the environment, and only if it lets the
 * program go on are Qt's translations loaded, the main window finished and the sets opened before
 * the event loop starts.
 */
#include "common/error_box.h"
#include "common/program_info.h"
#include "common/startup.h"
#include "gui/about_box.h"
#include "gui/apply_labels.h"
#include "gui/child_windows.h"
#include "gui/main_window.h"
#include "gui/profile_dialog.h"
#include "gui/widgets_front_end.h"
#include "platform/stop_request.h"
#include "register_server.h"
#include "server_state.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <utility>

int main(int argc, char** argv) {
    using namespace velukons;
    // Tested before QApplication is built, because Qt aborts the process when it can load no
    // platform. A QT_QPA_PLATFORM of "offscreen" passes without a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("velukons: no display found; set DISPLAY, or use velukons-cli for batch runs\n",
                   stderr);
        return 1;
    }
    QApplication application(argc, argv);
    apply_user_locale();
    install_front_end(std::make_unique<WidgetsFrontEnd>());
    veluserver::register_veluserver();
    install_stop_signal_handlers();
    veluserver::set_profile_chooser(choose_profile_in_dialog);

    MainWindow main_window;
    // Sets named on the command line (a file manager passes the one double-clicked) open once
    // the program is up; any other argument names the settings file, as it always has.
    QStringList sets;
    QStringList settings;
    // With the arguments "my.ini A.KNO", sets receives "A.KNO" and settings "my.ini"; the ending
    // is compared without regard to case.
    for (const QString& argument : QApplication::arguments().mid(1)) {
        (argument.endsWith(QStringLiteral(".kno"), Qt::CaseInsensitive) ? sets : settings)
            << argument;
    }
    StartupEnvironment environment;
    // Joining with a blank makes a path whole again that the shell split at single blanks.
    environment.command_line = settings.join(QLatin1Char(' '));
    environment.program_folder = QApplication::applicationDirPath();
    environment.version_major = VELUKONS_VERSION_MAJOR;
    environment.version_minor = VELUKONS_VERSION_MINOR;
    environment.version_revision = VELUKONS_VERSION_PATCH;
    environment.apply_main_window_labels = [&main_window] { apply_labels(&main_window); };
    environment.show_splash = [&main_window] {
        main_window.show();
        auto* splash = new SplashScreen;
        show_child_window(splash);
        splash->setFocus();
    };
    if (start_program(environment) == StartupOutcome::end_program) {
        return 0;
    }
    // Qt's own dialogs and buttons, and its help widgets, speak the label file's language.
    const QString language =
        program_info().language == u"F" ? QStringLiteral("fr") : QStringLiteral("de");
    // Qt keeps only a pointer to an installed translator, so both must live until the event loop
    // has ended.
    QTranslator qt_texts;
    QTranslator qt_help_texts;
    for (auto [translator, name] :
         {std::pair{&qt_texts, "qtbase_"}, std::pair{&qt_help_texts, "qt_help_"}}) {
        if (translator->load(QLatin1String(name) + language,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QApplication::installTranslator(translator);
        }
    }
    main_window.finish_startup();
    main_window.show();
    for (const QString& set : sets) {
        // A relative name is resolved against the working directory here.
        main_window.open_set_file(QFileInfo(set).absoluteFilePath());
    }
    set_pointer(mouse_pointer::normal);
    return QApplication::exec();
}
