#pragma once

#include "server/mandant_access.h"
#include "server/preview_server.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What a preview found, gathered per source while the run goes and told as log lines at its end.
namespace velukons {

struct ConsolidationSet;

// What the server tells of a Mandant or fiscal year a run would replace.
struct ReplacedOnServer {
    QString mandant_name;             // empty where the server does not tell
    std::optional<HeldBookings> held; // nullopt where the server does not tell
};

class PreviewReport {
public:
    // Counts every booking the preview records; record must outlive the report.
    // observer, where given, sees each booking too.
    PreviewReport(PreviewRecord& record, std::function<void(const PreviewBooking&)> observer = {});

    void begin_source(const QString& mandant_text);
    void end_source();
    // The source begun and not ended: where a preview that stops would have stopped the run.
    std::optional<QString> source_under_way() const;
    // The report, in the program's language. mandant_on_server: the consolidation Mandant's name
    // as the server holds it (empty where it does not tell); the set's is named beside it where
    // the two differ. replaced: each Mandant or fiscal year the run would replace, in the
    // record's order.
    QStringList lines(const ConsolidationSet& set, const QString& mandant_on_server,
                      const std::vector<ReplacedOnServer>& replaced = {}) const;

private:
    struct Sum {
        qint64 count = 0;
        double total = 0;
    };
    struct Source {
        QString mandant_text;
        std::size_t first_entry = 0;
        std::size_t end_entry = 0;
        bool ended = false;
        Sum all;
        std::map<std::pair<QString, QDate>, Sum> per_account_and_period;
    };

    PreviewRecord& record_;
    std::vector<Source> sources_;
};

} // namespace velukons
