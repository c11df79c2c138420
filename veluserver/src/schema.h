#pragma once

#include <QString>
#include <QStringList>

namespace veluserver {

inline constexpr int schema_version = 5;

// The statements that create the current schema; id_column is the engine's generated key.
QStringList schema_statements(const QString& id_column);
// The statements that bring a database of an older version up to the current one.
QStringList schema_upgrade_statements(int from_version);

// The 28 amount columns of a BAB line: 18 months, 6 quarters, 3 half-years, the year.
QStringList amount_columns();

} // namespace veluserver
