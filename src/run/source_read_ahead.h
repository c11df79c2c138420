#pragma once

#include "run/cons_mand.h"
#include "run/recorded_output.h"
#include "set/consolidation_set.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velukons {

// A source as the run reads it from the server before it books it: its chart of accounts
// exported, its BAB lines written into the value file, and what each of the two logged and
// showed.
struct SourceRead {
    bool chart_exported = false;
    RecordedOutput chart_output;
    SourceValues values;
    RecordedOutput values_output;
};

// Reads the sources after the one the run books, on a thread and a server session of its own,
// up to depth sources ahead, into working files of their own. The run takes each source's read
// in its turn; a read that failed or asked anything is not taken, and the run reads that source
// itself, as it would without reading ahead. The first source is the run's own to read.
class SourceReadAhead {
public:
    struct Target {
        QString name1;
        QString name2;
        QString mandant_key;
    };
    // ticket: the program's session ticket, by which the thread logs in.
    SourceReadAhead(const std::vector<SourceMandant>& sources, Target target, int depth,
                    const QString& ticket);
    // Stops the reading, waits for the thread and removes what it read and nobody took.
    ~SourceReadAhead();
    SourceReadAhead(const SourceReadAhead&) = delete;
    SourceReadAhead& operator=(const SourceReadAhead&) = delete;

    // The read of source index (0-based) with its files moved to the run's working names (whose
    // files must be gone); nullopt where the run must read it itself. Keeps the window answering
    // while it waits. Lets the thread go on to index + depth.
    std::optional<SourceRead> take(int index);

private:
    void read_all(const QString& ticket);
    void read_sources(RecordingFrontEnd& recording);
    void read_one(int index, RecordingFrontEnd& recording);
    bool reads_ahead(int index) const;

    const std::vector<SourceMandant> sources_;
    const Target target_;
    const int depth_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int turn_ = 0;          // the source the run books
    int next_ = 1;          // the next source the thread reads
    bool finished_ = false; // the thread reads no more
    std::vector<std::optional<SourceRead>> reads_;
    std::thread thread_;
};

} // namespace velukons
