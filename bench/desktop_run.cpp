// A consolidation run as the desktop program makes it (main window, MDI area, progress and
// protocol windows, the widgets front end; offscreen), timing what the run spends in yields to the
// user interface and in progress updates, and the longest stretch the window went without
// handling its events.
//   QT_QPA_PLATFORM=offscreen desktop_run SET.kno
#include "common/startup.h"
#include "gui/main_window.h"
#include "gui/widgets_front_end.h"
#include "register_server.h"
#include "run/run_driver.h"
#include "run/run_view.h"
#include "set/set_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace velukons;

namespace {

// Forwards to the widgets front end, timing the yields and the progress updates. The run's
// questions take their default answer: a bench has nobody to click.
class TimingFrontEnd : public FrontEnd {
public:
    Answer message_box(const MessageBoxRequest& request) override {
        return default_answer(request.buttons, request.default_button);
    }
    void set_pointer(Pointer pointer) override { widgets_.set_pointer(pointer); }
    void run_pending_events() override {
        timed(yields_, [&] { widgets_.run_pending_events(); });
    }
    bool ask_login(QString&, QString&, const QString&) override { return false; }
    void show_wait_message(const WaitMessage& message) override {
        widgets_.show_wait_message(message);
    }
    [[noreturn]] void end_program(int exit_code) override { widgets_.end_program(exit_code); }
    void show_progress(const ProgressUpdate& update) override {
        if (update.line1) {
            phase = *update.line1;
        }
        timed(progress_, [&] { widgets_.show_progress(update); });
    }
    void close_progress() override {
        timed(progress_, [&] { widgets_.close_progress(); });
    }
    std::optional<QString> choose_file(bool, const QString&) override { return std::nullopt; }
    void protocol_caption(const QString& caption) override { widgets_.protocol_caption(caption); }
    void protocol_print_enabled(bool enabled) override { widgets_.protocol_print_enabled(enabled); }
    void protocol_print_shown_rows() override { widgets_.protocol_print_shown_rows(); }
    void protocol_raise() override { widgets_.protocol_raise(); }
    void protocol_add_row(const QString& text) override {
        last_row = text;
        widgets_.protocol_add_row(text);
    }

    struct Tally {
        qint64 nanoseconds = 0;
        qint64 calls = 0;
    };
    Tally yields_;
    Tally progress_;
    // Where the run stands: the progress window's last phase and the protocol's last row.
    QString phase;
    QString last_row;

private:
    template <typename Call> void timed(Tally& tally, Call call) {
        QElapsedTimer timer;
        timer.start();
        call();
        tally.nanoseconds += timer.nsecsElapsed();
        ++tally.calls;
    }

    WidgetsFrontEnd widgets_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: desktop_run SET.kno\n");
        return 2;
    }
    apply_user_locale();
    auto owned = std::make_unique<TimingFrontEnd>();
    TimingFrontEnd& front_end = *owned;
    install_front_end(std::move(owned));
    veluserver::register_veluserver();
    MainWindow main_window;
    StartupEnvironment environment;
    environment.program_folder = QApplication::applicationDirPath() + QStringLiteral("/../bin");
    start_program(environment);
    main_window.finish_startup();
    main_window.show();

    ConsolidationSet set;
    QString path = QString::fromLocal8Bit(argv[1]);
    if (!open_saveset(path, set)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // A timer the event loop serves every 10 ms: the longest gap between its calls is the
    // longest time the window could not answer the user.
    QElapsedTimer since_last;
    qint64 longest_gap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    qint64 longest_gap_end = 0;
    QString longest_gap_where;
    QString where_before;
    QElapsedTimer whole;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 gap = since_last.restart();
        const QString where = front_end.phase + QStringLiteral(" / ") + front_end.last_row;
        if (gap > longest_gap) {
            longest_gap = gap;
            longest_gap_end = whole.elapsed();
            longest_gap_where = where_before + QStringLiteral(" -> ") + where;
        }
        where_before = where;
    });
    bool modified = false;
    PlainRunView view;
    whole.start();
    since_last.start();
    heartbeat.start();
    const RunOutcome outcome = run_consolidation(set, path, modified, view);
    heartbeat.stop();
    const double seconds = static_cast<double>(whole.nsecsElapsed()) / 1e9;
    const double yields = static_cast<double>(front_end.yields_.nanoseconds) / 1e9;
    const double progress = static_cast<double>(front_end.progress_.nanoseconds) / 1e9;
    std::printf("outcome:                %s\n",
                outcome == RunOutcome::succeeded ? "succeeded" : "did not succeed");
    std::printf("whole run:              %.2f s\n", seconds);
    std::printf("UI yields:              %.3f s in %lld calls\n", yields,
                static_cast<long long>(front_end.yields_.calls));
    std::printf("progress updates:       %.3f s in %lld calls\n", progress,
                static_cast<long long>(front_end.progress_.calls));
    std::printf("UI share (goal <= 5 %%): %.1f %%\n", 100.0 * (yields + progress) / seconds);
    std::printf("longest unanswered:     %lld ms, ending %lld ms into the run (goal <= 100)\n",
                static_cast<long long>(longest_gap), static_cast<long long>(longest_gap_end));
    std::printf("  where:                %s\n", qPrintable(longest_gap_where.simplified()));
    return outcome == RunOutcome::succeeded ? 0 : 1;
}
