#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace velukons {

// Shows the server's explanation of its last failure in the fixed server error box. operation
// names the failed call for the caller's reader; the box is the same for every operation.
void velu_error(const QString& operation, qint16 rc);

// The server's explanation of its last failure (its message), without showing anything; empty
// when the server cannot tell.
QString server_explanation();
// A refusal the user reads (a login the server turns down): in the program's language where the
// program knows what the answer means, else the server's explanation.
QString server_refusal(qint16 rc);

// For the routines that end at any refusal: unless rc is 0, velu_error (label, rc) and throw
// AlreadyReported.
void require_success(qint16 rc, const QString& label);

// Shows (or, with show false, closes) the message window; a line that is not given keeps its
// text. Runs the event loop ten times so that the window paints.
void show_wait_msg(bool show, const std::optional<QString>& line1 = std::nullopt,
                   const std::optional<QString>& line2 = std::nullopt,
                   const std::optional<QString>& title = std::nullopt);

} // namespace velukons
