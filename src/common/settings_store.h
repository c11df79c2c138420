#pragma once

#include "platform/registry_store.h"
#include "platform/vb_booleans.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

// The program's settings: registry values under its own key and INI-style files.
namespace velukons {

inline const QString program_key = QStringLiteral("Software\\quiro\\velukons");
inline const QString basedata_key = program_key + QStringLiteral("\\Basedata");
inline const QString screenpos_key = program_key + QStringLiteral("\\screenpos");
inline const QString recent_files_key = program_key + QStringLiteral("\\recent Files");
inline const QString product_project_key = QStringLiteral("Software\\quiro\\veluda\\Projekt");

// The value as text, cut at its first NUL; value receives it uncut. A missing key or value gives
// the default as text, or "False" without one; a run-time error gives its number as text.
QString reg_get_value(RegistryRoot root, const QString& key, const QString& name, QString& value,
                      const QVariant& default_value = QVariant());

// Writes a text as a string value and anything else as a rounded 32-bit number (a date as its
// day number), creating the key when it is missing. True (-1) when written, False (0) when not;
// a run-time error gives its number.
[[nodiscard]] qint16 reg_set_value(RegistryRoot root, const QString& key, const QString& name,
                                   const QVariant& value);

// reg_set_value for the settings the program keeps for the user (folders, positions, recent
// files): a store that cannot be written is told once per program run, so a full disk neither
// passes silently nor buries the user in boxes.
void remember_setting(RegistryRoot root, const QString& key, const QString& name,
                      const QVariant& value);

// The "debug" setting as it stands now, as text ("0" when it is not set): "98" keeps the run's
// working files and shows the diagnostic controls, "99" also shows the diagnostic messages.
QString debug_setting();

// How many run records the history beside a run log keeps: "HistoryRuns" in the base data,
// 20 where it is not set or not a number of at least 1.
int history_runs_setting();

bool reg_query_value(RegistryRoot root, const QString& key, const QString& name, QString& value);
[[nodiscard]] bool reg_write_value(RegistryRoot root, const QString& key, const QString& name,
                                   const QVariant& value);
bool reg_create_key(RegistryRoot root, const QString& key, const QString& key_class = QString());

// At most 399 characters; "?" when the key is missing or empty.
QString ini_get(const QString& section, const QString& key, const QString& file);
// "1" when written, "?" when not.
[[nodiscard]] QString ini_set(const QString& section, const QString& key, const QString& value,
                              const QString& file);

// Any error counts as not existing.
bool file_exists(const QString& path);
bool dir_exists(const QString& path);

} // namespace velukons
