#!/usr/bin/env bash
# Every performance measurement of a consolidation run in one go, printed as one table:
#   bash bench/run_all.sh [--scale N]...      (default: --scale 4 --scale 12)
# For each scale of the demo group (scale 12 books about 100,000 bookings, 38 about 1,000,000):
# a repeated run on SQLite and on PostgreSQL (the second run of a set, which deletes the first
# run's bookings and books anew), each beside the raw insert of as many rows into the same kind of
# table (bench/booking_rate): the bench's own rows (one account, one text) and the very rows the
# run booked (and on PostgreSQL, COPY of the run's rows, the engine's fastest load); the range
# deletion beside a raw DELETE, the peak memory of the run,
# the share of the run's time its reconciliation proof took, and the desktop program's share of
# time in UI yields and progress updates. Build first
# (scripts/build.sh); PostgreSQL comes from scripts/with-postgres.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VELUSERVER_TEST_PG_HOST:-}" ]; then
  exec bash scripts/with-postgres.sh bash "$0" "$@"
fi
scales=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scales+=("$2"); shift 2 ;;
    *) echo "usage: bench/run_all.sh [--scale N]..." >&2; exit 2 ;;
  esac
done
[ ${#scales[@]} -gt 0 ] || scales=(4 12)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELUKONS_REGISTRY_DIR="$work/registry" VELUSERVER_PROFILES="$work/profiles.ini"
export XDG_DATA_HOME="$work/data" TMPDIR="$work" VELUSERVER_DB="$work/default.db"
cli=build/bin/velukons-cli
admin=build/bin/veluserver-admin
source scripts/postgres_group.sh
write_postgresql_profile "$work/profiles.ini"
# The timed runs log how long their proof took (diagnostic level 98).
timed_registry="$work/timed_registry"
mkdir -p "$timed_registry"
printf '[Software/quiro/velukons/Basedata]\ndebug=98\n' >"$timed_registry/current_user.ini"

value_of() { # booking_rate output, label
  sed -n "s/^$2: *//p" "$1" | cut -d' ' -f1
}
# Runs a set and times it: seconds and peak KiB into $work/seconds and $work/memory.
timed_run() { # set file
  local start end
  start=$(date +%s.%N)
  VELUKONS_REGISTRY_DIR="$timed_registry" /usr/bin/time -f '%M' -o "$work/memory" \
    "$cli" run "$1" >"$work/run.out" 2>&1 ||
    { echo "run_all: the run of $1 failed" >&2; cat "$work/run.out" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l >"$work/seconds"
  sed -n 's/^Abstimmung: \([0-9]*\) ms.*/\1/p' "$work/run.out" >"$work/proof_ms"
}
# One table row: engine, scale, bookings, booking_rate output.
row() {
  local seconds memory raw run_rows proof_ms
  seconds=$(cat "$work/seconds")
  proof_ms=$(head -n 1 "$work/proof_ms")
  memory=$(($(cat "$work/memory") / 1024))
  raw=$(value_of "$4" "raw insert")
  run_rows=$(value_of "$4" "raw insert, run's rows")
  copy_rows=$(value_of "$4" "raw copy, run's rows")
  copy_ratio=-
  [ -z "$copy_rows" ] || copy_ratio=$(printf '%.3f' "$(echo "$3 / $seconds / $copy_rows" | bc -l)")
  printf '| %s | %s | %s | %.2f s | %.0f | %s | %.3f | %s | %.3f | %s | %s | %s | %s MiB | %.1f µs | %.1f %% |\n' \
    "$1" "$2" "$3" "$seconds" "$(echo "$3 / $seconds" | bc -l)" "$raw" \
    "$(echo "$3 / $seconds / $raw" | bc -l)" "$run_rows" \
    "$(echo "$3 / $seconds / $run_rows" | bc -l)" "${copy_rows:--}" "$copy_ratio" \
    "$(value_of "$4" "delete ratio (>= 0.5)")" \
    "$memory" "$(echo "$seconds * 1000000 / $3" | bc -l)" \
    "$(echo "${proof_ms:-0} / 10 / $seconds" | bc -l)"
}

echo "| engine | scale | bookings | repeated run | bookings/s | raw inserts/s | run ratio | raw inserts/s, run's rows | run ratio, run's rows | COPY rows/s, run's rows | run ratio to COPY | delete ratio | peak memory | time per booking | proof share |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
desktop=()
for scale in "${scales[@]}"; do
  lite="$work/lite$scale"
  "$cli" demo --dir "$lite" --scale "$scale" >/dev/null 2>&1
  timed_run "$lite/demo.kno"
  target_key=$(key_of "$lite/demo.kno" VELUMandKey)
  bookings=$(($("$admin" bookings "$lite/demo.db" "$target_key" | wc -l) - 1))
  build/bench/booking_rate "$bookings" --rows-of "$lite/demo.db" "$target_key" >"$work/rate"
  row SQLite "$scale" "$bookings" "$work/rate"

  # The same group and set on PostgreSQL, logging in as konzern.
  empty_postgresql
  "$admin" demo @Gruppe --scale "$scale" >/dev/null
  printf 'kennwort\n' | "$admin" user add konzern --db @Gruppe >/dev/null
  set_on_postgresql "$lite/demo.kno" "$work/pg.kno" "$work/pg.log"
  VELUKONS_USER=konzern VELUKONS_PASSWORD=kennwort "$cli" run "$work/pg.kno" >/dev/null 2>&1
  VELUKONS_USER=konzern VELUKONS_PASSWORD=kennwort timed_run "$work/pg.kno"
  build/bench/booking_rate "$bookings" --postgresql --rows-of "$lite/demo.db" "$target_key" \
    >"$work/rate"
  row PostgreSQL "$scale" "$bookings" "$work/rate"

  desktop+=("$scale: $(QT_QPA_PLATFORM=offscreen build/bench/desktop_run "$lite/demo.kno" 2>/dev/null |
    sed -n 's/^UI share (goal <= 5 %): *//p; s/^longest unanswered: *//p' | paste -sd';')")
  rm -rf "$lite"
done
echo
echo "Desktop run (SQLite, offscreen): share of UI yields and progress updates; longest time unanswered"
printf '  scale %s\n' "${desktop[@]}"
