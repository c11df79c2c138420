/*
 * Takes the program from its environment to "ready" or "end the program", filling the shared
 * ProgramInfo on the way. The order of the steps matters, because later ones read what earlier
 * ones stored: the data folder and the language choose the label file, and the edition chooses the
 * version text and title. Errors inside a step are shown and the next step runs. A missing label
 * file or settings file ends start-up, each after a message.
 */
#include "common/startup.h"

#include "common/error_box.h"
#include "common/help_file.h"
#include "common/labels.h"
#include "common/program_info.h"
#include "common/settings_store.h"
#include "platform/front_end.h"
#include "platform/locale_format.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace velukons {
namespace {

// report_startup_error runs inside run_step's catch block, where a new exception would leave
// start_program altogether.
QString label_or_empty(LabelId label) {
    try {
        return get_label(label);
    } catch (const RunTimeError&) {
        return QString();
    }
}

// The start-up handler reports and lets start-up go on. It must not fail itself: a label it
// cannot read stays empty so that the number, source and description still show.
void report_startup_error(const RunTimeError& error) {
    const QString text =
        label_or_empty(label::startup_error) + u'\r' + label_or_empty(label::startup_error_number) +
        QString::number(error.number()) + label_or_empty(label::startup_error_source) +
        error.source() + u'\r' + error.description();
    show_message(text, Buttons::ok_only);
    set_pointer(mouse_pointer::normal);
}

// What a step stored before it failed stays stored. The handler takes any exception type and has
// it converted to a run-time error, so that one report serves all.
template <typename Step> void run_step(Step&& step) {
    try {
        step();
    } catch (...) {
        report_startup_error(current_exception_as_run_time_error());
    }
}

void run_pending_events(int times) {
    for (int i = 0; i < times; ++i) {
        front_end().run_pending_events();
    }
}

// Takes off one pair of quotes, and blanks outside them. The size check keeps a lone quote, which
// both starts and ends the text, as it is.
QString unquoted(QString text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        text = text.mid(1, text.size() - 2);
    }
    return text;
}

void record_settings_file(const QString& path) {
    ProgramInfo& info = program_info();
    const QFileInfo file(path);
    // Made absolute, so that a relative name from the command line still fits after a change of
    // the current folder.
    info.settings_file = file.absoluteFilePath();
    info.settings_folder = file.absolutePath();
}

// The settings file: named on the command line, else in the folder the local machine's settings
// name, else beside the program.
bool locate_settings_file(const StartupEnvironment& environment) {
    // The whole command line is taken as one path, so a name with blanks works without quotes too.
    // A name that is no existing file is passed over without a message and the search goes on.
    const QString named = unquoted(environment.command_line);
    if (!named.isEmpty() && file_exists(named)) {
        record_settings_file(named);
        return true;
    }
    QString folder;
    const QString configured = reg_get_value(RegistryRoot::local_machine, basedata_key,
                                             QStringLiteral("IniPath"), folder, QString());
    // The first folder that holds the file wins. The data folder must already be in
    // program_info(), which start_program sees to.
    for (const QString& candidate :
         {configured, environment.program_folder, program_info().data_folder}) {
        // An empty folder name would make the path relative and search the current folder instead.
        if (candidate.isEmpty()) {
            continue;
        }
        const QString path = QDir(candidate).filePath(QStringLiteral("velukons.ini"));
        if (file_exists(path)) {
            record_settings_file(path);
            return true;
        }
    }
    return false;
}

// Beside the program in a build folder; <prefix>/share/velukons where it is installed into
// <prefix>/bin.
QString data_folder_of(const QString& program_folder) {
    // The German label file marks the data folder for both languages, as the language is not yet
    // known here. For "/opt/v/bin" the second place is "/opt/v/share/velukons". With the file in
    // neither, the program folder is returned and the later label file check ends start-up.
    const QDir beside(program_folder);
    if (file_exists(beside.filePath(QStringLiteral("lbl_d.txt")))) {
        return program_folder;
    }
    const QString shared = QDir::cleanPath(beside.filePath(QStringLiteral("../share/velukons")));
    return file_exists(QDir(shared).filePath(QStringLiteral("lbl_d.txt"))) ? shared
                                                                           : program_folder;
}

} // namespace

// Dates and numbers follow the program's language: the user's own conventions where they are of
// that language, else the Swiss ones of it.
void follow_language(const QString& language) {
    const QLocale::Language wanted = language == u"F" ? QLocale::French : QLocale::German;
    // Just the language is compared, not the country: with "D" an Austrian German locale stays,
    // while an English one becomes Swiss German.
    if (QLocale().language() != wanted) {
        set_default_locale(QLocale(wanted, QLocale::Switzerland));
    }
}

void apply_user_locale() {
    const QLocale system = QLocale::system();
    // With "F" as the program's language, the German fallback set here later gives way to Swiss
    // French in follow_language.
    set_default_locale(system.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany)
                                                       : system);
}

StartupOutcome start_program(const StartupEnvironment& environment) {
    ProgramInfo& info = program_info();
    info.program_folder = environment.program_folder;
    info.data_folder = data_folder_of(environment.program_folder);
    // Where the data lies beside the program, that folder also takes the working files; otherwise
    // they go to the user's own data folder, on Linux usually ~/.local/share/velukons.
    info.work_folder =
        info.data_folder == info.program_folder
            ? info.program_folder
            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                  .filePath(QStringLiteral("velukons"));
    run_pending_events(1);
    set_pointer(mouse_pointer::hourglass);

    // A setting that is not there reads as "0". If the conversion raises an error, debug_level
    // keeps the value it had.
    run_step([&] { info.debug_level = to_int16(to_double(debug_setting())); });
    run_step([&] {
        QString value;
        const QString edition = reg_get_value(RegistryRoot::current_user, basedata_key,
                                              QStringLiteral("debugprod"), value, QString());
        // A missing value reads as empty text and so leads to edition 1.
        if (edition == u"talvo") {
            info.edition = 2;
            info.product_name = QStringLiteral("Morvane Suite");
            info.product_title = QStringLiteral("Morvane Suite Konsolidierung");
        } else {
            info.edition = 1;
            info.product_name = QStringLiteral("VELUDA");
            info.product_title = QStringLiteral("VELUDA Konzern");
        }
        set_program_title(info.product_title);
    });
    run_step([&] {
        // Edition 2 takes just the revision from the environment: revision 7 gives "22.0.7",
        // whatever the major and minor numbers are.
        if (info.edition == 2) {
            info.version_text = QStringLiteral("22.0.%1").arg(environment.version_revision);
        } else {
            info.version_text = QStringLiteral("%1.%2.%3")
                                    .arg(environment.version_major)
                                    .arg(environment.version_minor)
                                    .arg(environment.version_revision);
        }
    });
    run_step([&] {
        QString value;
        const QString language =
            reg_get_value(RegistryRoot::current_user, product_project_key,
                          QStringLiteral("Sprache"), value, QStringLiteral("D"));
        // Reduced to two values, so later code need only test for "F"; a lower-case "f" counts as
        // "D".
        info.language = language == u"F" ? QStringLiteral("F") : QStringLiteral("D");
        follow_language(info.language);
    });
    run_step([&] {
        const bool french = info.language == u"F";
        const QDir folder(info.data_folder);
        info.label_file =
            folder.filePath(french ? QStringLiteral("lbl_f.txt") : QStringLiteral("lbl_d.txt"));
        info.help_file = folder.filePath(help_file_name(french));
        set_label_file(info.label_file);
        // The product's title in the program's language ("VELUDA Groupe" in French), for every
        // caption; where the label file lacks it, the edition's own.
        try {
            // Works only after set_label_file and the edition step. A title of nothing but blanks
            // is ignored, so captions keep the edition's title.
            const QString title = get_label(edition_title(info.edition)).trimmed();
            if (!title.isEmpty()) {
                info.product_title = title;
                set_program_title(title);
            }
        } catch (const RunTimeError&) {
            // No label file, or one of an earlier version: the title stays the edition's (a
            // missing file is told right after).
        }
    });
    run_step([&] {
        if (info.edition == 1 && environment.show_splash) {
            environment.show_splash();
        }
    });
    // Set again because an error report in a step above puts the pointer back to normal.
    set_pointer(mouse_pointer::hourglass);
    run_pending_events(100);

    if (!file_exists(info.label_file)) {
        // The text is fixed and in two languages because no label can be read without the file.
        show_message(QStringLiteral("Uebersetzungsdatei nicht vorhanden...    "
                                    "Applikation wird beendet !\n\n"
                                    "Translation not available...     "
                                    "Application will be stopped !"));
        set_pointer(mouse_pointer::normal);
        return StartupOutcome::end_program;
    }
    run_step([&] {
        if (environment.apply_main_window_labels) {
            environment.apply_main_window_labels();
        }
    });
    // A missing help file does not end the program; the empty path records that there is none.
    if (!file_exists(info.help_file)) {
        info.help_file.clear();
    }

    // Stays false when the search itself fails, so an error there ends start-up just like a
    // missing file.
    bool settings_found = false;
    run_step([&] { settings_found = locate_settings_file(environment); });
    if (!settings_found) {
        QString message;
        // Reading the labels may fail too; run_step catches that, and the program still ends in
        // order.
        run_step([&] {
            message = get_label(label::settings_file_missing) + u'\n' +
                      get_label(label::check_installation) + u' ' + get_label(label::program_ends);
        });
        show_message(message);
        set_pointer(mouse_pointer::normal);
        return StartupOutcome::end_program;
    }
    return StartupOutcome::ready;
}

} // namespace velukons
