#!/usr/bin/env bash
# Builds and starts the desktop program. Without a display it starts on the off-screen platform
# for a few seconds, which shows that it comes up, and stops it again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/velukons "$@"
fi
echo "No display found: starting velukons off-screen for 5 seconds." >&2
status=0
QT_QPA_PLATFORM=offscreen timeout 5 build/bin/velukons "$@" || status=$?
# timeout's 124 means the program was still running: it came up and waited for the user.
[ "$status" -eq 124 ] && { echo "velukons started and was stopped." >&2; exit 0; }
exit "$status"
