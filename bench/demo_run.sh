#!/usr/bin/env bash
# End-to-end measurement: a demo consolidation of a scaled demo group (default --scale 10),
# timed whole, with its bookings per second, the raw-SQLite insert rate of the same number of
# rows, and the peak memory of the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scale="${1:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELUKONS_REGISTRY_DIR="$work/registry" VELUSERVER_PROFILES="$work/profiles.ini"
export XDG_DATA_HOME="$work/data" TMPDIR="$work"
cli=build/bin/velukons-cli
admin=build/bin/veluserver-admin

# The first call creates the demo group and books; the measured run is the second, which also
# deletes the first run's bookings, as every repeated consolidation does.
"$cli" demo --dir "$work/demo" --scale "$scale" >/dev/null 2>&1
start=$(date +%s.%N)
/usr/bin/time -f '%M' -o "$work/memory" "$cli" run "$work/demo/demo.kno" >/dev/null 2>&1
end=$(date +%s.%N)
mandant=$(tr -d '\r' <"$work/demo/demo.kno" | sed -n 's/^VELUMandKey=//p')
bookings=$(("$("$admin" bookings "$work/demo/demo.db" "$mandant" | wc -l)" - 1))
seconds=$(echo "$end - $start" | bc -l)
printf 'scale:                  %s\n' "$scale"
printf 'bookings:               %s\n' "$bookings"
printf 'whole run:              %.2f s\n' "$seconds"
printf 'bookings per second:    %.0f (whole run, deletion and exports included)\n' \
  "$(echo "$bookings / $seconds" | bc -l)"
printf 'peak memory of the run: %s MiB\n' "$(($(cat "$work/memory") / 1024))"
build/bench/booking_rate "$bookings" | grep -E 'raw sqlite3|set_rohbuc_info|ratio'
