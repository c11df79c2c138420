#pragma once

#include <QString>
#include <QStringList>

namespace velukons {

class ProtocolWindow;

// Shows a run-log file in a new protocol window; raises a run-time error when it cannot be read
// (the caller reports it).
ProtocolWindow* show_protocol_file(const QString& path);

// Prints a run-log file on the default printer; without a printer it becomes a PDF file beside
// the log, and the user is told where.
void print_protocol_file(const QString& path);
// Prints the rows of a preview's report, which has no file; without a printer they become a PDF
// file beside the log at log_path.
void print_protocol_rows(const QString& log_path, const QStringList& rows);

} // namespace velukons
