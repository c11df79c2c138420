#pragma once

#include "server_database.h"

#include <QString>
#include <QStringList>
#include <vector>

// A consolidation-ready group of source Mandanten, the same at every creation.
namespace veluserver {

struct DemoSummary {
    QStringList mandant_keys;
    QStringList fiscal_year_keys; // the year to consolidate, one per Mandant
    int bab_lines = 0;
};

// The company of the group that keeps a chart of its own (its 6000 series), held at 60 %: the
// last Mandant of every demo group. Each of its cost types maps onto one of the group's, several
// onto one.
inline constexpr int own_chart_share_percent = 60;
QString own_chart_company();
struct ChartMapping {
    QString own_number;
    QString group_number;
    QString group_description;
};
std::vector<ChartMapping> own_chart_mapping();

// What the first companies of every demo group charge each other, month by month: the provider
// books its revenue on a cost object, the receiver its cost on a cost centre. The first charge
// offsets to the cent; the second, a service invoiced in euros that the receiver books in francs
// at a rate of its own, does not.
struct IntercompanyCharge {
    QString provider; // the companies' names
    QString receiver;
    QString revenue_account; // the provider's
    QString cost_account;    // the receiver's
};
std::vector<IntercompanyCharge> intercompany_charges();

// Fills an empty database; scale multiplies the Mandanten and the lines of each BAB.
// Throws ServerFailure when the database already holds Mandanten.
DemoSummary create_demo_group(ServerDatabase& db, int scale);

} // namespace veluserver
