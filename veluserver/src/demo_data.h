#pragma once

#include "server_database.h"

#include <QString>
#include <QStringList>

// A consolidation-ready group of source Mandanten, the same at every creation.
namespace veluserver {

struct DemoSummary {
    QStringList mandant_keys;
    QStringList fiscal_year_keys; // the year to consolidate, one per Mandant
    int bab_lines = 0;
};

// Fills an empty database; scale multiplies the Mandanten and the lines of each BAB.
// Throws ServerFailure when the database already holds Mandanten.
DemoSummary create_demo_group(ServerDatabase& db, int scale);

} // namespace veluserver
