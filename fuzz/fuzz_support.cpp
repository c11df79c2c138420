/*
 * Prepares a process in which the program's code can be fuzzed without windows, questions or
 * changes to the user's settings. A target calls set_up_once at the start of every input; the
 * first call creates the application object, installs a front end that answers by default, and
 * points labels and settings at their places. Inputs that must be files go through write_input
 * into one temporary folder, which the settings share.
 */
#include "fuzz_support.h"

#include "common/labels.h"
#include "platform/front_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

namespace velukons::fuzzing {
namespace {

class SilentFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override {
        return default_answer(request.buttons, request.default_button);
    }
    void set_pointer(Pointer) override {}
    void run_pending_events() override {}
    bool ask_login(QString&, QString&, const QString&) override { return false; }
    void show_wait_message(const WaitMessage&) override {}
    // The program must not end on any input: aborting makes the fuzzer record it as a crash.
    [[noreturn]] void end_program(int) override { std::abort(); }
    void show_progress(const ProgressUpdate&) override {}
    void close_progress() override {}
    std::optional<QString> choose_file(bool, const QString&) override { return std::nullopt; }
    void protocol_caption(const QString&) override {}
    void protocol_print_enabled(bool) override {}
    void protocol_print_shown_rows() override {}
    void protocol_raise() override {}
    void protocol_add_row(const QString&) override {}
};

// Created on first use and kept for the whole process, so every path handed out stays in the same
// folder.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

} // namespace

void set_up_once() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "velukons-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    install_front_end(std::make_unique<SilentFrontEnd>());
    // The checks put their messages together from the program's own labels.
    set_label_file(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/lbl_d.txt")));
    // Settings go to the private folder, never to the user's.
    qputenv("VELUKONS_REGISTRY_DIR", folder().filePath(QStringLiteral("registry")).toLocal8Bit());
}

QString input_path(const char* name) {
    return folder().filePath(QLatin1String(name));
}

// Overwrites the file of the same name, so nothing of a longer earlier input remains. A failed or
// short write aborts, because the target would otherwise read something other than its input.
QString write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    const QString path = input_path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort();
    }
    return path;
}

// Stays active in builds where NDEBUG switches assert off.
void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace velukons::fuzzing
