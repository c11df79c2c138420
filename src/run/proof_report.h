#pragma once

#include "booking/reconciliation.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The proof of a whole run: each source's proof as it is booked, the CSV file of every compared
// cell, and the log section at the run's end.
namespace velukons {

class ProofReport {
public:
    // csv_path empty: no CSV file.
    explicit ProofReport(const QString& csv_path);

    // A new source: the hook the booking step hands each record it books.
    std::function<void(const BookingState&)> begin_source();
    // Proves the source's booking once it is committed; a booking that broke off left records
    // unseen, and the value file is read instead.
    // balanced: the bookings' amounts must net to nothing in every period, as the eliminations'
    // do.
    void prove(BookingArguments& arguments, const QString& mandant_text, bool booking_complete,
               bool balanced = false);
    // After the last source: what the server holds of each source's vouchers, in totals, is
    // still what the source's proof found, and nothing of the consolidation stands outside them.
    void recheck();
    // The run ends before its last source: what it booked beyond the sources proved is named
    // as not proved, and the verdict says the proof is incomplete.
    void mark_unfinished() { unfinished_ = true; }
    bool clean() const;
    // Removes the reconciliation at path unless it is another program's file; true where none
    // is left.
    static bool remove_csv(const QString& path);
    bool empty() const { return sources_.empty() && outside_.bookings == 0 && !recheck_failed_; }
    // The unposted bookings of the run outside every proved source's range, at the recheck.
    const RangeTotals::Range& outside() const { return outside_; }
    // Replaces the CSV file with this run's, as a whole; false (and error) when it cannot.
    bool save_csv(QString& error);
    QStringList lines() const;
    // The line of lines() that says whether the proof found differences.
    QString verdict() const;
    // The proof of the source proven last; null before the first.
    const SourceProof* last_proof() const {
        return sources_.empty() ? nullptr : &sources_.back().proof;
    }
    // What the source proven last booked per account, cost centre or cost object and period,
    // handed over once: a run of a million bookings keeps them in its record alone.
    std::vector<BookedTotal> take_last_totals() {
        return sources_.empty() ? std::vector<BookedTotal>{}
                                : std::exchange(sources_.back().proof.totals, {});
    }
    // The time the proofs took, for the diagnostic levels and the bench.
    qint64 elapsed_ms() const { return elapsed_ns_ / 1000000; }

private:
    struct Source {
        QString mandant_text;
        // Booked by group rules: it is compared with its BAB at its share, mapped, and where its
        // currency is not the group's, translated.
        bool ruled = false;
        bool translated = false;
        // Its bookings must net to nothing in each period: the eliminations.
        bool balanced = false;
        SourceProof proof;
        qint32 first_voucher = 0;
        qint32 last_voucher = 0;
        // What the server held of the source's vouchers at the recheck, where it differed.
        std::optional<RangeTotals::Range> changed_since;
        // Of bookings that must net to nothing: per period, what the server holds beyond it.
        std::map<int, double> unbalanced;
    };
    double expected_total() const;
    double booked_total() const;
    // What the server holds at the recheck: each source's range as it stands, and the bookings
    // outside every range.
    double held_total() const;
    void add_row(const QStringList& fields);
    void add_cell_row(const QString& mandant_text, const ProofCell& cell);
    void write_rows();

    QString csv_path_;
    QChar decimal_point_;
    QString rows_; // the CSV rows of the source under way
    std::unique_ptr<QSaveFile> csv_;
    bool csv_failed_ = false;
    QString csv_error_;
    std::vector<Source> sources_;
    std::unique_ptr<ExpectedBookings> expected_;
    qint64 elapsed_ns_ = 0;
    RangeTotals::Range outside_;
    bool recheck_failed_ = false;
    bool unfinished_ = false;
    bool csv_saved_ = false;
};

} // namespace velukons
