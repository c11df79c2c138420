#include "run/source_read_ahead.h"

#include "common/run_log.h"
#include "common/temp_files.h"
#include "platform/front_end.h"
#include "platform/run_progress.h"
#include "run/cons_mand_rkto.h"
#include "server/read_session.h"

#include <QFile>
#include <chrono>
#include <utility>

namespace velukons {
namespace {

// The working files of a source read ahead: named by its place, so that no two meet and none
// meets the run's own.
QString ahead_value_file(int index) {
    return QStringLiteral("ahead%1_").arg(index) + value_file_name;
}

// What will not go goes with the run's working folder.
void remove_files_of(const QString& value_file) {
    static_cast<void>(remove_working_files(value_file));
}

void remove_ahead_files(int index) {
    remove_files_of(ahead_value_file(index));
}

// Moves the files of a source read ahead to the run's working names; false (and nothing of them
// left) where one could not be moved.
bool move_to_working_names(int index) {
    const QStringList from = working_file_names(ahead_value_file(index));
    const QStringList to = working_file_names(value_file_name);
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (!QFile::rename(temp_file_path(from[i]), temp_file_path(to[i]))) {
            remove_ahead_files(index);
            remove_files_of(value_file_name);
            return false;
        }
    }
    return true;
}

bool read_whole(const SourceRead& read) {
    return read.chart_exported && read.values.complete && !read.chart_output.asked() &&
           !read.values_output.asked();
}

// How long the run waits for a read before it lets the window take its turn.
constexpr std::chrono::milliseconds window_turn{20};

} // namespace

SourceReadAhead::SourceReadAhead(const std::vector<SourceMandant>& sources, Target target,
                                 int depth, const QString& ticket)
    : sources_(sources), target_(std::move(target)), depth_(depth), reads_(sources.size()) {
    try {
        thread_ = std::thread([this, ticket] { read_all(ticket); });
    } catch (const std::system_error&) {
        finished_ = true; // no thread to spare: the run reads every source itself
    }
}

SourceReadAhead::~SourceReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    for (int index = 1; index < next_; ++index) {
        if (reads_[static_cast<std::size_t>(index)]) {
            remove_ahead_files(index);
        }
    }
}

bool SourceReadAhead::reads_ahead(int index) const {
    // A source that is the consolidation Mandant itself changes while the run books the sources
    // before it: it is read in its turn.
    return sources_[static_cast<std::size_t>(index)].mandant_key != target_.mandant_key;
}

void SourceReadAhead::read_all(const QString& ticket) {
    RecordingFrontEnd recording(cancelled_);
    const ThreadFrontEnd front_end(recording);
    const LogTaker log_taker = [&recording](const QString& text, qint16 mode) {
        recording.output().log(text, mode);
    };
    const ThreadLog log(log_taker);
    const LineCounter line_counter = [&recording](qint64 counted) {
        recording.output().lines_counted(counted);
    };
    const ThreadLineCount lines(line_counter);
    try {
        if (open_read_session(ticket)) {
            read_sources(recording);
        }
        close_read_session();
    } catch (...) {
        // Nothing a thread beside the run meets may end the program: the run reads the rest.
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

void SourceReadAhead::read_sources(RecordingFrontEnd& recording) {
    for (int index = 1; index < static_cast<int>(sources_.size()); ++index) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return cancelled_ || index <= turn_ + depth_; });
            if (cancelled_) {
                return;
            }
        }
        if (reads_ahead(index)) {
            read_one(index, recording);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            next_ = index + 1;
        }
        changed_.notify_all();
    }
}

void SourceReadAhead::read_one(int index, RecordingFrontEnd& recording) {
    const SourceMandant& source = sources_[static_cast<std::size_t>(index)];
    const QString value_file = ahead_value_file(index);
    SourceRead read;
    try {
        // Login and password are never asked for: the session is open.
        QString login;
        QString password;
        recording.record_into(read.chart_output);
        read.chart_exported =
            export_accounts(target_.name1, target_.name2, login, password, source.mandant_key,
                            source.fiscal_year_key, value_file) == Export::written;
        recording.record_into(read.values_output);
        read.values = write_source_values(login, password, source, value_file);
    } catch (...) {
        read.values.complete = false; // whatever it was, the run meets it in its own read
    }
    recording.stop_recording();
    if (!read_whole(read)) {
        remove_ahead_files(index);
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    reads_[static_cast<std::size_t>(index)] = std::move(read);
}

std::optional<SourceRead> SourceReadAhead::take(int index) {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_ = index;
    changed_.notify_all();
    while (!finished_ && next_ <= index) {
        if (changed_.wait_for(lock, window_turn) == std::cv_status::timeout) {
            lock.unlock();
            front_end().run_pending_events();
            lock.lock();
        }
    }
    std::optional<SourceRead> read = std::exchange(reads_[static_cast<std::size_t>(index)], {});
    lock.unlock();
    if (read && !move_to_working_names(index)) {
        return std::nullopt;
    }
    return read;
}

} // namespace velukons
