#pragma once

#include "booking/reconciliation.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The proof of a whole run: each source's proof as it is booked, the CSV file of every compared
// cell, and the log section at the run's end.
namespace velukons {

class ProofReport {
public:
    // csv_path empty: no CSV file.
    explicit ProofReport(const QString& csv_path);

    void prove(BookingArguments& arguments, const QString& mandant_text);
    bool clean() const;
    bool empty() const { return sources_.empty(); }
    // Replaces the CSV file with this run's, as a whole; false (and error) when it cannot.
    bool save_csv(QString& error);
    QStringList lines() const;
    // The time the proofs took, for the diagnostic levels and the bench.
    qint64 elapsed_ms() const { return elapsed_ms_; }

private:
    struct Source {
        QString mandant_text;
        SourceProof proof;
    };
    void write_row(const QStringList& fields);

    QString csv_path_;
    std::unique_ptr<QSaveFile> csv_;
    bool csv_failed_ = false;
    std::vector<Source> sources_;
    qint64 elapsed_ms_ = 0;
    bool csv_saved_ = false;
};

} // namespace velukons
