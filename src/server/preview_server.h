#pragma once

#include "platform/automation.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A run that changes nothing on the server: while a PreviewScope lives, the server objects of the
// session pass every read to the real server and answer every write themselves, as the real
// server would answer it in the state the run would have made. What the run would have written
// is recorded instead.
namespace velukons {

struct PreviewEntry {
    QString type; // "kar", "kst" or "ktr"
    QString number;
    QString description;
};

// A raw booking as the run would have written it, without the key and voucher number the server
// hands out.
struct PreviewBooking {
    QString date;
    QString value_date;
    QString text;
    double amount = 0;
    QString account;
    QString cost_centre;
    QString cost_object;
    QString side;
    QString kind;
    qint32 origin = 0;
};

// A Mandant or fiscal year the run would delete to make it anew.
struct PreviewReplaced {
    QString mandant_key;
    QString fiscal_year_key; // empty: the whole Mandant
    QString fiscal_year;     // "begin - end", as the server has it
};

struct PreviewRecord {
    QStringList created_mandants;     // name 1 of each Mandant the run would create
    QStringList created_fiscal_years; // "begin - end"
    std::vector<PreviewReplaced> replaced;
    qint64 deleted_bookings = 0;
    qint64 refused_bookings = 0; // posted: the run could not delete them
    double deleted_total = 0;
    std::vector<PreviewEntry> created_entries;
    // Called for every booking the run would write, in its order.
    std::function<void(const PreviewBooking&)> on_booking;
};

class PreviewServer;

// Installs the preview objects in the session's slots and puts the real ones back when it ends.
// The run's slots are created first, so that none is made later outside the preview.
class PreviewScope {
public:
    PreviewScope();
    ~PreviewScope();
    PreviewScope(const PreviewScope&) = delete;
    PreviewScope& operator=(const PreviewScope&) = delete;

    PreviewRecord& record();
    // Whether the slots could be created: without them nothing is previewed.
    bool is_active() const { return active_; }

private:
    std::shared_ptr<PreviewServer> server_;
    std::array<std::unique_ptr<AutomationObject>, 5> real_;
    bool active_ = false;
};

} // namespace velukons
